# shellcheck shell=bash
# The one way scripts drive the real game binary in an X display (Xvfb, or Wine's windows in it):
# start it, wait for its window and its captions, dismiss its message boxes, skip the intro, aim,
# press, send keys, capture, wait for a throw, quit or stop it. Sourced, not run:
#   source "$root/scripts/lib/game-driver.sh"
# Scripts call xdotool through these functions only. Needs xdotool, xprop and xwininfo
# (x11-utils) and ImageMagick (import, convert).
#
# The captions live here and in the game's source only:
#   GAME_CAPTION       the main loop's window caption (app/GameApp.h title())
#   GAME_CAPTIONS_ANY  a pattern for the window from its first frame (the splash says "Loading")
#   GAME_BOX_CAPTIONS  the caption of every message the game's source can show in a box
#                      (scripts/check-box-captions.sh compares them, in the test suite)
# State: GAME_PID (the started process), GAME_OUTPUT (its standard output and error).
# Settings: the game keeps the player's settings under $XDG_CONFIG_HOME. A game started here
# keeps them in GAME_CONFIG_HOME, a new temporary folder unless the script names one, so that no
# script reads or writes the developer's own; GAME_CONFIG_HOME=keep leaves the environment's (a
# player under a fresh home). Under Wine the prefix's own application-data folder serves.

GAME_CAPTION='Brimlok - Doded Tumblor'
GAME_CAPTIONS_ANY='^(Loading|Brimlok)'
GAME_BOX_CAPTIONS=('Sound Disabled' 'Music Load Error' 'Music Play Error' 'Warning!' 'Error!'
  'Sample Load Error' 'Loading Error' 'XML Parser Error' 'Disk Loading Error' 'Physics Error')
GAME_PID=""
GAME_OUTPUT=""
GAME_CONFIG_HOME="${GAME_CONFIG_HOME:-}"

# game_start DIR OUTPUT COMMAND [ARGS...]: starts COMMAND in DIR in the background, its output
# into OUTPUT.
game_start() {
  local dir="$1"
  GAME_OUTPUT="$2"
  shift 2
  [ -n "$GAME_CONFIG_HOME" ] || GAME_CONFIG_HOME=$(mktemp -d "${TMPDIR:-/tmp}/tumblor-config.XXXXXX")
  if [ "$GAME_CONFIG_HOME" = keep ]; then
    (cd "$dir" && exec "$@" >"$GAME_OUTPUT" 2>&1) &
  else
    (cd "$dir" && XDG_CONFIG_HOME="$GAME_CONFIG_HOME" exec "$@" >"$GAME_OUTPUT" 2>&1) &
  fi
  GAME_PID=$!
}

game_alive() { [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; }

# game_wait_exit SECONDS: returns the game's exit code, or 124 after killing a game still running.
game_wait_exit() {
  local i rc
  [ -n "$GAME_PID" ] || return 127
  for ((i = 0; i < $1 * 10; i++)); do
    if ! game_alive; then
      wait "$GAME_PID" 2>/dev/null
      rc=$?
      GAME_PID=""
      return $rc
    fi
    sleep 0.1
  done
  game_stop
  return 124
}

# game_stop: kills the game if it still runs (and Wine's server, when one is named).
game_stop() {
  if [ -n "$GAME_PID" ]; then
    kill "$GAME_PID" 2>/dev/null
    wait "$GAME_PID" 2>/dev/null
    GAME_PID=""
  fi
  [ -n "${GAME_WINESERVER:-}" ] && "$GAME_WINESERVER" -k 2>/dev/null
  return 0
}

# Microseconds since the epoch, for deadlines finer than a second.
_game_now_us() { echo "${EPOCHREALTIME//[!0-9]/}"; }

# game_find_window REGEX SECONDS [INTERVAL]: prints the first visible window whose caption
# matches, looking every INTERVAL seconds (default 0.1); gives up early once a game started here
# has ended.
game_find_window() {
  local id end=$(($(_game_now_us) + $2 * 1000000))
  while :; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    [ -z "$GAME_PID" ] || game_alive || return 1
    [ "$(_game_now_us)" -lt "$end" ] || return 1
    sleep "${3:-0.1}"
  done
}

game_caption() { xdotool getwindowname "$1" 2>/dev/null; }

# game_wait_caption WINDOW REGEX SECONDS [KEY]: waits for the window's caption to match, told of
# each change by the X server rather than polling; prints the moment it matched (nanoseconds
# since the epoch). With KEY, types it into the window every 50 ms meanwhile (Space ends the
# splash the moment it shows).
game_wait_caption() {
  local line caption matched="" keys_pid="" spy_pid end=$((SECONDS + $3))
  coproc GAME_SPY { exec xprop -spy -id "$1" WM_NAME 2>/dev/null; }
  spy_pid=$GAME_SPY_PID
  if [ -n "${4:-}" ]; then
    xdotool windowfocus --sync "$1" >/dev/null 2>&1
    (while game_alive; do xdotool key "$4" >/dev/null 2>&1; sleep 0.05; done) >/dev/null 2>&1 &
    keys_pid=$!
  fi
  while [ "$SECONDS" -lt "$end" ] && IFS= read -r -t "$((end - SECONDS + 1))" line <&"${GAME_SPY[0]}"; do
    caption=${line#*= \"}
    if [[ "$caption" =~ $2 ]]; then matched=$(date +%s%N); break; fi
  done
  [ -n "$keys_pid" ] && { kill "$keys_pid" 2>/dev/null; wait "$keys_pid" 2>/dev/null; }
  kill "$spy_pid" 2>/dev/null
  wait "$spy_pid" 2>/dev/null
  [ -n "$matched" ] && echo "$matched"
}

# _game_windows_named CAPTION: every top-level window with exactly this caption, mapped or not
# (xdotool's search misses SDL's boxes, whose captions exist only as UTF-8 names; xwininfo lists
# them).
_game_windows_named() {
  {
    xwininfo -root -children 2>/dev/null | awk -F'"' -v n="$1" '$2 == n { split($1, a, " "); print a[1] }'
    xdotool search --name "^$(printf '%s' "$1" | sed 's/[][\.*^$+?(){}|]/\\&/g')\$" 2>/dev/null |
      awk '{ printf "0x%x\n", $1 }'
  } | awk '!seen[$1]++'
}

# game_box_named CAPTION: the first top-level window with exactly this caption, mapped or not.
game_box_named() { _game_windows_named "$1" | head -n 1; }

# _game_viewable WINDOW: whether the window exists and is mapped.
_game_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# game_wait_box CAPTION SECONDS: prints the message box with this caption once one shows.
game_wait_box() {
  local id end=$(($(_game_now_us) + $2 * 1000000))
  while :; do
    for id in $(_game_windows_named "$1"); do
      _game_viewable "$id" && { echo "$id"; return 0; }
    done
    [ -z "$GAME_PID" ] || game_alive || return 1
    [ "$(_game_now_us)" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# game_close_box BOX SECONDS: presses Return (its only button) in the box until it has gone.
game_close_box() {
  local i
  for ((i = 0; i < $2 * 2; i++)); do
    _game_viewable "$1" || return 0
    xdotool windowfocus --sync "$1" key Return >/dev/null 2>&1
    sleep 0.5
  done
  ! _game_viewable "$1"
}

# game_dismiss_boxes [SHOT_DIR]: presses Return in every message box open now, first capturing
# each into SHOT_DIR/box-CAPTION.png when a folder is given. Prints the captions dismissed.
game_dismiss_boxes() {
  local name box
  for name in "${GAME_BOX_CAPTIONS[@]}"; do
    box=$(game_box_named "$name")
    [ -n "$box" ] || continue
    [ -n "${1:-}" ] && import -window "$box" "$1/box-$(echo "$name" | tr -dc 'A-Za-z').png" 2>/dev/null
    xdotool windowfocus "$box" key Return 2>/dev/null
    echo "$name"
    sleep 0.5
  done
}

# game_wait_window SECONDS [SHOT_DIR]: prints the game's window once it shows (splash or main
# loop), dismissing message boxes on the way.
game_wait_window() {
  local i id
  for ((i = 0; i < $1 * 10; i++)); do
    id=$(xdotool search --onlyvisible --name "$GAME_CAPTIONS_ANY" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    game_dismiss_boxes "${2:-}" >/dev/null
    game_alive || return 1
    sleep 0.1
  done
  return 1
}

# game_wait_main_loop WINDOW SECONDS [SHOT_DIR]: waits until the window carries the main loop's
# caption, dismissing message boxes on the way.
game_wait_main_loop() {
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    game_caption "$1" | grep -q "^$GAME_CAPTION" && return 0
    game_dismiss_boxes "${3:-}" >/dev/null
    game_alive || return 1
    sleep 0.1
  done
  return 1
}

# game_window_size WINDOW: prints "WIDTH HEIGHT".
game_window_size() {
  xdotool getwindowgeometry "$1" 2>/dev/null | awk '/Geometry/ { split($2, a, "x"); print a[1], a[2] }'
}

# game_screen_size: prints the screen's "WIDTH HEIGHT".
game_screen_size() { xdotool getdisplaygeometry 2>/dev/null; }

# game_capture WINDOW FILE
game_capture() { import -window "$1" "$2" 2>/dev/null; }

# game_fills_frame FILE: whether a captured frame is the sauna rather than the intro or the
# splash: the sauna fills the frame, so at least three of four points at its edges are not black,
# while the intro's logos sit on black.
game_fills_frame() {
  local w h
  read -r w h < <(identify -format '%w %h\n' "$1" 2>/dev/null) || return 1
  convert "$1" -format "$(for p in "4 4" "$((w - 5)) 4" "4 $((h / 2))" "$((w - 5)) $((h / 2))"; do
    read -r x y <<<"$p"
    printf '%%[fx:int(255*(p{%d,%d}.r+p{%d,%d}.g+p{%d,%d}.b))] ' "$x" "$y" "$x" "$y" "$x" "$y"
  done)" info: 2>/dev/null | awk '{ for (i = 1; i <= NF; ++i) lit += $i > 0 } END { exit !(lit >= 3) }'
}

# game_pointer_aside WINDOW: the pointer to the window's top left corner, off the figure (over a
# part, the game shows a marker and a small logo).
game_pointer_aside() { xdotool mousemove --window "$1" 2 2 >/dev/null 2>&1; }

# game_skip_intro WINDOW: a press that skips the intro (any press does), on the bare wall at the
# top right: one that lands in the sauna instead does nothing there (the corner buttons are at
# the top left, the launch button at the bottom right).
game_skip_intro() { game_point "$1" 1200 60 && xdotool click 1 >/dev/null 2>&1; }

# game_wait_sauna WINDOW SECONDS SHOT [--no-skip]: once the main loop runs, waits until the
# play state's sauna shows (game_fills_frame), capturing the window into SHOT at each look; the
# last look stays there. Until then game_skip_intro presses; --no-skip lets the intro play out.
game_wait_sauna() {
  local end=$(($(_game_now_us) + $2 * 1000000))
  while :; do
    game_capture "$1" "$3" && game_fills_frame "$3" && return 0
    [ -z "$GAME_PID" ] || game_alive || return 1
    [ "$(_game_now_us)" -lt "$end" ] || return 1
    [ "${4:-}" = --no-skip ] || game_skip_intro "$1"
    sleep 0.5
  done
}

# game_point WINDOW X Y: moves the pointer to pixel X,Y of a 1280 x 720 window, scaled to this one.
game_point() {
  local w h
  read -r w h < <(game_window_size "$1")
  [ -n "$w" ] && [ -n "$h" ] || return 1
  xdotool mousemove --window "$1" $(($2 * w / 1280)) $(($3 * h / 720)) >/dev/null 2>&1
}

# game_press WINDOW X Y: a press and release there, as a shove (X, Y as for game_point).
game_press() {
  game_point "$1" "$2" "$3"
  sleep 0.3
  xdotool mousedown 1 >/dev/null 2>&1
  sleep 0.1
  xdotool mouseup 1 >/dev/null 2>&1
}

# game_key WINDOW KEY...: focuses the window and types the keys.
game_key() {
  local win="$1"
  shift
  xdotool windowfocus --sync "$win" key "$@" >/dev/null 2>&1
}

# game_quit WINDOW [SECONDS]: Q, then the exit code as game_wait_exit gives it.
game_quit() {
  game_key "$1" q
  game_wait_exit "${2:-10}"
}

# game_wait_throw N SECONDS: prints the score of the Nth "Throw over" line of the game's output.
game_wait_throw() {
  local i score=""
  for ((i = 0; i < $2 * 10; i++)); do
    score=$(sed -n 's/^Throw over: score \([0-9]*\).*/\1/p' "$GAME_OUTPUT" | sed -n "$1p")
    [ -n "$score" ] && { echo "$score"; return 0; }
    sleep 0.1
  done
  return 1
}

# game_head_aim GAME_DIR: prints "X Y SCORE", the best of a few presses around the head of the
# standing figure in a 1280 x 720 window, as the throw simulator scores them; nothing when the
# simulator gives no aim.
game_head_aim() (
  cd "$1" || exit 1
  hx="" best=-1 ax="" ay=""
  read -r hx hy < <(./tumblor-throwsim --part Head --screen 2>/dev/null |
    awk '/on screen/ { print $7, $8; exit }')
  [ -n "$hx" ] || exit 1
  for dy in -20 -10 0 10; do
    for dx in -10 0 10; do
      s=$(./tumblor-throwsim --click $((hx + dx)) $((hy + dy)) 2>/dev/null |
        awk '/^throw 1:/ { for (i = 1; i < NF; ++i) if ($i == "score") { print $(i + 1) + 0; exit } }')
      if [ -n "$s" ] && [ "$s" -gt "$best" ]; then best=$s ax=$((hx + dx)) ay=$((hy + dy)); fi
    done
  done
  [ -n "$ax" ] && echo "$ax $ay $best"
)
