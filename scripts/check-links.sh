#!/usr/bin/env bash
# Fails when the link graph breaks the layers that scripts/check-layers.sh checks for includes.
#   scripts/check-links.sh GRAPH   (GRAPH: build/link-graph.txt, written by cmake/LinkGraph.cmake)
# A library links only its own layer's libraries below it (common 0; ui, audio, physics, scene 1,
# side by side; throw 2; game and app 3), nothing links a benchmark's library, shared test code comes
# from tests/support/ only, tools link no test code, and no tool or benchmark compiles a test's
# source. Each problem is printed as "FROM_TARGET (FOLDER) -> ..." and the exit status is 1.
set -euo pipefail
graph="${1:?usage: check-links.sh GRAPH}"
[ -r "$graph" ] || { echo "links: cannot read $graph" >&2; exit 2; }

awk '
  function top(f) { sub(/\/.*/, "", f); return f }
  function layer(f,   t) {
    t = top(f)
    if (t == "common") return 0
    if (t == "ui" || t == "audio" || t == "physics" || t == "scene") return 1
    if (t == "throw") return 2
    if (t == "game" || t == "app") return 3
    return 4
  }
  function report(msg) { print msg; bad = 1 }
  BEGIN { bad = 0 }
  $1 == "source" {
    from = $2; target = $3; file = $4
    if (top(file) == "tests" && top(from) != "tests")
      report(target " (" from ") compiles the test source " file)
    next
  }
  NF == 4 {
    from = $1; target = $2; to = $3; dep = $4
    if (layer(from) < 4 && layer(to) > layer(from))
      report(target " (" from ") -> " dep " (" to "): links a layer above its own")
    else if (layer(from) == 1 && layer(to) == 1 && top(from) != top(to))
      report(target " (" from ") -> " dep " (" to "): links a library beside it")
    else if (top(to) == "bench")
      report(target " (" from ") -> " dep " (" to "): links a benchmark library")
    else if (top(from) == "tools" && top(to) == "tests")
      report(target " (" from ") -> " dep " (" to "): a tool links test code")
    else if (top(to) == "tests" && to != "tests/support" && to != from)
      report(target " (" from ") -> " dep " (" to "): shared test code outside tests/support")
  }
  END { exit bad }
' "$graph" && status=0 || status=$?
if [ "$status" -eq 0 ]; then
  echo "links: every link follows the layers"
fi
exit "$status"
