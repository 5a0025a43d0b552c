#!/usr/bin/env bash
# The README path check on a small tree: each row is a word in backquotes and whether the check
# must report it. Passes when exactly the marked rows are reported and the status says so.
set -euo pipefail
checker="$1"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/game" "$tree/tests/data/replays" "$tree/build/bench/floor"
touch "$tree/game/Real.cpp" "$tree/game/Real.h" "$tree/build/bench/floor/startup_floor"

rows=(
  # word                                reported
  "game/Real.cpp                        no"
  "game/Real                            no"   # a stem: its .h and .cpp
  "./game/Real.h,                       no"   # punctuation and ./ around it
  "tests/data/replays/                  no"
  "game/Gone.cpp                        yes"
  "bench/floor/startup_floor            yes"  # only in the build
  "build/bench/floor/startup_floor      no"
  "build/bench/floor/startupfloor       yes"  # the build made build/bench/: checked there
  "build/windows/tumblor.exe            no"   # the build made no build/windows/
  "tests/*/Missing.cpp                  no"   # a placeholder
  "data/icon-N.png                      no"   # game data, not the repository's
)
expected=""
readme="$tree/README.md"
: >"$readme"
n=0
for row in "${rows[@]}"; do
  read -r word reported <<<"$row"
  n=$((n + 1))
  echo "Line $n: \`$word --flag\` and more" >>"$readme"
  case "$word" in build/*) what="is not in the build" ;; *) what="does not exist" ;; esac
  clean="${word%,}"
  clean="${clean#./}"
  [ "$reported" = yes ] && expected+="README.md:$n: $clean $what"$'\n'
done

status=0
actual=$("$checker" "$tree" "$tree/build") || status=$?
if [ "$actual"$'\n' != "$expected" ] || [ "$status" != 1 ]; then
  echo "expected (status 1):"
  printf '%s' "$expected"
  echo "got (status $status):"
  echo "$actual"
  exit 1
fi
echo "README path check: all ${#rows[@]} cases as expected"
