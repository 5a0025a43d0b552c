#!/usr/bin/env bash
# Measures the shove map against the physics floor: the bare-ODE throws of sauna_floor_bench (the
# map's shoves on a coarse grid of clicks, each a 10-second throw of 600 steps stepped with ODE
# calls alone in the sauna the game loads: its room boxes, figure, spawn point and push) times the
# map's threads. Runs the bench and the map
# alternately and prints, for each run, the map's throws per second against the floor's (wall
# time) and the CPU time per throw of both (steadier on a busy machine); then the medians of both
# ratios over the runs.
#
#   scripts/measure-map.sh [BUILD_DIR] [STEP] [RUNS]
# BUILD_DIR: a build with benchmarks and the game folder (default build); STEP: the grid step
# (default 6, the map's default); RUNS: pairs of runs (default 1). The map uses every core.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
step="${2:-6}"
runs="${3:-1}"
bench="$build/bench/physics/sauna_floor_bench"
game="$build/game"
for f in "$bench" "$game/tumblor-throwsim"; do
  [ -x "$f" ] || { echo "measure-map.sh: $f is missing; build with benchmarks first" >&2; exit 2; }
done
cores=$(nproc)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export ratios="$tmp/ratios"
: >"$ratios"

for run in $(seq 1 "$runs"); do
  # The floor: median wall and CPU milliseconds of one bare throw (an iteration throws every
  # sampled shove once; the "shoves" column says how many).
  "$bench" --benchmark_filter='^BM_ThrowBareOdeSauna/' --benchmark_repetitions=3 \
    --benchmark_format=csv 2>/dev/null >"$tmp/bench.csv"
  read -r bare_wall bare_cpu < <(awk -F, 'NR == 1 || /^name,/ { for (i = 1; i <= NF; ++i) if ($i == "\"shoves\"" || $i == "shoves") col = i }
    /_median"/ && col { print $3 / $col, $4 / $col }' "$tmp/bench.csv") || true
  [ -n "${bare_wall:-}" ] || { echo "measure-map.sh: sauna_floor_bench printed no median" >&2; exit 1; }

  ( cd "$game" && /usr/bin/time -f '%U %S' -o "$tmp/time" ./tumblor-throwsim \
      --map "$tmp/map.png" --map-step "$step" >"$tmp/map.out" 2>&1 )
  line=$(tr '\r' '\n' <"$tmp/map.out" | grep '^map: [0-9]* throws on' | tail -n 1)
  [ -n "$line" ] || { echo "measure-map.sh: the map failed:" >&2; cat "$tmp/map.out" >&2; exit 1; }
  read -r throws threads seconds < <(sed -E 's/^map: ([0-9]+) throws on ([0-9]+) threads in ([0-9.]+) s.*/\1 \2 \3/' <<<"$line")
  read -r user sys <"$tmp/time"

  awk -v t="$throws" -v th="$threads" -v s="$seconds" -v bw="$bare_wall" -v bc="$bare_cpu" \
      -v u="$user" -v sy="$sys" -v run="$run" -v step="$step" 'BEGIN {
    map_rate = t / s; floor_rate = th * 1000 / bw;
    map_cpu = (u + sy) * 1000 / t;
    printf "run %d, step %d: map %d throws on %d threads in %.1f s (%.2f throws/s); floor %.2f throws/s (bare throw %.0f ms wall); map at %.2f of the floor\n",
      run, step, t, th, s, map_rate, floor_rate, bw, map_rate / floor_rate;
    printf "run %d, CPU per throw: map %.0f ms, bare throw %.0f ms: map at %.2f of the floor\n",
      run, map_cpu, bc, bc / map_cpu;
    printf "%f %f\n", map_rate / floor_rate, bc / map_cpu >>ENVIRON["ratios"];
  }'
done
median() { sort -g | awk '{v[NR] = $1} END {print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
printf 'median over %d runs: map at %.2f of the floor (wall), %.2f (CPU per throw)\n' "$runs" \
  "$(cut -d' ' -f1 "$ratios" | median)" "$(cut -d' ' -f2 "$ratios" | median)"
echo "(cores: $cores; load: $(cut -d' ' -f1-3 /proc/loadavg))"
