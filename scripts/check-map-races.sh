#!/usr/bin/env bash
# Runs a small shove map (9 throws on two worker threads) under valgrind's helgrind and fails on
# any possible data race or lock-order report: the map's workers step their own worlds in one
# process and must share nothing ODE or the game leaves unguarded.
#
#   scripts/check-map-races.sh [BUILD_DIR]
# BUILD_DIR: a build with the game folder (default build; build/game/tumblor-throwsim).
# The helgrind log is kept in BUILD_DIR/map-races.log. Takes a few minutes (helgrind is slow).
# Only valgrind's default suppressions apply; the ones this run uses all sit inside the C
# library's own mutex code (the lock a world takes while it rebuilds its geoms), whose
# lock word helgrind sees written by both workers although the mutex itself orders them.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
game="$build/game"
sim="$game/tumblor-throwsim"
log="$build/map-races.log"

command -v valgrind >/dev/null || { echo "check-map-races.sh: valgrind is missing (packages.txt)" >&2; exit 2; }
[ -x "$sim" ] || { echo "check-map-races.sh: $sim is missing; build first" >&2; exit 2; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
( cd "$game" && valgrind --tool=helgrind --error-exitcode=3 --num-callers=30 \
    --log-file="$log" \
    ./tumblor-throwsim --map "$out/map.png" --map-step 60 --threads 2 >"$out/stdout" 2>&1 ) ||
  status=$?
tr '\r' '\n' <"$out/stdout" | grep -v '^throws ' || true
if [ "$status" -ne 0 ]; then
  grep -E 'ERROR SUMMARY|Possible data race|lock order' "$log" | head -n 20 >&2 || true
  echo "check-map-races.sh: helgrind found problems (exit $status); full log: $log" >&2
  exit 1
fi
grep -q '^map: 9 throws on 2 threads' "$out/stdout" ||
  { echo "check-map-races.sh: the map did not run its 9 throws on 2 threads" >&2; exit 1; }
echo "check-map-races.sh: no races reported ($(grep -o 'ERROR SUMMARY.*' "$log" | tail -n 1))"
