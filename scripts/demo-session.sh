#!/usr/bin/env bash
# An unattended session of the game in the current X display: starts it, waits through the
# splash and intro, shoves the figure, waits out the throw, resets and quits, taking a
# screenshot at each stage. Usage: demo-session.sh GAME_DIR SHOT_DIR
set -u
game_dir="$1"; shots="$2"
mkdir -p "$shots"
rm -f "$shots"/*.png
cd "$game_dir"
./tumblor > "$shots/game-output.txt" 2>&1 &
pid=$!

window=""
for _ in $(seq 1 200); do
  window=$(xdotool search --name '^(Loading|Brimlok)' 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "The game window did not appear; its output:"; cat "$shots/game-output.txt"
  kill "$pid" 2>/dev/null; exit 1
fi
shot() { import -window "$window" "$shots/$1.png" 2>/dev/null && echo "  $shots/$1.png"; }
echo "Screenshots:"
sleep 1;   shot 01-splash
sleep 3;   shot 02-intro
sleep 6;   shot 03-sauna
xdotool mousemove --window "$window" 640 400; sleep 0.5; shot 04-aim
xdotool click 1; sleep 2; shot 05-throw
sleep 9;   shot 06-score
xdotool key --window "$window" space; sleep 1; shot 07-reset
xdotool key --window "$window" q
for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  kill "$pid" 2>/dev/null
  echo "The game did not quit on Q; stopped it."
fi
wait "$pid"; code=$?
echo "Game exit code: $code (output in $shots/game-output.txt)"
