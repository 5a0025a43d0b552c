#!/usr/bin/env bash
# Measures the real game against its floor in the current X display. The floor
# (bench/floor/startup_floor) opens the empty engine device the game's config.xml asks for and
# draws empty frames: what no start of the game can beat on this machine.
#
#   measure-game.sh GAME_DIR [--runs N] [--seconds S] [--floor PROGRAM] [--split] [--also DIR]
#
# Runs the game, the floor and the floor with --draw alternately, N times each (default 5), and
# prints for each (medians, lowest and highest):
# - start-up: from the process start until the main loop's caption (game, splash skipped as soon
#   as it shows) or until the first two frames are on screen (floor); medians and difference;
#   beside it the main thread's CPU time by then, which other work on the machine disturbs far
#   less than the wall clock;
# - peak memory (VmHWM) a few seconds into the play state (game) or the same time after the
#   first frames (floor); medians and difference;
# - the game's main thread per play frame (the ready sauna, over S seconds, default 5, counted by
#   the caption's frame rate) and its frame rate.
# --also DIR adds a second game folder (another build, say the one before a change) to every
# round, right after the first, and prints its figures and its difference from the first.
# With --split it then runs tumblor-playview under callgrind for a few frames of the ready sauna
# and of a throw in flight and splits each frame's main-thread instructions into ours (the
# engine's scene work, the shadow volumes, the HUD), the physics and the driver's (Mesa, GL, X),
# and prints our part in ms at the main thread's measured rate (scripts/lib/frame-split.sh).
# The machine's load average is printed at the start and the end: with other work on the cores
# every wall-clock figure grows, so compare only figures measured in the same run.
set -u
game_dir="$(cd "$1" && pwd)"; shift
runs=5; seconds=5; split=0; also=""
floor="$game_dir/../bench/floor/startup_floor"
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --floor) floor="$2"; shift 2 ;;
    --split) split=1; shift ;;
    --also) also="$(cd "$2" && pwd)"; shift 2 ;;
    *) echo "usage: measure-game.sh GAME_DIR [--runs N] [--seconds S] [--floor PROGRAM] [--split] [--also DIR]" >&2
       exit 2 ;;
  esac
done
floor="$(cd "$(dirname "$floor")" && pwd)/$(basename "$floor")"
[ -x "$floor" ] || { echo "no floor program at $floor (build the target startup_floor)" >&2; exit 1; }
here="$(cd "$(dirname "$0")" && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
cd "$game_dir"

load() { cut -d' ' -f1-3 /proc/loadavg; }
median() { sort -n | awk '{v[NR] = $1} END {if (NR % 2) print v[(NR + 1) / 2]; else print int((v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }
# CPU time of one thread in ms (utime + stime of /proc/PID/task/TID/stat).
thread_ms() { awk -v t="$(getconf CLK_TCK)" '{print int(($14 + $15) * 1000 / t)}' "/proc/$1/task/$2/stat"; }

# The game is started, waited for, driven and stopped through the shared driver (its captions
# live there).
source "$here/lib/game-driver.sh"
start_game() { SDL_AUDIODRIVER=dummy game_start "$PWD" "$1" ./tumblor; }
# Starts the floor program (ARGS...) in the background (output to FILE).
start_floor() { local file="$1"; shift; game_start "$PWD" "$file" "$floor" "$@"; }

# One start: KIND is game, floor (the empty device) or drawn (the floor drawing with every
# pipeline the game uses). Prints "STARTUP_MS PEAK_KB MAIN_MS_PER_FRAME FPS STARTUP_CPU_MS".
run_once() {
  local kind="$1" pid window window_pattern ready_pattern start_ns ready_ns caption fps
  start_ns=$(date +%s%N)
  case "$kind" in
    game) start_game "$out/game.out"; window_pattern="$GAME_CAPTIONS_ANY" ready_pattern="^$GAME_CAPTION" ;;
    also) SDL_AUDIODRIVER=dummy game_start "$also" "$out/also.out" ./tumblor; window_pattern="$GAME_CAPTIONS_ANY" ready_pattern="^$GAME_CAPTION" ;;
    floor) start_floor "$out/floor.out"; window_pattern='^Floor' ready_pattern='^Floor ready' ;;
    drawn) start_floor "$out/drawn.out" --draw; window_pattern='^Floor' ready_pattern='^Floor ready' ;;
  esac
  pid=$GAME_PID
  # Looked for every 10 ms: the caption's watch below starts from the window's appearance.
  if ! window=$(game_find_window "$window_pattern" 10 0.01); then
    echo "$kind: no window" >&2; cat "$out/$kind.out" >&2; game_stop; return 1
  fi
  # The caption's changes as they happen; a Space press waiting in the queue ends the splash the
  # moment it shows (the floor ignores it).
  if ! ready_ns=$(game_wait_caption "$window" "$ready_pattern" 60 space); then
    echo "$kind: never reached its main loop" >&2; cat "$out/$kind.out" >&2; game_stop; return 1
  fi
  local startup_cpu
  startup_cpu=$(thread_ms "$pid" "$pid")
  # The game (and the folder it is paired with): a press leaves the intro for the ready sauna (no
  # capture: it would weigh on what is measured); then both settle.
  { [ "$kind" = game ] || [ "$kind" = also ]; } && { sleep 0.5; game_skip_intro "$window"; }
  sleep 2
  local t0 t1 m0 m1
  m0=$(thread_ms "$pid" "$pid"); t0=$(date +%s%N)
  sleep "$seconds"
  m1=$(thread_ms "$pid" "$pid"); t1=$(date +%s%N)
  caption=$(game_caption "$window")
  fps=0
  [[ "$caption" == *"FPS: "* ]] && fps=${caption##*FPS: }
  local peak per_frame="-"
  peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  if [ "${fps:-0}" -gt 0 ]; then
    per_frame=$(awk -v m=$((m1 - m0)) -v w=$(((t1 - t0) / 1000000)) -v f="$fps" \
      'BEGIN {printf "%.2f", m / (w / 1000.0 * f)}')
  fi
  game_quit "$window" 5 >/dev/null
  echo "$(((ready_ns - start_ns) / 1000000)) $peak $per_frame $fps $startup_cpu"
}

echo "load average at the start: $(load)"
: > "$out/game"; : > "$out/also"; : > "$out/floor"; : > "$out/drawn"
kinds="game floor drawn"
[ -n "$also" ] && kinds="game also floor drawn"
for i in $(seq 1 "$runs"); do
  for kind in $kinds; do
    result=$(run_once "$kind") || exit 1
    echo "$result" >> "$out/$kind"
    printf 'run %d %-5s start-up %5d ms  peak %6d KB  main thread %s ms/frame at %s frames/s, %s ms CPU at start-up\n' \
      "$i" "$kind" $result
  done
done
echo "load average at the end: $(load)"

# Median, lowest and highest of column N of a result file.
stats() { cut -d' ' -f"$2" "$out/$1" | median; cut -d' ' -f"$2" "$out/$1" | sort -n | sed -n '1p;$p'; }
read -r game_start game_start_lo game_start_hi < <(stats game 1 | tr '\n' ' ')
read -r floor_start floor_start_lo floor_start_hi < <(stats floor 1 | tr '\n' ' ')
read -r drawn_start drawn_start_lo drawn_start_hi < <(stats drawn 1 | tr '\n' ' ')
read -r game_peak game_peak_lo game_peak_hi < <(stats game 2 | tr '\n' ' ')
read -r floor_peak floor_peak_lo floor_peak_hi < <(stats floor 2 | tr '\n' ' ')
read -r drawn_peak drawn_peak_lo drawn_peak_hi < <(stats drawn 2 | tr '\n' ' ')
read -r game_cpu game_cpu_lo game_cpu_hi < <(stats game 5 | tr '\n' ' ')
read -r drawn_cpu drawn_cpu_lo drawn_cpu_hi < <(stats drawn 5 | tr '\n' ' ')
echo
echo "medians of $runs runs each (lowest..highest); floor = the empty device, drawn = the floor"
echo "drawing a lit, shadowed cube and a 2D image (the driver's first use of every pipeline)"
printf 'start-up     game %5d ms (%d..%d)  floor %5d ms (%d..%d)  drawn %5d ms (%d..%d)\n' \
  "$game_start" "$game_start_lo" "$game_start_hi" "$floor_start" "$floor_start_lo" \
  "$floor_start_hi" "$drawn_start" "$drawn_start_lo" "$drawn_start_hi"
printf '             game - floor %+d ms, game - drawn %+d ms\n' $((game_start - floor_start)) \
  $((game_start - drawn_start))
printf 'start-up CPU game %5d ms (%d..%d)  drawn %5d ms (%d..%d)  game - drawn %+d ms (main thread)\n' \
  "$game_cpu" "$game_cpu_lo" "$game_cpu_hi" "$drawn_cpu" "$drawn_cpu_lo" "$drawn_cpu_hi" \
  $((game_cpu - drawn_cpu))
printf 'peak memory  game %5d MB (%d..%d)  floor %5d MB (%d..%d)  drawn %5d MB (%d..%d)\n' \
  $((game_peak / 1024)) $((game_peak_lo / 1024)) $((game_peak_hi / 1024)) \
  $((floor_peak / 1024)) $((floor_peak_lo / 1024)) $((floor_peak_hi / 1024)) \
  $((drawn_peak / 1024)) $((drawn_peak_lo / 1024)) $((drawn_peak_hi / 1024))
printf '             game - floor %+d MB, game - drawn %+d MB\n' \
  $(((game_peak - floor_peak) / 1024)) $(((game_peak - drawn_peak) / 1024))
frame=$(cut -d' ' -f3 "$out/game" | grep -v -- - | awk '{print $1 * 100}' | median)
fps=$(cut -d' ' -f4 "$out/game" | median)
main_ms=$(awk -v f="${frame:-0}" 'BEGIN {printf "%.2f", f / 100}')
if [ -n "$also" ]; then
  read -r also_start also_start_lo also_start_hi < <(stats also 1 | tr '\n' ' ')
  read -r also_peak also_peak_lo also_peak_hi < <(stats also 2 | tr '\n' ' ')
  read -r also_cpu also_cpu_lo also_cpu_hi < <(stats also 5 | tr '\n' ' ')
  printf 'also %s: start-up %d ms (%d..%d), peak %d MB (%d..%d)\n' "$also" "$also_start" \
    "$also_start_lo" "$also_start_hi" $((also_peak / 1024)) $((also_peak_lo / 1024)) \
    $((also_peak_hi / 1024))
  printf '             game - also: start-up %+d ms, peak %+d KB, start-up CPU %+d ms\n' \
    $((game_start - also_start)) $((game_peak - also_peak)) $((game_cpu - also_cpu))
fi
echo "play frame    main thread ${main_ms} ms per frame at ${fps} frames/s (ready sauna, 1280 x 720)"

if [ "$split" = 1 ]; then
  "$here/lib/frame-split.sh" "$game_dir" "$main_ms"
fi
