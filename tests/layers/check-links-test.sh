#!/usr/bin/env bash
# The link check on a small graph: each row is one edge (or a compiled source) and whether the
# check must report it. Passes when exactly the marked rows are reported and the status says so.
set -euo pipefail
checker="$1"
graph=$(mktemp)
trap 'rm -f "$graph"' EXIT

rows=(
  # from folder   from target        to folder (or "source")  to target (or file)   reported
  "physics        tumblor_physics    common          tumblor_common           no"
  "common         tumblor_common     ui              tumblor_ui               yes"  # up
  "scene          tumblor_scene      physics         tumblor_physics          yes"  # beside
  "audio          tumblor_audio      game            tumblor_game             yes"  # up two
  "game           tumblor_game       audio           tumblor_audio            no"
  "physics        tumblor_physics    tests/support   tumblor_test_room        yes"  # tests on top
  "tests/physics  physics_tests      bench/physics   tumblor_barethrow        yes"  # a bench library
  "tools/data     tumblor-data       bench/physics   tumblor_barethrow        yes"
  "tests/physics  physics_tests      tests/support   tumblor_test_room        no"
  "tests/game     game_tests         tests/audio     tumblor_audio_fixtures   yes"  # a fixture elsewhere
  "tests/audio    audio_tests        tests/audio     tumblor_audio_helpers    no"   # its own folder
  "bench/physics  physics_bench      tests/support   tumblor_barethrow        no"
  "tools/content  tumblor-content    tests/support   tumblor_test_fixtures    yes"  # a tool links tests
  "tools/throwsim tumblor-throwsim   throw           tumblor_throw            no"
  "throw          tumblor_throw      physics         tumblor_physics          no"
  "throw          tumblor_throw      game            tumblor_game             yes"  # up
  "physics        tumblor_physics    throw           tumblor_throw            yes"  # up
)
expected=""
for row in "${rows[@]}"; do
  read -r from target to dep reported _ <<<"$row"
  echo "$from $target $to $dep" >>"$graph"
  [ "$reported" = yes ] && expected+="$target -> $dep"$'\n'
done
# Compiled sources: a benchmark compiling a test's file is reported, a test's own is not.
echo "source bench/audio audio_bench tests/audio/AudioFixtures.cpp" >>"$graph"
expected+="audio_bench tests/audio/AudioFixtures.cpp"$'\n'
echo "source tests/fuzz fuzz_replay_reader throw/Replay.cpp" >>"$graph"

set +e
out=$("$checker" "$graph")
status=$?
set -e
got=$(sed -nE -e 's/^([^ ]+) \([^)]*\) -> ([^ ]+) .*$/\1 -> \2/p' \
  -e 's/^([^ ]+) \([^)]*\) compiles the test source ([^ ]+)$/\1 \2/p' <<<"$out" | sort)
want=$(printf '%s' "$expected" | sort)
if [ "$got" != "$want" ] || [ "$status" -ne 1 ]; then
  printf 'status %s\n--- reported\n%s\n--- expected\n%s\n' "$status" "$got" "$want"
  exit 1
fi

# A clean graph passes.
echo "physics tumblor_physics common tumblor_common" >"$graph"
"$checker" "$graph" >/dev/null
echo "link check: all cases as expected"
