#!/usr/bin/env bash
# An unattended session of the game in the current X display: starts it, shows the splash and
# the intro, shoves the figure towards the stove, waits out the throw, resets and quits, taking a
# screenshot at each stage. Message boxes (no sound card here, for one) are captured and
# dismissed as a player would. Usage: demo-session.sh GAME_DIR SHOT_DIR
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib/game-driver.sh"
game_dir="$(cd "$1" && pwd)"
mkdir -p "$2"
shots="$(cd "$2" && pwd)"
rm -f "$shots"/*.png
shot() { game_capture "$1" "$shots/$2.png" && echo "  $shots/$2.png"; }

game_start "$game_dir" "$shots/game-output.txt" ./tumblor
if ! window=$(game_wait_window 30 "$shots"); then
  echo "The game window did not appear; its output:"
  cat "$shots/game-output.txt"
  game_stop
  exit 1
fi
echo "Screenshots:"
sleep 1
shot "$window" 01-splash
game_wait_main_loop "$window" 30 "$shots"
sleep 1.5; shot "$window" 02-intro-first-logo
sleep 4;   shot "$window" 03-intro-second-logo
# The intro plays out by itself.
game_wait_sauna "$window" 15 "$shots/04-sauna.png" --no-skip && echo "  $shots/04-sauna.png"
# Press on the head, where a shove throws the figure onto the stove (a shove on the middle falls
# short): the throw simulator plays a few presses around it exactly as the game would.
if read -r x y best < <(game_head_aim "$game_dir"); then
  echo "  aiming at pixel $x,$y of 1280x720 (the throw simulator scores a press there $best)"
else
  echo "  (the throw simulator gave no aim; pressing in the middle)"
  x=640 y=288
fi
game_point "$window" "$x" "$y"
sleep 0.3; shot "$window" 05-aim
game_press "$window" "$x" "$y"
sleep 1;   shot "$window" 06-throw
sleep 3;   shot "$window" 07-throw-later
game_wait_throw 1 60 >/dev/null || echo "  (no end of the throw within a minute)"
sleep 0.5; shot "$window" 08-final-score
game_key "$window" space
sleep 1.5; shot "$window" 09-reset
game_quit "$window" 5
code=$?
[ "$code" -eq 124 ] && echo "The game did not quit on Q; stopped it."
score=$(grep -m1 -o 'Throw over: score [0-9]*' "$shots/game-output.txt" | grep -o '[0-9]*$')
echo "Final score of the throw: ${score:-none}"
echo "Game exit code: $code (its output: $shots/game-output.txt)"
