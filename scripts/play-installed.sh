#!/usr/bin/env bash
# Plays one throw of the installed game in the current X display, as a player would, and checks
# it: the sauna appears in a window of the expected size, a shove on the figure scores, and
# last.replay lands in the player's data folder. Leaves a screenshot of the thrown sauna.
# Usage: play-installed.sh WIDTHxHEIGHT AIM_X AIM_Y SHOT.png COMMAND [ARGS...]
# AIM_X, AIM_Y: a pixel of the 1280 x 720 window where a press shoves the figure onto the stove
# (scaled to the window's size). Runs COMMAND in the current directory with the environment it is
# given; the records are looked for under $XDG_DATA_HOME, else $HOME/.local/share.
set -u
size=$1 aim_x=$2 aim_y=$3 shot=$4
shift 4
# The player's own settings: this runs as a fresh player (scripts/test-package.sh).
GAME_CONFIG_HOME=keep
source "$(dirname "${BASH_SOURCE[0]}")/lib/game-driver.sh"
records="${XDG_DATA_HOME:-$HOME/.local/share}/doded-tumblor"
output=$(mktemp)
game_start "$PWD" "$output" "$@"
fail() {
    echo "play-installed: $*" >&2
    echo "--- the game's output:" >&2
    cat "$output" >&2
    game_stop
    rm -f "$output"
    exit 1
}

window=$(game_wait_window 60) || fail "no game window appeared"
# The main loop sets the caption; presses then skip the opening logos.
game_wait_main_loop "$window" 60 || fail "the game never reached its main loop"
read -r w h < <(game_window_size "$window")
[ "${w}x${h}" = "$size" ] || fail "window is ${w}x${h}, expected $size"
game_wait_sauna "$window" 60 "$shot" || fail "the intro never gave way to the sauna (see $shot)"
# The sauna: warm pine, not the dark logos (looked at again for a few seconds while it comes up).
for ((i = 0; ; i++)); do
    read -r red blue < <(convert "$shot" -resize 1x1\! -format '%[fx:int(255*r)] %[fx:int(255*b)]' info:)
    [ "$red" -gt 100 ] && [ $((red - blue)) -gt 40 ] && break
    [ "$i" -lt 10 ] || fail "no sauna on screen (mean red $red, blue $blue; see $shot)"
    sleep 0.5
    game_capture "$window" "$shot" || fail "cannot capture the window"
done

started=$(date +%s)
game_press "$window" "$aim_x" "$aim_y"
# A throw lasts ten seconds of game time, longer on a busy machine.
score=$(game_wait_throw 1 120) || fail "no throw ended"
game_capture "$window" "$shot"
[ "$score" -gt 0 ] || fail "the shove scored $score"
[ -f "$records/last.replay" ] && [ "$(stat -c %Y "$records/last.replay")" -ge "$started" ] ||
    fail "no new last.replay in $records"

game_quit "$window" 20
code=$?
[ "$code" -ne 124 ] || fail "the game did not quit on Q"
[ "$code" -eq 0 ] || fail "the game exited with code $code"
echo "  window ${w}x${h}, score $score, $records/last.replay written, exit code 0"
rm -f "$output"
