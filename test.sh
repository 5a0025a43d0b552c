#!/usr/bin/env bash
# Installs what is missing, builds, generates the data and runs the whole test suite (CTest),
# including the tests that need a display (each starts and stops its own Xvfb), then checks
# that every source is formatted.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/setup.sh"
cd "$root"
status=0
ctest --test-dir build --output-on-failure -j "$(nproc)" || status=$?
scripts/check-format.sh || status=1
exit "$status"
