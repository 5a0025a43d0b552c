#!/usr/bin/env bash
# An unattended session of replays in the current X display, for looking at the replay screens:
# a throw at the head, its damage report and best score, R (a replay in flight and its end), B,
# then a second run whose last record comes from other game data (refused on screen).
# Screenshots and outputs go to SHOT_DIR, the records to SHOT_DIR/xdg-data.
# Usage: replay-session.sh GAME_DIR SHOT_DIR   (e.g. under tests/support/with-xvfb.sh)
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib/game-driver.sh"
game_dir="$(cd "$1" && pwd)"
mkdir -p "$2"
shots="$(cd "$2" && pwd)"
rm -rf "$shots"/*.png "$shots/xdg-data"
export XDG_DATA_HOME="$shots/xdg-data"
records="$XDG_DATA_HOME/doded-tumblor"
shot() { game_capture "$window" "$shots/$1.png" && echo "  $shots/$1.png"; }
# start OUTPUT: the game in its sauna, the intro skipped (the sauna's frame in 00-sauna.png).
start() {
  game_start "$game_dir" "$shots/$1" ./tumblor
  window=$(game_wait_window 30) && game_wait_main_loop "$window" 30 &&
    game_wait_sauna "$window" 30 "$shots/00-sauna.png" ||
    { echo "no sauna in a game window"; cat "$shots/$1"; game_stop; exit 1; }
}

read -r x y best < <(game_head_aim "$game_dir") || { echo "the throw simulator gave no aim"; exit 1; }
echo "aiming at $x,$y (the simulator scores it $best)"
start output-1.txt
game_press "$window" "$x" "$y"
game_wait_throw 1 90 >/dev/null; sleep 1.5; shot 01-damage-report-and-best
game_key "$window" r;             sleep 2;   shot 02-replay-in-flight
game_wait_throw 2 90 >/dev/null; sleep 1.5; shot 03-replay-finished
game_key "$window" b;             sleep 2;   shot 04-best-replay-in-flight
game_quit "$window"
echo "Records:"; ls "$records"; cat "$records/last.replay"
echo "Scores of the first run:"; grep 'Throw over' "$shots/output-1.txt"

# The last record from other game data: set aside at start, R says why.
sed -i 's/^data: .*/data: 0000000000000001/' "$records/last.replay"
start output-2.txt
game_key "$window" r; sleep 0.5; shot 05-foreign-replay-refused
game_quit "$window"
echo "Second run's messages:"; grep -i 'record\|replay' "$shots/output-2.txt"
