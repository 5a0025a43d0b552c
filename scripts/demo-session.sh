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
# Press on the head, where a shove throws the figure onto the stove (a shove on the middle falls
# short). The throw simulator finds the head in the play camera's view of a 1280 x 720 window and
# plays a click at a few pixels around it exactly as the game would; the best one is used,
# scaled to the window's size.
read -r w h < <(xdotool getwindowgeometry "$window" | awk '/Geometry/ {split($2, a, "x"); print a[1], a[2]}')
read -r hx hy < <(./tumblor-throwsim --part Head --screen 2>/dev/null | awk '/on screen/ {print $7, $8; exit}')
best=-1; x=""; y=""
if [ -n "${hx:-}" ]; then
  for dy in -20 -10 0 10; do
    for dx in -10 0 10; do
      s=$(./tumblor-throwsim --click $((hx + dx)) $((hy + dy)) 2>/dev/null | awk '/^throw 1:/ {for (i = 1; i < NF; ++i) if ($i == "score") {print $(i + 1) + 0; exit}}')
      if [ -n "$s" ] && [ "$s" -gt "$best" ]; then best=$s; x=$((hx + dx)); y=$((hy + dy)); fi
    done
  done
fi
if [ -z "$x" ]; then
  echo "  (the throw simulator gave no aim; pressing in the middle)"
  x=$((w / 2)); y=$((h * 4 / 10))
else
  echo "  aiming at pixel $x,$y of 1280x720 (the throw simulator scores a click there $best)"
  x=$((x * w / 1280)); y=$((y * h / 720))
fi
xdotool mousemove --window "$window" "$x" "$y"
sleep 0.3; shot "$window" 05-aim
xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; sleep 1; shot "$window" 06-throw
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
score=$(grep -m1 -o 'Throw over: score [0-9]*' "$shots/game-output.txt" | grep -o '[0-9]*$')
echo "Final score of the throw: ${score:-none}"
echo "Game exit code: $code (its output: $shots/game-output.txt)"
