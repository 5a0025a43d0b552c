#!/usr/bin/env bash
# Writes GAME_FOLDER/licenses/: the licence text of everything third-party the Windows game
# ships, each taken from the Debian package it was built from (debian/copyright of the source
# package, or /usr/share/doc/PACKAGE/copyright for what comes prebuilt from a Debian package), the
# project's own LICENSE, and INDEX.txt naming, for every .exe and .dll in the folder, what is
# linked into it, its Debian source version, its licence and the file holding the text.
# Fails when a shipped DLL is not known here: add it to dll_parts below.
# Usage: scripts/windows/licenses.sh GAME_FOLDER
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
game="$1"
out="$game/licenses"
die() { echo "licenses: error: $*" >&2; exit 1; }

win_cache="${TUMBLOR_WIN_CACHE:-$HOME/.cache/tumblor-windows}"
ode_cache="${TUMBLOR_ODE_CACHE:-$HOME/.cache/tumblor-ode}"
[ -f "$win_cache/versions.txt" ] || die "no $win_cache/versions.txt (run scripts/windows/deps.sh)"
[ -f "$ode_cache/version.txt" ] || die "no $ode_cache/version.txt (run scripts/ode/build.sh windows)"

# What each shipped binary holds: the game links every dependency statically (Irrlicht with
# libpng, libjpeg and zlib) and the MinGW runtime; SDL2.dll carries its libgcc. Parts are Debian
# source packages, "mingw-runtime" (GCC's libstdc++ and libgcc), "mingw-crt" (MinGW-w64's start-up
# code and winpthreads) and "zlib" (Debian's libz-mingw-w64).
exe_parts="doded-tumblor ode expat tinyxml libogg libvorbis libopenmpt libpng1.6 libjpeg-turbo irrlicht zlib mingw-runtime mingw-crt"
declare -A dll_parts=([sdl2.dll]="libsdl2 mingw-runtime mingw-crt")
data_parts="doded-tumblor fonts-dejavu-core"
# Where a copyright file does not say it in a machine-readable way (or says more than applies).
declare -A known_licence=([doded-tumblor]=Zlib
  [mingw-runtime]="GPL-3+ with the GCC Runtime Library Exception"
  [mingw-crt]="ZPL-2.1 and public domain (start-up code), Expat (winpthreads)")

source "$root/scripts/lib/debian-source.sh"
# The copyright file of the Debian package that owns FILE on this machine.
doc_copyright() {
  local pkg
  pkg=$(dpkg -S "$(readlink -f "$1")" 2>/dev/null | head -n 1 | cut -d: -f1) || true
  [ -n "$pkg" ] && [ -f "/usr/share/doc/$pkg/copyright" ] || die "no Debian copyright file for $1"
  echo "/usr/share/doc/$pkg/copyright"
}
# part_source PART: prints "VERSION<tab>COPYRIGHT-FILE<tab>DESCRIPTION".
part_source() {
  local ver tree file
  case "$1" in
  doded-tumblor)
    printf '%s\t%s\t%s\n' "$(scripts_version)" "$root/LICENSE" "Doded Tumblor (the game and its data)" ;;
  ode)
    ver=$(cat "$ode_cache/version.txt")
    debsrc_init "$ode_cache"
    tree=$(debsrc_unpacked ode "$ver")
    printf '%s\t%s\t%s\n' "$ver" "$tree/debian/copyright" "ODE (Debian source package ode)" ;;
  zlib)
    file=$(doc_copyright /usr/x86_64-w64-mingw32/lib/libz.a)
    printf '%s\t%s\t%s\n' "$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)" "$file" "zlib (Debian package libz-mingw-w64-dev)" ;;
  mingw-runtime)
    file=$(doc_copyright "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++.a)")
    printf '%s\t%s\t%s\n' "$(dpkg-query -W -f='${Version}' "$(basename "$(dirname "$file")")")" "$file" \
      "GCC's runtime: libstdc++ and libgcc (Debian package $(basename "$(dirname "$file")"))" ;;
  mingw-crt)
    file=$(doc_copyright "$(x86_64-w64-mingw32-gcc-posix -print-file-name=libwinpthread.a)")
    printf '%s\t%s\t%s\n' "$(dpkg-query -W -f='${Version}' "$(basename "$(dirname "$file")")")" "$file" \
      "MinGW-w64's start-up code and winpthreads (Debian package $(basename "$(dirname "$file")"))" ;;
  fonts-dejavu-core)
    printf '%s\t%s\t%s\n' "$(dpkg-query -W -f='${Version}' fonts-dejavu-core)" \
      /usr/share/doc/fonts-dejavu-core/copyright "DejaVu fonts, rendered into the data's lettering" ;;
  *)
    ver=$(sed -n "s/^$1 //p" "$win_cache/versions.txt")
    [ -n "$ver" ] || die "$1 is not among the Windows dependencies ($win_cache/versions.txt)"
    debsrc_init "$win_cache"
    tree=$(debsrc_unpacked "$1" "$ver")
    printf '%s\t%s\t%s\n' "$ver" "$tree/debian/copyright" "Debian source package $1" ;;
  esac
}
scripts_version() { sed -n 's/^project(Tumblor VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt"; }
# The licence of a DEP-5 copyright file: the License field of its "Files: *" paragraph, else
# every licence its paragraphs name.
licence_name() {
  head -n 1 "$1" | grep -q '^Format:' || { echo "see the file"; return; }
  awk -v RS= '/(^|\n)Files: *\*[ \t]*(\n|$)/ { if (match($0, /\nLicense: *[^\n]*/)) {
      l = substr($0, RSTART, RLENGTH); sub(/\nLicense: */, "", l); print l; exit } }' "$1" | grep . ||
    sed -n 's/^License: *\(.*[^ ]\) *$/\1/p' "$1" | awk '!seen[$0]++' | paste -sd ',' | sed 's/,/, /g' | grep . ||
    echo "see the file"
}

rm -rf "$out"
mkdir -p "$out"
declare -A done_parts=()
# Copies a part's licence text once (Windows line ends) and prints its index columns.
entry() {
  local version file what name
  IFS=$'\t' read -r version file what < <(part_source "$1")
  [ -s "$file" ] || die "no licence text for $1 ($file)"
  if [ -z "${done_parts[$1]:-}" ]; then
    sed 's/\r*$/\r/' "$file" >"$out/$1.txt"
    done_parts[$1]=1
  fi
  name=${known_licence[$1]:-$(licence_name "$file" | tr -d '\r')}
  printf '  %-20s %-26s %s\r\n      %s\r\n' "$1" "$version" "licenses/$1.txt" "$what; licence: $name"
}

{
  printf 'Doded Tumblor %s: what each shipped file holds, and where its licence is\r\n' "$(scripts_version)"
  printf '(each text is the debian/copyright of the Debian package it was built from)\r\n\r\n'
  for f in "$game"/*.exe "$game"/*.dll; do
    [ -e "$f" ] || continue
    base=$(basename "$f")
    lower=$(echo "$base" | tr 'A-Z' 'a-z')
    case "$lower" in
    *.exe) parts="$exe_parts" ;;
    *) parts="${dll_parts[$lower]:-}"
       [ -n "$parts" ] || die "$base is shipped but its licence is unknown: add it to dll_parts in $0" ;;
    esac
    printf '%s\r\n' "$base"
    for p in $parts; do entry "$p"; done
    printf '\r\n'
  done
  printf 'data\\\r\n'
  for p in $data_parts; do entry "$p"; done
} >"$out/INDEX.txt"
