#!/usr/bin/env bash
# Builds the game for 64-bit Windows on this Debian machine and packs it:
#   build/windows/            tumblor.exe, the DLLs it needs, config.xml, README.txt, data/ and
#                             licenses/ (the licence of everything shipped, scripts/windows/licenses.sh)
#   build/tumblor-windows.zip the same folder's contents, ready to unzip on a Windows PC
#   build/tumblor-windows.msi the same folder as an installer (scripts/windows/make-msi.sh)
#   build/windows-tools/      tumblor-throwsim.exe (with the DLLs), which plays replays for tests
# Steps: the Windows dependencies from Debian's sources (scripts/windows/deps.sh, cached outside
# the clone), the data from the Linux build in build/ (the files are the same on both platforms;
# the content tool is a Linux program), then the game with the project's own CMake and the MinGW
# toolchain into build/windows-obj/. Run it under Wine with scripts/test-windows.sh or by hand:
#   cd build/windows && wine64 tumblor.exe
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

t_start=$(date +%s)
stage() { echo "build-windows: $* ($(( $(date +%s) - t_start )) s)"; }
die() { echo "build-windows: error: $*" >&2; exit 1; }

# The cross compilers, Wine and what the dependency build needs (deps.sh installs the same list;
# asking first keeps this script's own needs, objdump and strip, in one place).
scripts/install-packages.sh scripts/windows/packages.txt

stage "dependencies"
prefix="$(scripts/windows/deps.sh --print-prefix)"
[ -d "$prefix/lib" ] || die "no dependency prefix ($prefix)"
stage "dependencies ready in $prefix"

# The data: the Linux build's content target regenerates build/game/data when the content tool
# changed and does nothing otherwise; without a Linux build, the usual set-up makes one.
if [ -f build/CMakeCache.txt ]; then
  cmake --build build -j 2 --target content
else
  ./scripts/setup.sh
fi
[ -f build/game/data/ui.zip ] || die "build/game/data was not generated"
stage "data ready"

obj=build/windows-obj
source scripts/lib/ccache.sh
cmake -S . -B "$obj" -G Ninja --no-warn-unused-cli -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
  -DTUMBLOR_WIN_PREFIX="$prefix" \
  -DTUMBLOR_BUILD_TOOLS=ON -DTUMBLOR_BUILD_TESTS=OFF -DTUMBLOR_BUILD_BENCHMARKS=OFF \
  -DTUMBLOR_DATA_DIR="$root/build/game/data" \
  "${ccache_cmake[@]}" >/dev/null
cmake --build "$obj" -j 2 --target tumblor tumblor-throwsim
stage "tumblor.exe and tumblor-throwsim.exe built"

# The game folder: the binary without its debug information, the dependency DLLs, the shipped
# configuration and the data.
out=build/windows
rm -rf "$out"
mkdir -p "$out"
x86_64-w64-mingw32-strip -o "$out/tumblor.exe" "$obj/game/tumblor.exe"
cp "$obj/game/config.xml" "$out/config.xml"
cp "$obj/game/README.txt" "$out/README.txt" # the players' notes
cp -r build/game/data "$out/data"
shopt -s nullglob
dlls=("$prefix"/bin/*.dll)
shopt -u nullglob
[ ${#dlls[@]} -gt 0 ] && cp "${dlls[@]}" "$out/"

# Every DLL the binary and the shipped DLLs import is either shipped or part of Windows.
# (d3dx9_43.dll is DirectX's, there on every Windows with the DirectX runtime and in Wine.)
system_dlls=" $(echo kernel32 user32 gdi32 advapi32 shell32 ole32 oleaut32 msvcrt ucrtbase winmm \
  opengl32 d3d9 d3d8 d3dx9_43 imm32 version setupapi cfgmgr32 ws2_32 comdlg32 shlwapi dsound \
  dinput8 dxgi bcrypt | sed 's/\([a-z0-9_]*\)/\1.dll/g') "
imports() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z'; }
unshipped=()
for f in "$out"/*.exe "$out"/*.dll; do
  for dll in $(imports "$f"); do
    case "$system_dlls" in *" $dll "*) continue ;; esac
    case "$dll" in api-ms-win-*) continue ;; esac
    ls "$out" | tr 'A-Z' 'a-z' | grep -qx "$dll" || unshipped+=("$(basename "$f") needs $dll")
  done
done
[ ${#unshipped[@]} -eq 0 ] || die "DLLs not shipped: ${unshipped[*]}"

# The throw simulator for the tests (replays played under Wine): beside the game's DLLs, not in
# the players' folder.
rm -rf build/windows-tools
mkdir -p build/windows-tools
x86_64-w64-mingw32-strip -o build/windows-tools/tumblor-throwsim.exe "$obj/game/tumblor-throwsim.exe"
[ ${#dlls[@]} -gt 0 ] && cp "${dlls[@]}" build/windows-tools/

# The licence texts of everything third-party that the folder ships, with their index.
scripts/windows/licenses.sh "$out"
scripts/windows/check-licenses.sh "$out" >/dev/null

rm -f build/tumblor-windows.zip
(cd "$out" && cmake -E tar cf ../tumblor-windows.zip --format=zip -- *)
scripts/windows/check-licenses.sh build/tumblor-windows.zip >/dev/null
stage "packed $out/ ($(du -sh "$out" | cut -f1)) and build/tumblor-windows.zip ($(du -h build/tumblor-windows.zip | cut -f1)); imports: $(imports "$out/tumblor.exe" | tr '\n' ' ')"

# The installer, beside the zip, of the same folder and the same version (CMake's).
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$obj/CMakeCache.txt")
rm -f build/tumblor-windows.msi
scripts/windows/make-msi.sh "$out" "$version" "$obj/app/tumblor.ico" build/tumblor-windows.msi
scripts/check-version.sh "$out/tumblor.exe" "$out/README.txt" build/tumblor-windows.msi >/dev/null
stage "build/tumblor-windows.msi ($(du -h build/tumblor-windows.msi | cut -f1)), version $version"
