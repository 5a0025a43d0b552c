#!/usr/bin/env bash
# Shared set-up of run.sh and test.sh: installs the Debian packages listed in packages.txt that
# are missing (apt-get, as root or through sudo), then configures and builds into build/.
# The build also generates the game's data folder (build/game/data).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

scripts/install-packages.sh packages.txt
source scripts/lib/ccache.sh

generator=()
command -v ninja >/dev/null && [ ! -f build/CMakeCache.txt -o -f build/build.ninja ] && generator=(-G Ninja)
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${ccache_cmake[@]}"
cmake --build build -j "$(nproc)"
