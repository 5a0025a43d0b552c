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
records="${XDG_DATA_HOME:-$HOME/.local/share}/doded-tumblor"
output=$(mktemp)
"$@" >"$output" 2>&1 &
pid=$!
fail() {
    echo "play-installed: $*" >&2
    echo "--- the game's output:" >&2
    cat "$output" >&2
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    rm -f "$output"
    exit 1
}
alive() { kill -0 "$pid" 2>/dev/null; }
# Waits up to $1 tenths of a second for the command in $2 to succeed.
wait_for() {
    local n
    for ((n = 0; n < $1; ++n)); do
        eval "$2" && return 0
        alive || return 1
        sleep 0.1
    done
    return 1
}

window=""
find_window() { window=$(xdotool search --name '^(Loading|Brimlok)' 2>/dev/null | head -1); [ -n "$window" ]; }
wait_for 600 find_window || fail "no game window appeared"
# The main loop sets the caption; a press then skips the opening logos.
wait_for 600 'xdotool getwindowname "$window" 2>/dev/null | grep -q "^Brimlok"' ||
    fail "the game never reached its main loop"
read -r w h < <(xdotool getwindowgeometry "$window" | awk '/Geometry/ {split($2, a, "x"); print a[1], a[2]}')
[ "${w}x${h}" = "$size" ] || fail "window is ${w}x${h}, expected $size"
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool mousemove --window "$window" 5 5 click 1
sleep 2
# The sauna: warm pine, not the dark logos.
import -window "$window" "$shot" 2>/dev/null || fail "cannot capture the window"
read -r red blue < <(convert "$shot" -resize 1x1\! -format '%[fx:int(255*r)] %[fx:int(255*b)]' info:)
[ "$red" -gt 100 ] && [ $((red - blue)) -gt 40 ] ||
    fail "no sauna on screen (mean red $red, blue $blue; see $shot)"

started=$(date +%s)
xdotool mousemove --window "$window" $((aim_x * w / 1280)) $((aim_y * h / 720))
sleep 0.3
xdotool mousedown 1
sleep 0.1
xdotool mouseup 1
# A throw lasts ten seconds of game time, longer on a busy machine.
wait_for 1200 'grep -q "Throw over: score" "$output"' || fail "no throw ended"
score=$(grep -m1 -o 'Throw over: score [0-9]*' "$output" | grep -o '[0-9]*$')
import -window "$window" "$shot" 2>/dev/null
[ "$score" -gt 0 ] || fail "the shove scored $score"
[ -f "$records/last.replay" ] && [ "$(stat -c %Y "$records/last.replay")" -ge "$started" ] ||
    fail "no new last.replay in $records"

xdotool key q
wait_for 200 '! alive' || fail "the game did not quit on Q"
wait "$pid"
code=$?
[ "$code" -eq 0 ] || fail "the game exited with code $code"
echo "  window ${w}x${h}, score $score, $records/last.replay written, exit code 0"
rm -f "$output"
