#!/usr/bin/env bash
# Builds the game's Windows dependencies from Debian's own source packages with MinGW-w64 into a
# prefix cached outside the clone, and prints where it is.
#
#   scripts/windows/deps.sh                 build what is missing, then print the prefix
#   scripts/windows/deps.sh --print-prefix  the same, but stdout carries only the prefix path
#   scripts/windows/deps.sh --refresh       ask Debian again for the newest source versions
#
# Cache: ${TUMBLOR_WIN_CACHE:-$HOME/.cache/tumblor-windows} holds the private apt lists, the
# downloaded sources (src/), the resolved versions (versions.txt) and prefix-<key>, where the key
# hashes those versions and RECIPE_REV below. A finished prefix is reused at once; an interrupted
# run resumes at the first dependency without a stamp (prefix/.stamps/NAME).
#
# The prefix (64-bit Windows, built with cmake/toolchains/mingw-w64-x86_64.cmake):
#   include/                 headers; Irrlicht's under include/irrlicht, SDL's under include/SDL2
#   lib/*.a                  static libraries, except SDL2: libSDL2.dll.a (import) + libSDL2main.a
#   lib/pkgconfig/*.pc       ode, expat, tinyxml, sdl2, ogg, vorbis, vorbisenc, vorbisfile,
#                            libopenmpt, libpng/libpng16, libjpeg, zlib, irrlicht. All but sdl2.pc
#                            carry their private needs in Requires/Libs (everything is static).
#                            sdl2.pc is SDL's own: it adds -lSDL2main, -mwindows and -Dmain=SDL_main.
#   lib/cmake/irrlicht-windows.cmake  imported target Irrlicht::Irrlicht (static) with its
#                            defines and libraries; irrlicht.pc says the same:
#                            -D_IRR_STATIC_LIB_ -DIRR_COMPILE_WITH_DX9_DEV_PACK
#                            -DNO_IRR_COMPILE_WITH_DIRECTINPUT_JOYSTICK_ -DNO_IRR_COMPILE_WITH_BZIP2_,
#                            -lIrrlicht -lpng16 -ljpeg -lz -ld3dx9 -lopengl32 -lgdi32 -lwinmm
#   bin/                     every DLL the game ships: SDL2.dll (its libgcc is linked in)
#   STATUS                   one line per finished dependency: name and Debian source version
# Irrlicht drivers: Win32 device, OpenGL, Direct3D 9, software and Burning's; no Direct3D 8
# (MinGW has d3d8.h but not the d3dx8core.h/d3dx8tex.h that driver includes). Irrlicht's
# IrrlichtDevice.h answers isDriverSupported() inline from the driver defines, so every user must
# compile with the defines above. No bzip2 inside zip archives (deflate only).
# Expat is static: XML_STATIC is in expat.pc's Cflags. ODE is double precision (ode/precision.h
# defines dDOUBLE). TinyXML is built with TIXML_USE_STL (in tinyxml.pc's Cflags).
# Link the game with -static-libgcc -static-libstdc++ and winpthread statically
# (-Wl,-Bstatic,--whole-archive -lwinpthread -Wl,--no-whole-archive,-Bdynamic): then SDL2.dll is
# its only DLL outside Windows itself. scripts/windows/probe/ shows such a link, run under Wine.
set -euo pipefail

RECIPE_REV=1
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
toolchain="$root/cmake/toolchains/mingw-w64-x86_64.cmake"
cache="${TUMBLOR_WIN_CACHE:-$HOME/.cache/tumblor-windows}"
jobs=2

print_only=0
refresh=0
for arg in "$@"; do
  case "$arg" in
    --print-prefix) print_only=1 ;;
    --refresh) refresh=1 ;;
    *) echo "usage: $0 [--print-prefix] [--refresh]" >&2; exit 2 ;;
  esac
done

say() { echo "windeps: $*" >&2; }
die() { say "error: $*"; exit 1; }

# Debian source packages, in build order after zlib (which comes prebuilt from libz-mingw-w64-dev).
sources=(expat tinyxml ode libogg libvorbis libsdl2 libopenmpt libpng1.6 libjpeg-turbo irrlicht)

key_of() { { cat "$cache/versions.txt"; echo "recipe $RECIPE_REV"; } | sha256sum | cut -c1-12; }

# Fast path: resolved versions and a finished prefix mean there is nothing to do.
if [ "$refresh" -eq 0 ] && [ -f "$cache/versions.txt" ]; then
  prefix="$cache/prefix-$(key_of)"
  if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
  fi
fi

# --- Debian packages the cross build needs ---------------------------------------------------
"$here/../install-packages.sh" "$here/packages.txt"

# --- Private apt configuration: deb-src for this machine's suite, lists kept in the cache --------
aptdir="$cache/apt"
apt_opts=(-o "Dir::Etc::SourceList=$aptdir/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$aptdir/lists" -o "Dir::Cache=$aptdir/cache" -o APT::Sandbox::User=root)

write_sources_list() {
  local suite mirror security keyring
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  mirror="${TUMBLOR_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
  security="${TUMBLOR_DEBIAN_SECURITY:-http://deb.debian.org/debian-security}"
  keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  mkdir -p "$aptdir/lists/partial" "$aptdir/cache/archives/partial"
  cat > "$aptdir/sources.list" <<EOF
deb-src [signed-by=$keyring] $mirror $suite main
deb-src [signed-by=$keyring] $mirror $suite-updates main
deb-src [signed-by=$keyring] $security $suite-security main
EOF
}

# Downloads the newest source version that the archive really serves (the lists can name a
# security update whose files the pool does not serve) and records "name version" lines.
resolve_sources() {
  write_sources_list
  say "reading Debian's source lists"
  apt-get "${apt_opts[@]}" -qq update >&2 || die "apt-get update (private source lists) failed"
  local out="$cache/versions.txt.new" name ver got
  : > "$out"
  for name in "${sources[@]}"; do
    got=""
    for ver in $(apt-cache "${apt_opts[@]}" showsrc "$name" | sed -n 's/^Version: //p' | sort -u -V -r); do
      if fetch_source "$name" "$ver"; then got="$ver"; break; fi
      say "$name $ver is listed but could not be downloaded; trying an older version"
    done
    [ -n "$got" ] || die "no downloadable Debian source for $name"
    echo "$name $got" >> "$out"
  done
  mv "$out" "$cache/versions.txt"
}

# fetch_source NAME VERSION: the .dsc and its files in src/NAME/ (nothing if already there).
fetch_source() {
  local dir="$cache/src/$1" dsc
  dsc="$dir/${1}_$(echo "$2" | sed 's/^[0-9]*://').dsc"
  [ -f "$dsc.ok" ] && return 0
  [ -f "$aptdir/sources.list" ] || write_sources_list
  mkdir -p "$dir"
  (cd "$dir" && apt-get "${apt_opts[@]}" -qq source --download-only "$1=$2" >/dev/null 2>&1) || return 1
  touch "$dsc.ok"
}

# unpacked NAME: prints the unpacked source tree of NAME (Debian's patches applied).
unpacked() {
  local name="$1" ver dir dsc tree
  ver=$(sed -n "s/^$name //p" "$cache/versions.txt")
  dir="$cache/src/$name"
  dsc="$dir/${name}_$(echo "$ver" | sed 's/^[0-9]*://').dsc"
  tree="$dir/tree-${ver#*:}"
  if [ ! -f "$tree.ok" ]; then
    if ! fetch_source "$name" "$ver"; then
      apt-get "${apt_opts[@]}" -qq update >&2 || true
      fetch_source "$name" "$ver" || die "cannot download $name $ver (try --refresh)"
    fi
    rm -rf "$tree"
    dpkg-source --no-check -x "$dsc" "$tree" >/dev/null 2>&1 || die "dpkg-source failed for $dsc"
    touch "$tree.ok"
  fi
  echo "$tree"
}

mkdir -p "$cache"
if [ "$refresh" -eq 1 ] || [ ! -f "$cache/versions.txt" ]; then
  resolve_sources
fi
key=$(key_of)
prefix="$cache/prefix-$key"
if [ -f "$prefix/.complete" ]; then
  [ "$print_only" -eq 1 ] && echo "$prefix" || { say "up to date"; echo "$prefix"; }
  exit 0
fi
builddir="$cache/build-$key"
logdir="$cache/logs"
mkdir -p "$prefix/.stamps" "$prefix/bin" "$prefix/lib/pkgconfig" "$prefix/include" "$builddir" "$logdir"
say "prefix $prefix"

# Compiled through ccache as every script build is (scripts/lib/ccache.sh); TUMBLOR_WIN_CCACHE=0
# builds without it, as a new machine would.
launcher=()
if [ "${TUMBLOR_WIN_CCACHE:-1}" != 0 ]; then
  source "$root/scripts/lib/ccache.sh"
  launcher=("${ccache_cmake[@]}")
fi
host=x86_64-w64-mingw32

# cmake_dep NAME SOURCE_DIR [cmake args...]: configure, build and install one CMake project.
cmake_dep() {
  local name="$1" src="$2"; shift 2
  local b="$builddir/$name"
  rm -rf "$b"
  cmake -S "$src" -B "$b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DTUMBLOR_WIN_PREFIX="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_SHARED_LIBS=OFF "${launcher[@]}" "$@"
  cmake --build "$b" -j "$jobs"
  cmake --install "$b"
}

# step NAME FUNCTION: runs FUNCTION once per prefix, logging to logs/NAME.log.
step() {
  local name="$1" fn="$2" t0 log="$logdir/$1.log"
  [ -f "$prefix/.stamps/$name" ] && return 0
  t0=$(date +%s)
  say "building $name"
  local rc=0
  set +e
  ( set -e; "$fn" ) > "$log" 2>&1
  rc=$?
  set -e
  if [ "$rc" -ne 0 ]; then
    tail -n 40 "$log" >&2
    die "$name failed (full log: $log)"
  fi
  local ver
  ver=$(sed -n "s/^$name //p" "$cache/versions.txt")
  echo "$name ${ver:-$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)}" >> "$prefix/STATUS"
  touch "$prefix/.stamps/$name"
  say "$name done in $(( $(date +%s) - t0 )) s"
}

# --- Recipes ------------------------------------------------------------------------------------
mingw=/usr/$host

# zlib: Debian's libz-mingw-w64-dev, copied in as a static library only so nothing picks the DLL.
build_zlib() {
  cp "$mingw/include/zlib.h" "$mingw/include/zconf.h" "$prefix/include/"
  cp "$mingw/lib/libz.a" "$prefix/lib/"
  sed "s|^prefix=.*|prefix=$prefix|" "$mingw/lib/pkgconfig/zlib.pc" > "$prefix/lib/pkgconfig/zlib.pc"
}

# Debian's security fixes test "#if XML_DTD == 1" (its autotools build defines 1); CMake's
# config header would define XML_DTD empty, so DTD support comes from the command line instead.
build_expat() {
  local src
  src=$(unpacked expat)
  cmake_dep expat "$src/expat" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF \
    -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF \
    -DEXPAT_BUILD_FUZZERS=OFF -DEXPAT_BUILD_PKGCONFIG=ON -DEXPAT_DTD=OFF -DCMAKE_C_FLAGS=-DXML_DTD=1
  # A static expat on Windows wants XML_STATIC in its users.
  sed -i 's|^Cflags: .*|& -DXML_STATIC|' "$prefix/lib/pkgconfig/expat.pc"
}

build_tinyxml() {
  local src b="$builddir/tinyxml-src"
  src=$(unpacked tinyxml)
  rm -rf "$b" && mkdir -p "$b"
  cp -a "$src/." "$b"
  cp "$here/tinyxml/CMakeLists.txt" "$b/"
  cmake_dep tinyxml "$b"
}

# ODE like Debian's package: double precision, libccd colliders (here its bundled libccd).
build_ode() {
  local src shim="$builddir/ode-shim"
  src=$(unpacked ode)
  # Its Windows thread pool includes <Windows.h>; MinGW's header is windows.h (case matters here).
  mkdir -p "$shim" && echo '#include <windows.h>' > "$shim/Windows.h"
  cmake_dep ode "$src" -DCMAKE_CXX_FLAGS="-I$shim" -DODE_DOUBLE_PRECISION=ON -DODE_WITH_DEMOS=OFF \
    -DODE_WITH_TESTS=OFF -DODE_WITH_LIBCCD=ON -DODE_WITH_LIBCCD_SYSTEM=OFF
  # The Windows static library is named libode_doubles.a; ode.pc says -lode. Its -lstdc++ would
  # pull in libstdc++'s DLL beside the static one that -static-libstdc++ links.
  sed -i 's|-lode$|-lode_doubles|; /^Libs.private:/d' "$prefix/lib/pkgconfig/ode.pc"
  rm -f "$prefix/bin/ode-config"  # bin/ holds only what the game ships
}

build_ogg() {
  local src
  src=$(unpacked libogg)
  cmake_dep libogg "$src" -DINSTALL_DOCS=OFF
}

build_vorbis() {
  local src
  src=$(unpacked libvorbis)
  cmake_dep libvorbis "$src"
}

# SDL2 as SDL2.dll: audio (WASAPI, DirectSound, winmm) and the video subsystem its Windows
# message box lives in; no joystick, haptic, sensor, renderer or GL loaders.
build_sdl2() {
  local src
  src=$(unpacked libsdl2)
  cmake_dep libsdl2 "$src" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF \
    -DSDL_TESTS=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF \
    -DSDL_RENDER=OFF -DSDL_RENDER_D3D=OFF -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF -DSDL_VULKAN=OFF \
    -DSDL_XINPUT=OFF -DSDL_DIRECTX=ON -DSDL_WASAPI=ON -DSDL_CCACHE=OFF
  rm -f "$prefix/bin/sdl2-config"
}

# libopenmpt: the library only, with ogg/vorbis; no players, examples, tests or other codecs.
build_openmpt() {
  local src b="$builddir/libopenmpt"
  src=$(unpacked libopenmpt)
  rm -rf "$b" && mkdir -p "$b"
  cd "$b"
  local cc=$host-gcc-posix cxx=$host-g++-posix
  if [ ${#launcher[@]} -gt 0 ]; then cc="ccache $cc"; cxx="ccache $cxx"; fi
  PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH="" \
  "$src/configure" --host=$host --prefix="$prefix" --libdir="$prefix/lib" \
    CC="$cc" CXX="$cxx" CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib" \
    --enable-static --disable-shared --disable-openmpt123 --disable-examples --disable-tests \
    --disable-doxygen-doc --without-zlib --without-mpg123 --with-ogg --with-vorbis \
    --with-vorbisfile --without-pulseaudio --without-portaudio --without-portaudiocpp \
    --without-sdl2 --without-sndfile --without-flac
  make -j "$jobs"
  make install
}

build_png() {
  local src
  src=$(unpacked libpng1.6)
  cmake_dep libpng1.6 "$src" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
    -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF -DZLIB_ROOT="$prefix"
  rm -f "$prefix"/bin/libpng*-config
}

build_jpeg() {
  local src
  src=$(unpacked libjpeg-turbo)
  # Its own GNUInstallDirs takes a relative libdir relative to the working directory.
  cmake_dep libjpeg-turbo "$src" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF -DWITH_JAVA=OFF -DCMAKE_INSTALL_LIBDIR="$prefix/lib"
  rm -f "$prefix"/bin/{cjpeg,djpeg,jpegtran,rdjpgcom,wrjpgcom}.exe
}

# Irrlicht: its Makefile's Windows target turns Direct3D 9 off and wants the bundled image
# libraries Debian removed, so our own CMakeLists builds the static library (see there).
build_irrlicht() {
  local src
  src=$(unpacked irrlicht)
  # -O2 like Debian's build of it (and quicker to compile than CMake's -O3).
  cmake_dep irrlicht "$here/irrlicht" -DIRRLICHT_SOURCE_DIR="$src" \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG"
}


step zlib build_zlib
step expat build_expat
step tinyxml build_tinyxml
step ode build_ode
step libogg build_ogg
step libvorbis build_vorbis
step libsdl2 build_sdl2
step libopenmpt build_openmpt
step libpng1.6 build_png
step libjpeg-turbo build_jpeg
step irrlicht build_irrlicht

# Every library here but SDL2 is static, so what its .pc keeps private is needed by every
# link: fold Requires.private into Requires and Libs.private into Libs (sdl2.pc describes the
# import library and stays as it is). Running it twice changes nothing.
flatten_pc() {
  local pc
  for pc in "$prefix"/lib/pkgconfig/*.pc; do
    [ "$(basename "$pc")" = sdl2.pc ] && continue
    awk '
      /^Requires\.private:/ { sub(/^Requires\.private:[ \t]*/, ""); req = req " " $0; next }
      /^Libs\.private:/ { sub(/^Libs\.private:[ \t]*/, ""); libs = libs " " $0; next }
      { line[++n] = $0 }
      END {
        hasreq = 0
        for (i = 1; i <= n; i++) if (line[i] ~ /^Requires:/) hasreq = 1
        for (i = 1; i <= n; i++) {
          if (line[i] ~ /^Requires:/) line[i] = line[i] req
          if (line[i] ~ /^Libs:/) line[i] = line[i] libs
          print line[i]
          if (!hasreq && req != "" && line[i] ~ /^Version:/) print "Requires:" req
        }
      }' "$pc" > "$pc.new"
    mv "$pc.new" "$pc"
  done
  rm -f "$prefix"/lib/*.la
}
flatten_pc

rm -rf "$builddir"
touch "$prefix/.complete"
[ "$print_only" -eq 1 ] || say "all dependencies built"
echo "$prefix"
