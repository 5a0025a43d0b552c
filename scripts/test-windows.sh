#!/usr/bin/env bash
# End-to-end tests of the Windows build (build/windows/, from scripts/build-windows.sh) under Wine,
# in an Xvfb server of their own, with a fresh Wine prefix, driven through the game driver
# (scripts/lib/game-driver.sh) and checked on captured frames, the window caption, the game's
# standard output and the exit code:
#   direct3d9_without_config  no config.xml: the fallback chain opens the game with Direct3D 9
#   opengl_with_shipped_config  the shipped config.xml opens it with OpenGL
#   sauna_like_linux           the play screen shows the sauna, close to the Linux build's frame
#   overlays_like_linux        F1 (the keys), F2 (the settings) and P (PAUSED) each change the
#                              frame and show what the Linux build shows, and close again
#   shove_scores               a click on the figure shoves it; "Throw over: score N" follows
#   q_quits_with_0             Q ends the game with exit code 0
#   damaged_ui_zip_shows_error a damaged data/ui.zip shows the "Error!" box; exit code 1 after it
#   golden_replays_on_windows  tumblor-throwsim.exe replays the golden throws to their recorded
#                              scores and pose hashes
#   linux_record_replays_on_both, windows_record_replays_on_both: a throw the Linux game recorded
#                              replays the same under Wine and on Linux, and the other way round
#   shared_replay_opens_elsewhere, shared_replay_is_not_a_record, f12_saves_a_png_of_the_window:
#                              tumblor.exe FILE.replay from another folder plays it to its recorded
#                              score without touching the records; F12 saves the window as a PNG
#   and those of scripts/windows/two-games-check.sh (two games sharing the records keep their
#   focus), scripts/windows/wine-checks.sh (Direct3D 9 against OpenGL, the exe's resources, a
#   window larger than the screen), scripts/windows/display-checks.sh (full screen, Escape, a
#   larger HUD) and scripts/windows/msi-checks.sh (the installer)
# Frames and logs stay in build/windows-test/. Time-outs only guard against a hung game; no test
# measures how long anything takes. Usage: scripts/test-windows.sh [GAME_FOLDER]
set -u
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
game="$(cd "${1:-$root/build/windows}" && pwd)"
if [ -z "${TUMBLOR_WINE_TEST_INSIDE:-}" ]; then
  # Our own display, always: never a developer's screen or another test's server.
  TUMBLOR_WINE_TEST_INSIDE=1 exec "$root/tests/support/with-xvfb.sh" "$0" "$game"
fi

work="$root/build/windows-test"
rm -rf "$work"
mkdir -p "$work/shots"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
export WINEPREFIX="$work/wineprefix" WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
# The tests run without a sound card; SDL's dummy device keeps the game from asking about it.
export SDL_AUDIODRIVER=dummy

passed=0
failed=()
t_start=$(date +%s)
log() { echo "test-windows: $*"; }
check() { # check NAME CONDITION-RESULT MESSAGE
  if [ "$2" -eq 0 ]; then passed=$((passed + 1)); log "PASS $1"; else failed+=("$1"); log "FAIL $1: $3"; fi
}

source "$root/scripts/lib/game-driver.sh"
GAME_WINESERVER="$wineserver"
cleanup() { game_stop; }
trap cleanup EXIT

log "Wine prefix (fresh)"
"$wine" wineboot -i >/dev/null 2>&1
log "Wine ready after $(( $(date +%s) - t_start )) s"

# --- helpers ------------------------------------------------------------------------------------
# make_folder NAME CONFIG: a game folder with the built binary and DLLs, data/ file by file (so a
# test can replace one) and config.xml ("shipped" or "none").
make_folder() {
  local dir="$work/$1"
  mkdir -p "$dir/data"
  ln -s "$game"/*.exe "$game"/*.dll "$dir/" 2>/dev/null
  ln -s "$game"/data/* "$dir/data/"
  [ "$2" = shipped ] && cp "$game/config.xml" "$dir/config.xml"
  echo "$dir"
}

# start_game DIR [COMMAND...]: starts the exe under Wine (or COMMAND) in DIR; output in
# DIR/output.txt.
start_game() {
  local dir="$1"
  shift
  [ $# -gt 0 ] || set -- "$wine" tumblor.exe
  game_start "$dir" "$dir/output.txt" "$@"
}
wait_exit() { game_wait_exit "$@"; }
find_window() { game_find_window "$@"; }
caption() { game_caption "$1"; }
capture() { game_capture "$1" "$work/shots/$2.png"; }

# mean R G B (0-255) of a rectangle W H X Y of a frame.
mean_rgb() {
  convert "$1" -crop "${2}x${3}+${4}+${5}" +repage -format \
    '%[fx:int(255*mean.r+0.5)] %[fx:int(255*mean.g+0.5)] %[fx:int(255*mean.b+0.5)]' info: 2>/dev/null
}

# wait_for_sauna WINDOW NAME SECONDS: presses through the intro until the sauna shows in
# shots/NAME.png.
wait_for_sauna() { game_wait_sauna "$1" "$3" "$work/shots/$2.png"; }

# mean absolute difference (0-255) of two frames over a rectangle W H X Y.
difference() {
  convert "$1" "$2" -crop "${3}x${4}+${5}+${6}" +repage -compose difference -composite \
    -colorspace gray -format '%[fx:255*mean]' info: 2>/dev/null | head -n 1
}

# shove WINDOW: aims at the standing figure's chest (where a shove throws it onto the stones:
# `tumblor-throwsim --click 600 260` scores), checks that a part is under the pointer (over a
# part, a small logo shows at the top edge), presses there and prints the window's pixel.
shove() {
  local win="$1" w h p x y d
  read -r w h < <(game_window_size "$win")
  game_pointer_aside "$win"
  sleep 0.5
  capture "$win" before-aim
  for p in "600 260" "615 240" "590 280" "625 250"; do
    read -r x y <<< "$p"
    game_point "$win" "$x" "$y"
    sleep 0.5
    capture "$win" aim
    d=$(difference "$work/shots/aim.png" "$work/shots/before-aim.png" 80 30 $((w / 2 - 40)) 0)
    if awk -v d="$d" 'BEGIN { exit !(d > 8) }'; then
      game_press "$win" "$x" "$y"
      echo "$((x * w / 1280)) $((y * h / 720))"
      return 0
    fi
  done
  return 1
}

# The Linux build's sauna frame, the reference for the Windows one (same data, same config).
linux_reference() {
  local dir="$work/linux" win
  [ -x "$root/build/game/tumblor" ] || return 1
  mkdir -p "$dir"
  ln -s "$root/build/game/tumblor" "$root/build/game/data" "$dir/"
  cp "$game/config.xml" "$dir/"
  XDG_DATA_HOME="$dir/xdg" start_game "$dir" ./tumblor
  win=$(find_window "^$GAME_CAPTION" 60) || { wait_exit 1; return 1; }
  wait_for_sauna "$win" linux-sauna 60
  local rc=$?
  game_pointer_aside "$win"
  sleep 1
  capture "$win" linux-sauna
  [ $rc -eq 0 ] && overlays "$win" linux
  # A throw of the Linux game, whose record the Windows build must replay exactly.
  if [ $rc -eq 0 ] && shove "$win" >/dev/null; then
    wait_for_throw >/dev/null
  fi
  game_key "$win" q
  wait_exit 30
  return $rc
}

# overlays WINDOW PREFIX: opens the keys (F1), the settings (F2) and the pause (P) over the ready
# sauna (shots/PREFIX-sauna.png) in turn, captures each as shots/PREFIX-help.png, -settings.png
# and -paused.png once the frame shows it, and closes each again (any key closes the keys; F2 and
# P toggle), waiting until the frame no longer shows it. Waits are polls: Wine draws slowly.
overlays() {
  local win="$1" prefix="$2" open key shot now="$work/shots/$2-now.png" i
  for open in F1:help F2:settings p:paused; do
    key="${open%%:*}" shot="$work/shots/$prefix-${open#*:}.png"
    game_key "$win" "$key"
    for ((i = 0; i < 20; i++)); do
      sleep 0.5
      game_capture "$win" "$shot"
      awk -v d="$(worst_region "$shot" "$work/shots/$prefix-sauna.png" 8 6)" \
        'BEGIN { exit !(d >= 8) }' && break
    done
    [ "$key" = F1 ] && key=n
    game_key "$win" "$key"
    for ((i = 0; i < 20; i++)); do
      sleep 0.5
      game_capture "$win" "$now"
      awk -v d="$(worst_region "$now" "$shot" 8 6)" 'BEGIN { exit !(d >= 8) }' && break
    done
  done
  rm -f "$now"
}

# worst_region A B [COLUMNS ROWS]: the largest mean difference (of 255) between the two frames
# over a grid of regions (4 x 3 by default).
worst_region() {
  local cols="${3:-4}" rows="${4:-3}" w h gx gy d worst=0
  read -r w h < <(identify -format '%w %h\n' "$1")
  for ((gy = 0; gy < rows; gy++)); do
    for ((gx = 0; gx < cols; gx++)); do
      d=$(difference "$1" "$2" $((w / cols)) $((h / rows)) $((gx * w / cols)) $((gy * h / rows)))
      worst=$(awk -v a="$worst" -v b="${d:-255}" 'BEGIN { print (b > a) ? b : a }')
    done
  done
  echo "$worst"
}

# wait_for_throw: the score of the running game's first "Throw over" line (3 minutes at most: on
# a busy machine Wine's frames, and so the throw's steps, fall far behind the wall clock).
wait_for_throw() { game_wait_throw 1 180; }

# --- tests --------------------------------------------------------------------------------------
# (a) No config.xml: the first attempt of the fallback chain, Direct3D 9 at 1280 x 720.
dir=$(make_folder d3d9 none)
start_game "$dir"
win=$(find_window "^$GAME_CAPTION" 120)
cap=$(caption "${win:-0}")
echo "$cap" > "$work/d3d9-caption.txt"
[[ "$cap" == *"[Direct3D 9"* ]]
check direct3d9_without_config $? "caption '$cap' (output: $(tail -n 5 "$dir/output.txt"))"
if [ -n "$win" ]; then
  wait_for_sauna "$win" d3d9-sauna 60
  check d3d9_shows_the_sauna $? "no sauna in shots/d3d9-sauna.png"
  game_key "$win" q
fi
wait_exit 30
d3d9_rc=$?
check d3d9_q_quits_with_0 $d3d9_rc "exit code $d3d9_rc"

# (b) to (e) The shipped config: OpenGL; the sauna; a shove that scores; Q quits with 0.
dir=$(make_folder opengl shipped)
start_game "$dir"
win=$(find_window "^$GAME_CAPTION" 120)
cap=$(caption "${win:-0}")
echo "$cap" > "$work/opengl-caption.txt"
[[ "$cap" == *"[OpenGL"* ]]
check opengl_with_shipped_config $? "caption '$cap' (output: $(tail -n 5 "$dir/output.txt"))"
if [ -n "$win" ]; then
  wait_for_sauna "$win" ogl-sauna 60
  check opengl_shows_the_sauna $? "no sauna in shots/ogl-sauna.png"
  game_pointer_aside "$win"
  sleep 1
  capture "$win" ogl-sauna
  overlays "$win" ogl
  if aim=$(shove "$win"); then
    log "shoved at $aim"
    score=$(wait_for_throw)
    capture "$win" ogl-score
    [ -n "$score" ] && [ "$score" -gt 0 ]
    check shove_scores $? "score '${score}' (output: $(tail -n 5 "$dir/output.txt"))"
    log "the throw scored ${score:-nothing}"
  else
    check shove_scores 1 "no part of the figure under the pointer at its chest"
  fi
  game_key "$win" q
fi
wait_exit 30
ogl_rc=$?
check q_quits_with_0 $ogl_rc "exit code $ogl_rc (output: $(tail -n 5 "$dir/output.txt"))"

# (c) The Windows frame against the Linux one: mean colours of a 4 x 3 grid of regions.
if linux_reference && [ -f "$work/shots/ogl-sauna.png" ]; then
  worst=$(worst_region "$work/shots/ogl-sauna.png" "$work/shots/linux-sauna.png")
  log "largest regional difference from the Linux frame: $worst (of 255)"
  awk -v d="$worst" 'BEGIN { exit !(d < 24) }'
  check sauna_like_linux $? "regions differ by up to $worst (shots/ogl-sauna.png vs shots/linux-sauna.png)"
  # Each overlay changes some region (of an 8 x 6 grid: PAUSED is one word) of the sauna's frame
  # clearly, and looks as on Linux.
  failed_overlays=""
  for o in help settings paused; do
    [ -f "$work/shots/ogl-$o.png" ] && [ -f "$work/shots/linux-$o.png" ] ||
      { failed_overlays+=" $o (no frame)"; continue; }
    shown=$(worst_region "$work/shots/ogl-$o.png" "$work/shots/ogl-sauna.png" 8 6)
    # Blurred first: the text's edges may fall a pixel apart, the overlay itself may not.
    convert "$work/shots/ogl-$o.png" -blur 0x2 "$work/ogl-$o-blurred.png"
    convert "$work/shots/linux-$o.png" -blur 0x2 "$work/linux-$o-blurred.png"
    like=$(worst_region "$work/ogl-$o-blurred.png" "$work/linux-$o-blurred.png")
    log "  $o: changes the sauna by up to $shown, differs from Linux by up to $like (of 255)"
    awk -v s="$shown" -v l="$like" 'BEGIN { exit !(s >= 8 && l < 24) }' ||
      failed_overlays+=" $o (shown $shown, from Linux $like)"
  done
  [ -z "$failed_overlays" ]
  check overlays_like_linux $? "${failed_overlays# } (shots/ogl-*.png vs shots/linux-*.png)"
else
  check sauna_like_linux 1 "no Linux reference frame (is build/game/tumblor built?)"
  check overlays_like_linux 1 "no Linux reference frames"
fi

# (f) A damaged ui.zip: "Error!" in a Wine message box, then exit code 1 once it is dismissed.
dir=$(make_folder damaged-ui shipped)
rm "$dir/data/ui.zip"
printf 'PK\003\004 this is not a zip archive any more' > "$dir/data/ui.zip"
start_game "$dir"
box=$(game_wait_box 'Error!' 120)
[ -n "$box" ] && capture "$box" error-box
[ -n "$box" ] && game_close_box "$box" 10
wait_exit 30
err_rc=$?
grep -q "Error!: Couldn't initialize game app..." "$dir/output.txt"
text_ok=$?
[ -n "$box" ] && [ "$err_rc" -eq 1 ] && [ "$text_ok" -eq 0 ]
check damaged_ui_zip_shows_error $? "box '${box}', exit code $err_rc, output: $(tail -n 3 "$dir/output.txt")"

# (g) Replays are the same throw on both platforms: the golden replays under Wine, and the
# records each platform's game wrote (the Wine game's throw above, the Linux game's in the
# reference run) replayed by the other platform's throw simulator and by its own, each to the
# score and the pose hashes recorded in the file.
throwsim_exe="$root/build/windows-tools/tumblor-throwsim.exe"
throwsim_linux="$root/build/game/tumblor-throwsim"
if [ -f "$throwsim_exe" ]; then
  "$root/scripts/check-golden-replays.sh" "$game" "$throwsim_exe" "$wine" > "$work/golden-wine.txt" 2>&1
  check golden_replays_on_windows $? "$(grep -v PASS "$work/golden-wine.txt" | head -n 8)"
  linux_record="$work/linux/xdg/doded-tumblor/last.replay"
  windows_record=$(find "$WINEPREFIX/drive_c/users" -path '*doded-tumblor/last.replay' 2>/dev/null | head -n 1)
  for side in linux windows; do
    record="$linux_record"
    [ "$side" = windows ] && record="$windows_record"
    if [ -n "$record" ] && [ -f "$record" ]; then
      cp "$record" "$work/$side-record.replay"
      { "$root/scripts/check-golden-replays.sh" "$game" "$throwsim_exe" "$wine" -- "$work/$side-record.replay" &&
        "$root/scripts/check-golden-replays.sh" "$root/build/game" "$throwsim_linux" -- "$work/$side-record.replay"
      } > "$work/$side-record.txt" 2>&1
      check "${side}_record_replays_on_both" $? "$(grep -v PASS "$work/$side-record.txt" | head -n 8)"
    else
      check "${side}_record_replays_on_both" 1 "the $side game wrote no last.replay"
    fi
  done
else
  check golden_replays_on_windows 1 "no $throwsim_exe (scripts/build-windows.sh builds it)"
fi
# (h) A shared replay opened the way a file association opens it: tumblor.exe started in another
# folder with the file's name relative to that folder (the game resolves it, then changes into its
# own folder for config.xml and data\). It plays with the score its file records and leaves the
# player's records as they were. F12 then leaves a PNG of the window's size in the player's
# Pictures folder.
dir=$(make_folder shared-replay shipped)
elsewhere="$work/elsewhere"
mkdir -p "$elsewhere"
cp "$root/tests/data/replays/neck.replay" "$elsewhere/from a friend.replay"
recorded=$(sed -n 's/^score: \([0-9]*\) .*/\1/p' "$elsewhere/from a friend.replay")
records_of_player() {
  find "$WINEPREFIX/drive_c/users" -path '*doded-tumblor/*.replay' -exec sha256sum {} + 2>/dev/null | sort
}
records_before=$(records_of_player)
game_start "$elsewhere" "$dir/output.txt" "$wine" "$dir/tumblor.exe" "from a friend.replay"
win=$(find_window "^$GAME_CAPTION" 120)
score=$(game_wait_throw 1 180)
[ -n "$win" ] && [ "$score" = "$recorded" ] && grep -q "replay scored $recorded, recorded $recorded" "$dir/output.txt"
check shared_replay_opens_elsewhere $? "score '${score}', recorded $recorded (output: $(tail -n 5 "$dir/output.txt"))"
[ "$(records_of_player)" = "$records_before" ]
check shared_replay_is_not_a_record $? "the player's records changed"
if [ -n "$win" ]; then
  game_key "$win" F12
  shot=""
  for ((i = 0; i < 100; i++)); do
    shot=$(sed -n 's/^Screenshot saved: \(.*\)$/\1/p' "$dir/output.txt" | tr -d '\r' | head -n 1)
    [ -n "$shot" ] && break
    sleep 0.2
  done
  shot_unix=$([ -n "$shot" ] && "$wine" winepath -u "$shot" 2>/dev/null | tr -d '\r')
  read -r w h < <(game_window_size "$win")
  # Without a window manager Wine's window is a few pixels narrower than the frame it draws.
  [ -n "$shot_unix" ] && pngcheck -q "$shot_unix" &&
    read -r pw ph < <(identify -format '%w %h\n' "$shot_unix" 2>/dev/null) &&
    awk -v a="$pw" -v b="${w:-0}" -v c="$ph" -v d="${h:-0}" 'BEGIN { exit !(a - b <= 4 && b - a <= 4 && c == d) }' &&
    cp "$shot_unix" "$work/shots/f12-screenshot.png"
  check f12_saves_a_png_of_the_window $? "screenshot '${shot}' (${shot_unix:-not found}, ${pw:-?}x${ph:-?}), window ${w}x${h}"
  game_key "$win" q
fi
wait_exit 30
shared_rc=$?
check shared_replay_q_quits_with_0 $shared_rc "exit code $shared_rc"

# Two games sharing the records: one writes a best while the other plays.
. "$root/scripts/windows/two-games-check.sh"
# Direct3D 9 against OpenGL, the exe's resources, a window larger than the screen.
. "$root/scripts/windows/wine-checks.sh"
# Full screen under both drivers, Escape, a HUD drawn larger.
. "$root/scripts/windows/display-checks.sh"
# The installer: installs, plays, opens a replay, upgrades and uninstalls clean.
. "$root/scripts/windows/msi-checks.sh"

log "$passed passed, ${#failed[@]} failed${failed:+: ${failed[*]}} ($(( $(date +%s) - t_start )) s)"
[ ${#failed[@]} -eq 0 ]
