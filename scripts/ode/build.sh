#!/usr/bin/env bash
# Builds ODE from Debian's own source package into a prefix cached outside the clone, the same
# way for Linux and for Windows (MinGW-w64), and prints the prefix:
#   scripts/ode/build.sh linux|windows
# Both builds take the same source version, the same options (double precision, ODE's bundled
# libccd, its own error checks kept, as in Debian's package; no triangle meshes, which the game
# never collides) and the same floating-point rules:
# -O2, SSE2 (x86-64's baseline), no contraction into fused multiply-adds, and sin, cos, atan2,
# asin and acos from common/DetMath.h (forced in by detmath-override.h). So a throw steps to the
# same bits on both. After the build, the library is checked: it must not call the C library's
# transcendental functions, and it must hold no fused multiply-add instruction.
# Cache: ${TUMBLOR_ODE_CACHE:-$HOME/.cache/tumblor-ode}: Debian's source (src/), its version
# (version.txt, resolved once), and prefix-TARGET-KEY, KEY hashing that version, this script and
# the two headers. A finished prefix is reused at once. The library is lib/libode*.a; the
# headers include/ode/ and include/tumblor-detmath/.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cache="${TUMBLOR_ODE_CACHE:-$HOME/.cache/tumblor-ode}"
target="${1:-}"
say() { echo "ode: $*" >&2; }
die() { say "error: $*"; exit 1; }

case "$target" in
  linux) tools=(cmake ninja nm objdump gcc g++) ;;
  windows) tools=(cmake ninja x86_64-w64-mingw32-nm x86_64-w64-mingw32-objdump x86_64-w64-mingw32-g++-posix) ;;
  *) echo "usage: $0 linux|windows" >&2; exit 2 ;;
esac

headers=("$root/common/DetMath.h" "$here/detmath-override.h")
mkdir -p "$cache"
if [ ! -s "$cache/version.txt" ]; then
  source "$root/scripts/lib/debian-source.sh"
  debsrc_init "$cache"
  say "finding Debian's ode source"
  debsrc_newest ode > "$cache/version.txt.new"
  mv "$cache/version.txt.new" "$cache/version.txt"
fi
version=$(cat "$cache/version.txt")
key=$({ echo "ode $version $target"; cat "$0" "${headers[@]}"; } | sha256sum | cut -c1-12)
prefix="$cache/prefix-$target-$key"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi
for t in "${tools[@]}"; do command -v "$t" >/dev/null || die "$t is missing (install the packages in packages.txt)"; done
# Two builds configuring at once (worktrees, the Linux and Windows stages) take turns; the second
# finds the first one's prefix finished.
exec 9>"$cache/lock-$target"
flock 9
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

source "$root/scripts/lib/debian-source.sh"
debsrc_init "$cache"
src=$(debsrc_unpacked ode "$version")
build="$cache/build-$target-$key"
log="$cache/build-$target.log"
rm -rf "$build" "$prefix"
mkdir -p "$prefix/include/tumblor-detmath" "$build"
cp "${headers[@]}" "$prefix/include/tumblor-detmath/"
say "building ode $version for $target (log: $log)"
t0=$(date +%s)

flags="-ffp-contract=off -fno-fast-math -include $prefix/include/tumblor-detmath/detmath-override.h"
args=()
if [ "$target" = windows ]; then
  # Its Windows thread pool includes <Windows.h>; MinGW's header is windows.h.
  mkdir -p "$build/shim" && echo '#include <windows.h>' > "$build/shim/Windows.h"
  flags="$flags -I$build/shim"
  args+=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake")
fi
source "$root/scripts/lib/ccache.sh"
args+=("${ccache_cmake[@]}")
# ODE's own CMake build drops its error checks (dNODEBUG) in every configuration but Debug; the
# Debug configuration with -O2 keeps them, as Debian's build does, and optimises as it does.
{
  cmake -S "$src" -B "$build/obj" -G Ninja "${args[@]}" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_FLAGS_DEBUG=-O2 -DCMAKE_CXX_FLAGS_DEBUG=-O2 \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_SHARED_LIBS=OFF \
    -DODE_DOUBLE_PRECISION=ON -DODE_WITH_DEMOS=OFF -DODE_WITH_TESTS=OFF \
    -DODE_WITH_LIBCCD=ON -DODE_WITH_LIBCCD_SYSTEM=OFF -DODE_WITH_OPCODE=OFF
  cmake --build "$build/obj" -j "$(nproc)"
  cmake --install "$build/obj"
} > "$log" 2>&1 || { tail -n 30 "$log" >&2; die "the build failed (full log: $log)"; }

lib=$(ls "$prefix"/lib/libode*.a 2>/dev/null | head -n 1)
[ -n "$lib" ] || die "no static library in $prefix/lib"
# The pins: no call into the C library's transcendental functions, no fused multiply-add.
nm_tool=nm objdump_tool=objdump
[ "$target" = windows ] && nm_tool=x86_64-w64-mingw32-nm objdump_tool=x86_64-w64-mingw32-objdump
calls=$("$nm_tool" -u "$lib" 2>/dev/null | awk '{print $NF}' | sed 's/^_*//' |
  grep -E '^(sin|cos|tan|atan|atan2|asin|acos|exp|exp2|log|log2|log10|pow|sinh|cosh|tanh|sincos)[fl]?$' |
  sort -u | tr '\n' ' ' || true)
[ -z "$calls" ] || die "$lib still calls the C library's $calls"
fma=$("$objdump_tool" -d "$lib" | grep -c -E '\bvfn?m(add|sub)[0-9]+[sp][sd]\b' || true)
[ "$fma" -eq 0 ] || die "$lib holds $fma fused multiply-add instructions"

echo "ode $version $target $(basename "$lib")" > "$prefix/STATUS"
touch "$prefix/.complete"
rm -rf "$build"
say "ode ready in $(( $(date +%s) - t0 )) s: $prefix"
echo "$prefix"
