#!/usr/bin/env bash
# The replay files' type as the desktop sees it: shared-mime-info's own compiler reads the type
# into a private database, GLib's gio names the type of a golden replay by its ending and, saved
# without one, by its first line (also after a byte-order mark), and not of other text; the
# configured desktop entry and metainfo name the same type and validate.
#   check-replay-type.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir="${1:?usage: check-replay-type.sh SOURCE_DIR BUILD_DIR}"
build_dir="${2:?usage: check-replay-type.sh SOURCE_DIR BUILD_DIR}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-replay-type: $*" >&2; exit 1; }

xml="$source_dir/packaging/doded-tumblor.mime.xml"
type=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$xml")
[ -n "$type" ] || fail "no type in $xml"
mkdir -p "$work/share/mime/packages" "$work/files"
cp "$xml" "$work/share/mime/packages/doded-tumblor.xml"
update-mime-database "$work/share/mime" 2>"$work/update.log" || { cat "$work/update.log" >&2; fail "update-mime-database failed"; }
! grep -qi 'error\|warning' "$work/update.log" || { cat "$work/update.log" >&2; fail "update-mime-database complained"; }

typeof() {
    XDG_DATA_HOME="$work/share" XDG_DATA_DIRS="$work/share:/usr/share" \
        gio info -a standard::content-type "$1" | sed -n 's/.*standard::content-type: //p'
}
replay="$source_dir/tests/data/replays/neck.replay"
cp "$replay" "$work/files/neck.replay"
cp "$replay" "$work/files/from-a-friend"
{ printf '\357\273\277'; cat "$replay"; } >"$work/files/with-bom"
printf 'tumblor-replayed the throw\n' >"$work/files/notes"
printf 'just words\n' >"$work/files/plain.txt"
for f in neck.replay from-a-friend with-bom; do
    [ "$(typeof "$work/files/$f")" = "$type" ] || fail "$f is $(typeof "$work/files/$f"), not $type"
done
for f in notes plain.txt; do
    [ "$(typeof "$work/files/$f")" = text/plain ] || fail "$f is $(typeof "$work/files/$f"), not text/plain"
done

desktop=$(ls "$build_dir"/packaging/*.desktop)
grep -qx "MimeType=$type;" "$desktop" || fail "$desktop names no MimeType=$type;"
grep -q '^Exec=.* %f$' "$desktop" || fail "$desktop passes no file (%f) to the game"
desktop-file-validate "$desktop"
metainfo=$(ls "$build_dir"/packaging/*.metainfo.xml)
grep -q "<mediatype>$type</mediatype>" "$metainfo" || fail "$metainfo provides no $type"
appstreamcli validate --no-net --strict "$metainfo" >/dev/null || fail "appstreamcli rejects $metainfo"
echo "check-replay-type: $type recognised, desktop entry and metainfo agree"
