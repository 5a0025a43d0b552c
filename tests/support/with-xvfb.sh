#!/usr/bin/env bash
# Runs a command inside its own Xvfb server: picks a free display number, waits until the server
# answers, and always tears it down. Usage: with-xvfb.sh COMMAND [ARGS...]
# The screen size can be set with XVFB_SCREEN (default 1280x1024x24).
set -u
screen="${XVFB_SCREEN:-1280x1024x24}"
pick_display() {
  local n
  for n in $(seq 90 250); do
    if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then
      echo "$n"; return 0
    fi
  done
  return 1
}
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
}
trap cleanup EXIT INT TERM

for try in 1 2 3 4 5; do
  num=$(pick_display) || { echo "with-xvfb: no free display" >&2; exit 1; }
  Xvfb ":$num" -screen 0 "$screen" -nolisten tcp +extension GLX >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    if DISPLAY=":$num" xdotool getdisplaygeometry >/dev/null 2>&1; then
      break
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  if DISPLAY=":$num" xdotool getdisplaygeometry >/dev/null 2>&1; then
    export DISPLAY=":$num"
    "$@"
    exit $?
  fi
  cleanup; xvfb_pid=""
  sleep 0.2
done
echo "with-xvfb: Xvfb did not start" >&2
exit 1
