#!/usr/bin/env bash
# Installs what is missing, builds, generates the data and starts the game from build/game/.
# Without a display it plays a short unattended session in a virtual one (Xvfb) and saves
# screenshots under build/screenshots/.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/setup.sh"

if [ -n "${DISPLAY:-}" ] && xdotool getdisplaygeometry >/dev/null 2>&1; then
  cd "$root/build/game"
  exec ./tumblor
fi
echo "No display found: running an unattended session in Xvfb."
XVFB_SCREEN=1280x1024x24 "$root/tests/support/with-xvfb.sh" \
  "$root/scripts/demo-session.sh" "$root/build/game" "$root/build/screenshots"
