#!/usr/bin/env bash
# Builds the Debian package of the game with dpkg-buildpackage (debhelper, debian/) and leaves
# it in build/deb/: doded-tumblor_VERSION_ARCH.deb (and its debug symbols beside it).
# The sources are copied into build/deb/ first, so the package is built from a clean tree in a
# build folder of its own and nothing is written beside the repository. Installs the packages it
# needs (packages.txt) when they are missing. Prints the path of the .deb on standard output.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/install-packages.sh packages.txt
# ODE comes from the project's own script, as for the game's build (Debian's source built with the
# game's math). debhelper gives the package's build a HOME of its own, so the cache is named here:
# the build then finds ODE finished instead of fetching and building it a second time.
export TUMBLOR_ODE_CACHE="${TUMBLOR_ODE_CACHE:-$HOME/.cache/tumblor-ode}"
scripts/ode/build.sh linux >/dev/null
source scripts/lib/ccache.sh # the package's CMake takes the launcher from the environment

version=$(dpkg-parsechangelog -S Version)
out="$root/build/deb"
src="$out/doded-tumblor-$version"
rm -rf "$out"
mkdir -p "$src"
# The tracked and new files of the working tree, without what git ignores (build folders).
git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar -cf - --null -T - | tar -xf - -C "$src"
cd "$src"
DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" \
    dpkg-buildpackage --build=binary --no-sign >"$out/build.log" 2>&1 || {
    tail -n 40 "$out/build.log" >&2
    echo "build-deb: dpkg-buildpackage failed; its whole output is in $out/build.log" >&2
    exit 1
}
ls "$out"/doded-tumblor_"$version"_*.deb
