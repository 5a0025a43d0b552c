#!/usr/bin/env bash
# A second compiler's build of the throw simulator replays the golden throws to the committed
# scores and pose hashes: a throw's result must not depend on the compiler. Builds
# tumblor-throwsim with clang (Release) into build-clang/ and plays the replays on the data of the
# suite's build (build/game, made by ./test.sh or scripts/setup.sh).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
[ -f build/game/data/cursor.dat ] || scripts/setup.sh
source scripts/lib/ccache.sh
CC=clang CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTUMBLOR_BUILD_TESTS=OFF -DTUMBLOR_BUILD_BENCHMARKS=OFF "${ccache_cmake[@]}" >/dev/null
cmake --build build-clang -j "$(nproc)" --target tumblor-throwsim
scripts/check-golden-replays.sh build/game build-clang/game/tumblor-throwsim
