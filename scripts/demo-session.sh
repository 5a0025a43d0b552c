#!/usr/bin/env bash
# An unattended session of the game in the current X display: starts it, shows the splash and
# the intro, shoves the figure towards the stove, waits out the throw, resets and quits, taking a
# screenshot at each stage. Message boxes (no sound card here, for one) are captured and
# dismissed as a player would. Usage: demo-session.sh GAME_DIR SHOT_DIR
set -u
game_dir="$(cd "$1" && pwd)"; mkdir -p "$2"; shots="$(cd "$2" && pwd)"
mkdir -p "$shots"
rm -f "$shots"/*.png
cd "$game_dir"
./tumblor > "$shots/game-output.txt" 2>&1 &
pid=$!

find_window() { xdotool search --name "$1" 2>/dev/null | head -1; }
# A top-level window by its exact caption (xdotool's search misses UTF-8-only captions).
window_named() {
  xwininfo -root -children 2>/dev/null | awk -F'"' -v n="$1" '$2 == n { split($1, a, " "); print a[1]; exit }'
}
shot() { import -window "$1" "$shots/$2.png" 2>/dev/null && echo "  $shots/$2.png"; }
# Captures and dismisses any message box that is open now.
dismiss_boxes() {
  local box name
  for name in 'Sound Disabled' 'Music Load Error' 'Music Play Error' 'Warning!' 'Error!' \
              'Sample Load Error' 'Loading Error' 'XML Parser Error' 'Disk Loading Error'; do
    box=$(window_named "$name")
    if [ -n "$box" ]; then
      shot "$box" "box-$(echo "$name" | tr -dc 'A-Za-z')"
      xdotool windowfocus "$box" key Return 2>/dev/null
      sleep 0.5
    fi
  done
}
alive() { kill -0 "$pid" 2>/dev/null; }

window=""
for _ in $(seq 1 300); do
  window=$(find_window '^(Loading|Brimlok)')
  [ -n "$window" ] && break
  dismiss_boxes
  alive || break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "The game window did not appear; its output:"; cat "$shots/game-output.txt"
  kill "$pid" 2>/dev/null; exit 1
fi
echo "Screenshots:"
sleep 1; shot "$window" 01-splash
# Wait for the main loop (its caption), dismissing message boxes on the way.
for _ in $(seq 1 300); do
  dismiss_boxes
  xdotool getwindowname "$window" 2>/dev/null | grep -q '^Brimlok' && break
  alive || break
  sleep 0.1
done
sleep 1.5; shot "$window" 02-intro-first-logo
sleep 4;   shot "$window" 03-intro-second-logo
sleep 5;   shot "$window" 04-sauna
xdotool windowfocus --sync "$window" 2>/dev/null
# Sweep the pointer over the screen until it is over the figure (the small logo then appears at
# the top edge), then press there: the press shoves that part towards the stove and starts the
# throw.
read -r w h < <(xdotool getwindowgeometry "$window" | awk '/Geometry/ {split($2, a, "x"); print a[1], a[2]}')
logo_area() { import -window "$window" -crop "200x48+$((w / 2 - 100))+0" png:- 2>/dev/null | md5sum; }
xdotool mousemove --window "$window" 5 5; sleep 0.3
plain=$(logo_area); found=""
for fy in 40 30 50 60 25 70; do
  for fx in 50 45 40 35 30 25 55 60 65 70 20 75; do
    xdotool mousemove --window "$window" $((w * fx / 100)) $((h * fy / 100)); sleep 0.12
    if [ "$(logo_area)" != "$plain" ]; then found=1; break 2; fi
  done
done
[ -z "$found" ] && echo "  (the pointer found no part of the figure; pressing in the middle)"
sleep 0.3; shot "$window" 05-aim
xdotool click 1; sleep 1; shot "$window" 06-throw
sleep 3; shot "$window" 07-throw-later
sleep 6.3; shot "$window" 08-final-score
xdotool key space; sleep 1.5; shot "$window" 09-reset
xdotool key q
for _ in $(seq 1 50); do alive || break; sleep 0.1; done
if alive; then
  kill "$pid" 2>/dev/null
  echo "The game did not quit on Q; stopped it."
fi
wait "$pid"; code=$?
echo "Game exit code: $code (its output: $shots/game-output.txt)"
