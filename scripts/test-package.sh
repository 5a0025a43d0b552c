#!/usr/bin/env bash
# Builds the Debian package (scripts/build-deb.sh) and tests it as a player meets it:
#  - before building, that packages.txt installs every build dependency (scripts/check-build-deps.sh);
#  - independent checks of what it ships: lintian (no errors or warnings but those overridden in
#    debian/doded-tumblor.lintian-overrides), desktop-file-validate, appstreamcli, man --warnings,
#    pngcheck on the icons, and one version in the changelog, CMake and the metainfo;
#  - installs it with apt-get (its dependencies resolve), then in a private Xvfb with a fresh HOME
#    starts `doded-tumblor` from another folder and, with a player's own config.xml, the program
#    the desktop entry's Exec line names: each shows the sauna, a shove scores and last.replay
#    lands in the player's data folder; then opens a shared replay by a relative name through the
#    launcher (it plays with its recorded score, the records stay) and asks the system's type
#    database what a replay is;
#  - purges it: nothing it installed remains, the player's records are untouched.
# The package is purged, and packages the install pulled in are removed, even when a step fails,
# so the machine is left as it was. Needs root (or sudo) for apt-get; refuses to run where the
# package is installed already. Screenshots go to build/package-test/. With --no-build it tests
# the package that build/deb/ holds.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
step() { printf '== %s (%ss)\n' "$*" "$SECONDS"; }

# A new machine can build it: the build dependencies come from the project's own lists.
step "build dependencies"
scripts/check-build-deps.sh packages.txt

if [ "${1:-}" = --no-build ]; then
    deb=$(ls "$root"/build/deb/doded-tumblor_*.deb)
else
    step "building the package"
    deb=$(scripts/build-deb.sh)
fi
changes="${deb%.deb}.changes"
shots="$root/build/package-test"
work=$(mktemp -d)
installed=0
before="$work/packages-before"
cleanup() {
    local status=$?
    if [ "$installed" = 1 ]; then
        echo "== purging doded-tumblor and what its install pulled in"
        if dpkg-query -W -f='${db:Status-Abbrev}' doded-tumblor 2>/dev/null | grep -q '^[ic]'; then
            DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get purge -y -qq doded-tumblor \
                >/dev/null || status=1
        fi
        local added
        added=$(comm -13 "$before" <(dpkg-query -W -f='${db:Status-Abbrev} ${binary:Package}\n' | awk '$1 == "ii" {print $2}' | sort))
        if [ -n "$added" ]; then
            # shellcheck disable=SC2086
            DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get purge -y -qq $added >/dev/null || status=1
        fi
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

step "independent checks"
extracted="$work/extracted"
dpkg-deb -x "$deb" "$extracted"
metainfo=("$extracted"/usr/share/metainfo/*.metainfo.xml)
desktop=("$extracted"/usr/share/applications/*.desktop)
# One version: CMake's, the changelog's, the package's and its AppStream release.
scripts/check-version.sh "$deb" >/dev/null
lintian --fail-on error,warning --pedantic --display-info --display-experimental --show-overrides \
    "$changes" 2> >(grep -v 'running with root privileges' >&2)
desktop-file-validate "${desktop[0]}"
appstreamcli validate --no-net --strict "${metainfo[0]}" | sed 's/^/  /'
man_warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
    man --warnings -E UTF-8 -l -Tutf8 -Z "$extracted"/usr/share/man/man6/doded-tumblor.6.gz 2>&1 >/dev/null)
[ -z "$man_warnings" ] || { echo "test-package: man --warnings: $man_warnings" >&2; exit 1; }
for size in 16 32 48 64 128 256; do
    icon="$extracted/usr/share/icons/hicolor/${size}x$size/apps/doded-tumblor.png"
    pngcheck -q "$icon"
    [ "$(identify -format %wx%h "$icon")" = "${size}x$size" ] || { echo "test-package: $icon is not ${size}x$size" >&2; exit 1; }
done
echo "  lintian, desktop-file-validate, appstreamcli, man --warnings and pngcheck: clean"

# Where a press shoves the figure onto the stove: the throw simulator of the build tree finds the
# head on screen and scores a few pixels around it (the game driver's aim); without it, or when
# no press there scores, a pixel found that way before.
aim_x=625 aim_y=179
if [ -x build/game/tumblor-throwsim ]; then
    source scripts/lib/game-driver.sh
    if read -r x y best < <(game_head_aim build/game) && [ "$best" -gt 0 ]; then aim_x=$x aim_y=$y; fi
fi

step "installing $(basename "$deb")"
if dpkg-query -W -f='${db:Status-Abbrev}' doded-tumblor 2>/dev/null | grep -q '^i'; then
    echo "test-package: doded-tumblor is installed on this machine already; not touching it" >&2
    exit 1
fi
dpkg-query -W -f='${db:Status-Abbrev} ${binary:Package}\n' | awk '$1 == "ii" {print $2}' | sort >"$before"
installed=1
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; exit 1; }
dpkg-query -L doded-tumblor >"$work/files"

step "playing as a fresh user"
home="$work/home"
elsewhere="$work/elsewhere"
mkdir -p "$home" "$elsewhere" "$shots"
installed_entry=$(grep '^/usr/share/applications/.*\.desktop$' "$work/files")
exec_line=$(sed -n 's/^Exec=//p' "$installed_entry" | sed 's/ *%[a-zA-Z]//g')
# A player's environment: a fresh home, no XDG variables, /usr/games on the path, and a dummy
# sound driver since there is no sound card here (no "Sound Disabled" box).
player=(env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME HOME="$home"
        PATH=/usr/local/bin:/usr/bin:/bin:/usr/games SDL_AUDIODRIVER=dummy)
cd "$elsewhere"
echo "  doded-tumblor from $elsewhere"
XVFB_SCREEN=1280x1024x24 "$root/tests/support/with-xvfb.sh" "${player[@]}" \
    "$root/scripts/play-installed.sh" 1280x720 "$aim_x" "$aim_y" "$shots/installed.png" doded-tumblor
# The desktop entry's command, with the player's own config.xml asking for another window size.
mkdir -p "$home/.config/doded-tumblor"
sed -e 's/"resolution_width" value="[0-9]*"/"resolution_width" value="1024"/' \
    -e 's/"resolution_height" value="[0-9]*"/"resolution_height" value="576"/' \
    /usr/share/games/doded-tumblor/config.xml >"$home/.config/doded-tumblor/config.xml"
echo "  $exec_line (the desktop entry's Exec) with ~/.config/doded-tumblor/config.xml at 1024x576"
# shellcheck disable=SC2086
XVFB_SCREEN=1280x1024x24 "$root/tests/support/with-xvfb.sh" "${player[@]}" \
    "$root/scripts/play-installed.sh" 1024x576 "$aim_x" "$aim_y" "$shots/desktop-entry.png" $exec_line
# A replay someone shared, named relative to where the player is, opened by the launcher: it
# plays at once with the score its file records, and the player's records stay as they were.
# The friend played another build (the golden replays come from the build tree's game): a replay
# names the data it was made on, so this also proves the package ships the same data.
cp "$root/tests/data/replays/neck.replay" "$elsewhere/from a friend.replay"
echo "  doded-tumblor 'from a friend.replay' from $elsewhere"
XVFB_SCREEN=1280x1024x24 "$root/tests/support/with-xvfb.sh" "${player[@]}" \
    "$root/scripts/play-shared-replay.sh" "from a friend.replay" "$shots/shared-replay.png" \
    doded-tumblor
# The system's type database (shared-mime-info's trigger) knows a replay by its first line.
cp "$root/tests/data/replays/neck.replay" "$elsewhere/no-ending"
replay_type=$(gio info -a standard::content-type "$elsewhere/no-ending" | sed -n 's/.*content-type: //p')
[ "$replay_type" = application/x-doded-tumblor-replay ] ||
    { echo "test-package: an installed replay's type is '$replay_type'" >&2; exit 1; }
step "played"
cd "$root"
records="$home/.local/share/doded-tumblor"
sha256sum "$records"/*.replay >"$work/records.sha256"

step "purging"
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get purge -y -qq doded-tumblor >/dev/null
installed=0
left=0
while IFS= read -r f; do
    if [ -e "$f" ] && { [ ! -d "$f" ] || [[ "$f" == */doded-tumblor* ]]; }; then
        echo "test-package: left behind: $f" >&2
        left=1
    fi
done <"$work/files"
[ "$left" = 0 ]
sha256sum --quiet -c "$work/records.sha256"
echo "  nothing the package installed remains; the records are untouched ($(ls "$records" | tr '\n' ' '))"
step "done; screenshots in $shots"
