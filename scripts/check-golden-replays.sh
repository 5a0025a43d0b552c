#!/usr/bin/env bash
# Replays every golden throw (tests/data/replays/*.replay) with a build of the throw simulator and
# checks that each comes out exactly as committed: the simulator's own check (the recorded score
# and the pose hash at every checkpoint, exit code 0) and its "pose hash:" line against the file's
# last checkpoint. Every build runs it: the suite's (CTest), a clang build and the Windows build
# under Wine. A replay from Linux and one from Windows are also just files to it.
#   scripts/check-golden-replays.sh GAME_DIR THROWSIM [RUNNER...] [-- REPLAY...]
# GAME_DIR holds data/ (the data the replays were recorded on); RUNNER runs THROWSIM (for example
# /usr/lib/wine/wine64). Without REPLAY arguments, the committed golden replays.
set -u
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
[ $# -ge 2 ] || { echo "usage: $0 GAME_DIR THROWSIM [RUNNER...] [-- REPLAY...]" >&2; exit 2; }
game_dir="$1"
throwsim="$2"
shift 2
runner=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do runner+=("$1"); shift; done
[ $# -gt 0 ] && shift
replays=("$@")
[ ${#replays[@]} -gt 0 ] || replays=("$root"/tests/data/replays/*.replay)

failed=0
for replay in "${replays[@]}"; do
  name=$(basename "$replay")
  expected=$(sed -n 's/^check: [0-9]* \(0x[0-9a-f]*\)$/\1/p' "$replay" | tail -n 1)
  output=$("${runner[@]}" "$throwsim" --game-dir "$game_dir" --replay "$replay" 2>&1)
  rc=$?
  output=$(printf '%s\n' "$output" | tr -d '\r')
  got=$(printf '%s\n' "$output" | sed -n 's/^pose hash: //p')
  if [ $rc -eq 0 ] && [ -n "$expected" ] && [ "$got" = "$expected" ]; then
    echo "golden: PASS $name ($got)"
  else
    failed=$((failed + 1))
    echo "golden: FAIL $name: exit $rc, pose hash ${got:-none}, recorded ${expected:-none}"
    printf '%s\n' "$output" | sed 's/^/golden:   /'
  fi
done
echo "golden: ${#replays[@]} replays, $failed failed"
[ $failed -eq 0 ]
