#!/usr/bin/env bash
# Proves that a new machine can build the Debian package: dpkg-checkbuilddeps must pass against
# only what the project's own lists install (packages.txt, with their dependencies) on top of a
# minimal Debian (its Essential and required packages), not against whatever this machine kept
# from earlier. Prints the missing build dependencies and exits 1 if not.
# Usage: scripts/check-build-deps.sh [PACKAGE-LIST...]   (default: packages.txt)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
[ $# -gt 0 ] || set -- packages.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The lists' packages must be installed here (their status entries are read from this machine).
scripts/install-packages.sh "$@"

status=/var/lib/dpkg/status
# A minimal Debian system: what debootstrap installs for the smallest variant.
awk -v RS= '/\nStatus: install ok installed/ && (/\nEssential: yes/ || /\nPriority: required/) {
    sub(/^Package: /, ""); sub(/\n.*/, ""); print }' "$status" >"$work/base"
grep -hv '^\s*#' "$@" | grep -v '^\s*$' | tr -d ' \t' >"$work/listed"
# Everything those pull in (hard dependencies only: install-packages.sh skips recommends). Every
# package visited is printed on a line of its own; virtual ones in angle brackets.
sort -u "$work/base" "$work/listed" |
    xargs apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
        --no-replaces --no-enhances 2>/dev/null |
    sed -n 's/^<\?\([a-z0-9][a-z0-9+.:-]*\)>\?$/\1/p' | sed 's/:.*//' | sort -u >"$work/closure"

# A dpkg database holding only those packages' entries.
mkdir -p "$work/admin/updates" "$work/admin/info"
awk -v RS= -v ORS='\n\n' 'NR == FNR { want[$0] = 1; next }
    /\nStatus: install ok installed/ { name = $0; sub(/^Package: /, "", name); sub(/\n.*/, "", name)
        if (name in want) print }' RS='\n' "$work/closure" RS= "$status" >"$work/admin/status"
touch "$work/admin/available"

if ! dpkg-checkbuilddeps --admindir="$work/admin" debian/control 2>"$work/err"; then
    missing=$(sed -n 's/.*Unmet build dependencies: //p' "$work/err")
    echo "check-build-deps: a new machine cannot build the package: debian/control needs" \
        "${missing:-$(cat "$work/err")}, which no package list ($*) installs" >&2
    exit 1
fi
echo "check-build-deps: the build dependencies are all installed by $* ($(wc -l <"$work/closure") packages with their dependencies)"
