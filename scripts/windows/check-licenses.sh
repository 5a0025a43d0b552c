#!/usr/bin/env bash
# Checks that a Windows game folder (or the zip of one) carries the licences of what it ships:
# licenses/INDEX.txt has an entry for every .exe and .dll beside it, and every licence file the
# index names is there and not empty. Says what is missing and exits 1 if not.
# Usage: scripts/windows/check-licenses.sh FOLDER|ZIP
set -euo pipefail
target="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -f "$target" ]; then
  zip=$(readlink -f "$target") # before the cd: the name may be relative
  (cd "$work" && cmake -E tar xf "$zip")
  folder="$work"
else
  folder="$target"
fi
index="$folder/licenses/INDEX.txt"
[ -s "$index" ] || { echo "check-licenses: $target has no licenses/INDEX.txt" >&2; exit 1; }
tr -d '\r' <"$index" >"$work/index"
problems=()
shipped=0
for f in "$folder"/*.exe "$folder"/*.dll "$folder"/*.EXE "$folder"/*.DLL; do
  [ -e "$f" ] || continue
  shipped=$((shipped + 1))
  base=$(basename "$f")
  # An entry: the file's name alone on a line, then its parts, each with its licence file.
  awk -v name="$base" 'tolower($0) == tolower(name) { found = 1; next }
    found && /^  [^ ]/ { parts++ } found && /^$/ { exit } END { exit !(found && parts > 0) }' \
    "$work/index" || problems+=("$base has no entry")
done
[ "$shipped" -gt 0 ] || problems+=("no .exe or .dll in $target")
for l in $(grep -o 'licenses/[^ ]*\.txt' "$work/index" | sort -u); do
  [ -s "$folder/$l" ] || problems+=("$l is named in the index but missing or empty")
done
if [ ${#problems[@]} -gt 0 ]; then
  echo "check-licenses: $target:" >&2
  printf '  %s\n' "${problems[@]}" >&2
  exit 1
fi
echo "check-licenses: $target: $shipped binaries, each with its licences ($(ls "$folder/licenses" | wc -l) files)"
