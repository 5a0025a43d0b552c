#!/usr/bin/env bash
# The game data is the same wherever and whenever it is generated: the content tool runs twice,
# in different folders (an absolute and a relative output path), under different clocks (years
# apart, through faketime), time zones and umasks, and both data folders must be identical byte
# for byte. Both must also be the data the golden replays were recorded on: a replay names its
# data by these bytes, and the game refuses one made on other data.
#   content-reproducible.sh CONTENT_TOOL THROWSIM SOURCE_DIR
set -u
[ $# -eq 3 ] || { echo "usage: $0 CONTENT_TOOL THROWSIM SOURCE_DIR" >&2; exit 2; }
tool=$(realpath "$1") throwsim=$(realpath "$2") src="$3"
command -v faketime >/dev/null || { echo "content-reproducible: needs faketime (packages.txt)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/first" "$work/second/somewhere/else"
(cd "$work/first" && umask 022 && TZ=UTC "$tool" "$work/first/game/data") ||
    { echo "content-reproducible: the first run failed" >&2; exit 1; }
(cd "$work/second/somewhere/else" && umask 077 && TZ=Pacific/Kiritimati \
    faketime -f '@2031-07-15 13:37:11' "$tool" game/data) ||
    { echo "content-reproducible: the second run (under faketime) failed" >&2; exit 1; }
first="$work/first/game/data"
second="$work/second/somewhere/else/game/data"

failed=0
count=$(find "$first" -type f | wc -l)
[ "$count" -gt 0 ] || { echo "content-reproducible: the first run wrote no files" >&2; exit 1; }
if ! diff -r "$first" "$second" >"$work/diff.txt"; then
    echo "content-reproducible: FAIL the two runs differ:" >&2
    sed 's/^/  /' "$work/diff.txt" >&2
    failed=1
else
    echo "content-reproducible: PASS $count files byte-identical"
fi

# The game's own check of a replay's data: the simulator refuses a replay made on other data (and
# prints both identities), and plays it to its recorded score and pose hashes otherwise.
for dir in "$first" "$second"; do
    if "$src/scripts/check-golden-replays.sh" "$(dirname "$dir")" "$throwsim" -- \
        "$src/tests/data/replays/neck.replay" >"$work/golden.txt" 2>&1; then
        echo "content-reproducible: PASS a golden replay opens on ${dir#"$work/"}"
    else
        echo "content-reproducible: FAIL a golden replay on ${dir#"$work/"}:" >&2
        sed 's/^/  /' "$work/golden.txt" >&2
        failed=1
    fi
done
exit $failed
