#!/usr/bin/env bash
# One version everywhere: CMake's project(VERSION) is the version; debian/changelog must hold the
# same, and so must every built file named on the command line, each read by an independent tool:
#   *.deb          the package's Version and its AppStream release (dpkg-deb)
#   *.exe          the version resource's FileVersion and ProductVersion (wrestool)
#   *.msi          the installer's ProductVersion (msiinfo)
#   *.metainfo.xml the newest release
#   README.txt     the version in its title line
# Prints the version; on a difference, says where and exits 1.
# Usage: scripts/check-version.sh [FILE...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
version=$(sed -n 's/^project(Tumblor VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "check-version: no project(Tumblor VERSION ...) in CMakeLists.txt" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bad=()
expect() { # expect WHERE FOUND
    [ "$2" = "$version" ] || bad+=("$1 has '${2}'")
}
release_of() { sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$1" | head -n 1; }

expect debian/changelog "$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)"
for f in "$@"; do
    case "$f" in
    *.deb)
        expect "$f (Version)" "$(dpkg-deb -f "$f" Version)"
        dpkg-deb --fsys-tarfile "$f" | tar -x -C "$work" --wildcards './usr/share/metainfo/*'
        expect "$f (AppStream release)" "$(release_of "$(ls "$work"/usr/share/metainfo/*.xml)")" ;;
    *.exe)
        # The version block's strings are UTF-16 keys each followed by its value.
        wrestool -x -R --type=version "$f" 2>/dev/null | strings -el -n 2 >"$work/version.txt"
        for key in FileVersion ProductVersion; do
            expect "$f ($key)" "$(awk -v k="$key" 'found { print; exit } $0 == k { found = 1 }' "$work/version.txt")"
        done ;;
    *.msi)
        expect "$f (ProductVersion)" "$(msiinfo export "$f" Property | tr -d '\r' |
            awk -F '\t' '$1 == "ProductVersion" { print $2 }')" ;;
    *.metainfo.xml) expect "$f" "$(release_of "$f")" ;;
    */README.txt | README.txt) expect "$f" "$(head -n 1 "$f" | tr -d '\r' | sed -n 's/^Doded Tumblor //p')" ;;
    *) echo "check-version: do not know how to read the version of $f" >&2; exit 2 ;;
    esac
done
if [ ${#bad[@]} -gt 0 ]; then
    echo "check-version: CMakeLists.txt says $version, but:" >&2
    printf '  %s\n' "${bad[@]}" >&2
    exit 1
fi
echo "$version"
