#!/usr/bin/env bash
# An unattended session of replays in the current X display: a throw at the head, its damage
# report and best score, R (a replay in flight and its end), B, then a second run whose last
# record comes from other game data (refused on screen). Records go to SHOT_DIR/xdg-data.
# Usage: replay-session.sh GAME_DIR SHOT_DIR
set -u
game_dir="$(cd "$1" && pwd)"; mkdir -p "$2"; shots="$(cd "$2" && pwd)"
rm -rf "$shots"/*.png "$shots/xdg-data"
export XDG_DATA_HOME="$shots/xdg-data"
cd "$game_dir"
shot() { import -window "$1" "$shots/$2.png" 2>/dev/null && echo "  $shots/$2.png"; }
start_game() {
  ./tumblor > "$shots/$1" 2>&1 &
  pid=$!
  window=""
  for _ in $(seq 1 300); do
    window=$(xdotool search --name '^Brimlok' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    # Message boxes (no sound card) are dismissed as a player would.
    for box in $(xwininfo -root -children 2>/dev/null | awk -F'"' '/Sound Disabled|Music/ {split($1, a, " "); print a[1]}'); do
      xdotool windowfocus "$box" key Return 2>/dev/null
    done
    sleep 0.1
  done
  [ -n "$window" ] || { echo "no game window"; cat "$shots/$1"; kill "$pid"; exit 1; }
  sleep 10   # the intro
  xdotool windowfocus --sync "$window" 2>/dev/null
}
quit_game() {
  xdotool key q
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill "$pid" 2>/dev/null; wait "$pid"
}

# Waits until the game has printed its Nth "Throw over" line.
wait_throws() {
  for _ in $(seq 1 900); do
    [ "$(grep -c 'Throw over' "$shots/$1")" -ge "$2" ] && return 0
    sleep 0.1
  done
  echo "  (no end of throw $2 seen)"
}
# The best of a few clicks around the head, as the throw simulator scores them.
read -r hx hy < <(./tumblor-throwsim --part Head --screen 2>/dev/null | awk '/on screen/ {print $7, $8; exit}')
best=-1
for dy in -20 -10 0 10; do
  for dx in -10 0 10; do
    s=$(./tumblor-throwsim --click $((hx + dx)) $((hy + dy)) 2>/dev/null | awk '/^throw 1:/ {for (i = 1; i < NF; ++i) if ($i == "score") {print $(i + 1) + 0; exit}}')
    if [ -n "$s" ] && [ "$s" -gt "$best" ]; then best=$s; ax=$((hx + dx)); ay=$((hy + dy)); fi
  done
done
echo "aiming at $ax,$ay (the simulator scores it $best)"
hx=$ax; hy=$ay
start_game output-1.txt
read -r w h < <(xdotool getwindowgeometry "$window" | awk '/Geometry/ {split($2, a, "x"); print a[1], a[2]}')
xdotool mousemove --window "$window" $((hx * w / 1280)) $((hy * h / 720))
sleep 0.3; xdotool mousedown 1; sleep 0.1; xdotool mouseup 1
wait_throws output-1.txt 1; sleep 1.5; shot "$window" 01-damage-report-and-best
xdotool key r; sleep 2; shot "$window" 02-replay-in-flight
wait_throws output-1.txt 2; sleep 1.5; shot "$window" 03-replay-finished
xdotool key b; sleep 2; shot "$window" 04-best-replay-in-flight
quit_game
echo "Records:"; ls "$XDG_DATA_HOME/doded-tumblor"; cat "$XDG_DATA_HOME/doded-tumblor/last.replay"
echo "Scores of the first run:"; grep 'Throw over' "$shots/output-1.txt"

# The last record from other game data: set aside at start, R says why.
sed -i 's/^data: .*/data: 0000000000000001/' "$XDG_DATA_HOME/doded-tumblor/last.replay"
start_game output-2.txt
xdotool key r; sleep 0.5; shot "$window" 05-foreign-replay-refused
quit_game
echo "Second run's messages:"; grep -i 'record\|replay' "$shots/output-2.txt"
