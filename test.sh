#!/usr/bin/env bash
# Installs what is missing, builds, generates the data and runs the whole test suite (CTest),
# including the tests that need a display: each starts and stops its own Xvfb.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/setup.sh"
cd "$root"
ctest --test-dir build --output-on-failure -j "$(nproc)"
