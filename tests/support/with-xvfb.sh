#!/usr/bin/env bash
# Runs a command inside its own Xvfb server and always tears the server down.
# Xvfb picks a free display number itself (-displayfd), so parallel runs never share a server;
# the command starts once the server answers. Usage: with-xvfb.sh COMMAND [ARGS...]
# The screen size can be set with XVFB_SCREEN (default 1280x1024x24).
set -u
# Listing a GoogleTest program's tests (CTest's discovery) needs no display.
case " $* " in *" --gtest_list_tests "*) exec "$@" ;; esac
screen="${XVFB_SCREEN:-1280x1024x24}"
xvfb_pid=""
fdfile=$(mktemp)
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -f "$fdfile"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

for try in 1 2 3; do
  : > "$fdfile"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp +extension GLX 3>"$fdfile" >/dev/null 2>&1 &
  xvfb_pid=$!
  num=""
  for _ in $(seq 1 200); do
    num=$(tr -dc '0-9' < "$fdfile")
    [ -n "$num" ] && DISPLAY=":$num" xdotool getdisplaygeometry >/dev/null 2>&1 && break
    num=""
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -n "$num" ]; then
    export DISPLAY=":$num"
    "$@"
    exit $?
  fi
  kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; xvfb_pid=""
  sleep 0.2
done
echo "with-xvfb: Xvfb did not start" >&2
exit 1
