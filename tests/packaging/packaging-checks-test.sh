#!/usr/bin/env bash
# The packaging checks on small fixtures: scripts/windows/check-licenses.sh must refuse a game
# folder (or zip) that ships a binary without a licence entry or names a licence text it lacks,
# and scripts/check-version.sh a built file of another version than CMake's.
# Usage: packaging-checks-test.sh SOURCE_DIR
set -uo pipefail
src="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
expect() { # expect pass|fail NAME OUTPUT-PATTERN COMMAND...
  local want="$1" name="$2" pattern="$3" out rc
  shift 3
  out=$("$@" 2>&1)
  rc=$?
  if { [ "$want" = pass ] && [ $rc -ne 0 ]; } || { [ "$want" = fail ] && [ $rc -eq 0 ]; } ||
     ! grep -q -- "$pattern" <<<"$out"; then
    echo "FAIL $name: exit $rc, output: $out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

# folder NAME INDEX-TEXT FILE...: a game folder with the files and licenses/INDEX.txt (CRLF, as
# shipped); every licence text the index names exists unless listed after "missing:".
folder() {
  local dir="$work/$1" index="$2" f
  shift 2
  mkdir -p "$dir/licenses"
  printf '%s' "$index" | sed 's/$/\r/' >"$dir/licenses/INDEX.txt"
  for f in "$@"; do : >"$dir/$f"; done
  for f in $(grep -o 'licenses/[^ ]*\.txt' "$dir/licenses/INDEX.txt"); do echo text >"$dir/$f"; done
  echo "$dir"
}
# entry FILE PART: one binary's entry (command substitution drops its closing blank line).
entry() { printf '%s\n  %s 1.0 licenses/%s.txt\n      what; licence: X' "$1" "$2" "$2"; }

check=("$src/scripts/windows/check-licenses.sh")
good_index="$(entry tumblor.exe ode)"$'\n\n'"$(entry SDL2.dll libsdl2)"$'\n'""
expect pass every_binary_has_an_entry "2 binaries" \
  "${check[@]}" "$(folder good "$good_index" tumblor.exe SDL2.dll)"
expect fail dll_without_entry "extra.dll has no entry" \
  "${check[@]}" "$(folder extra "$good_index" tumblor.exe SDL2.dll extra.dll)"
expect fail entry_without_parts "SDL2.dll has no entry" \
  "${check[@]}" "$(folder noparts "$(entry tumblor.exe ode)"$'\n\nSDL2.dll\n\n' tumblor.exe SDL2.dll)"
dir=$(folder missingtext "$good_index" tumblor.exe SDL2.dll)
rm "$dir/licenses/libsdl2.txt"
expect fail licence_text_missing "licenses/libsdl2.txt is named in the index but missing" "${check[@]}" "$dir"
dir=$(folder noindex "" tumblor.exe)
rm "$dir/licenses/INDEX.txt"
expect fail no_index "has no licenses/INDEX.txt" "${check[@]}" "$dir"
# The zip as shipped: the same check on its contents.
(cd "$(folder zipped "$good_index" tumblor.exe SDL2.dll extra.dll)" && cmake -E tar cf "$work/game.zip" --format=zip -- *)
expect fail zip_dll_without_entry "extra.dll has no entry" "${check[@]}" "$work/game.zip"

version=$(sed -n 's/^project(Tumblor VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
mkdir -p "$work/v" "$work/w"
printf 'Doded Tumblor %s\r\n====\r\n' "$version" >"$work/v/README.txt"
printf 'Doded Tumblor 99.0.0\r\n====\r\n' >"$work/w/README.txt"
printf '<releases>\n  <release version="99.0.0" date="2026-12-17"/>\n</releases>\n' >"$work/w/a.metainfo.xml"
expect pass readme_of_this_version "^$version\$" "$src/scripts/check-version.sh" "$work/v/README.txt"
expect fail readme_of_another_version "README.txt has '99.0.0'" "$src/scripts/check-version.sh" "$work/w/README.txt"
expect fail metainfo_of_another_version "a.metainfo.xml has '99.0.0'" \
  "$src/scripts/check-version.sh" "$work/w/a.metainfo.xml"
[ $failures -eq 0 ]
