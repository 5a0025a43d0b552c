#!/usr/bin/env bash
# Measures the real game in the current X display: time from process start until the intro's
# first frame (scene loaded, splash skipped), then in the play state the frame rate (caption),
# CPU time per frame and peak memory. Usage: measure-game.sh GAME_DIR [SECONDS]
set -u
game_dir="$(cd "$1" && pwd)"; seconds="${2:-10}"
cd "$game_dir"
start_ns=$(date +%s%N)
SDL_AUDIODRIVER=dummy ./tumblor > /tmp/measure-game.out 2>&1 &
pid=$!
window=""
for _ in $(seq 1 400); do
  window=$(xdotool search --name '^(Loading|Brimlok)' 2>/dev/null | head -1)
  [ -n "$window" ] && break; sleep 0.02
done
# Skip the splash as soon as it shows; the main loop's caption appears once loading is done.
xdotool windowfocus --sync "$window" 2>/dev/null
until xdotool getwindowname "$window" 2>/dev/null | grep -q '^Brimlok'; do
  xdotool key space 2>/dev/null; sleep 0.02
  kill -0 "$pid" 2>/dev/null || { echo "game ended"; cat /tmp/measure-game.out; exit 1; }
done
loaded_ns=$(date +%s%N)
echo "start-up until the main loop (splash skipped): $(( (loaded_ns - start_ns) / 1000000 )) ms"
sleep 0.5; xdotool key space   # leave the intro
sleep 3
ticks=$(getconf CLK_TCK)
read -r u0 s0 < <(awk '{print $14, $15}' /proc/$pid/stat)
t0=$(date +%s%N)
sleep "$seconds"
read -r u1 s1 < <(awk '{print $14, $15}' /proc/$pid/stat)
t1=$(date +%s%N)
caption=$(xdotool getwindowname "$window")
fps=${caption##*FPS: }
cpu_ms=$(( (u1 + s1 - u0 - s0) * 1000 / ticks ))
wall_ms=$(( (t1 - t0) / 1000000 ))
echo "caption: $caption"
echo "play state: ${fps} frames/s; CPU ${cpu_ms} ms over ${wall_ms} ms ($(( cpu_ms * 100 / wall_ms ))% of a core)"
[ "${fps:-0}" -gt 0 ] && echo "CPU time per frame: $(awk -v c="$cpu_ms" -v w="$wall_ms" -v f="$fps" 'BEGIN {printf "%.2f", c / (w / 1000.0 * f)}') ms"
echo "peak memory: $(awk '/VmHWM/ {print $2, $3}' /proc/$pid/status)"
xdotool key q
wait "$pid"
