#!/usr/bin/env bash
# Builds the Windows installer from a finished game folder with wixl (msitools):
#   scripts/windows/make-msi.sh GAME_FOLDER VERSION ICON OUT.msi
# app/windows/tumblor.wxs describes the product; the folder's files (the top level, data\ and
# licenses\, one component each) go into a fragment written here, so a new data file needs no edit.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
game="$(cd "$1" && pwd)"
version="$2"
icon="$(readlink -f "$3")"
out="$4"
die() { echo "make-msi: error: $*" >&2; exit 1; }
command -v wixl >/dev/null || die "wixl is missing (install the packages in scripts/windows/packages.txt)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# xml_escape TEXT
xml_escape() { sed -e 's/&/\&amp;/g' -e 's/"/\&quot;/g' -e 's/</\&lt;/g' <<<"$1"; }
# component ID GUID DIRECTORY-ID SUBFOLDER: every regular file of GAME_FOLDER/SUBFOLDER. A
# per-user component's key is a registry value, as Windows Installer asks under a profile, and
# its folder is removed with it.
component() {
  local id="$1" guid="$2" dir="$3" sub="$4" f name n=0
  echo "    <DirectoryRef Id=\"$dir\">"
  echo "      <Component Id=\"$id\" Guid=\"$guid\">"
  echo "        <RegistryValue Root=\"HKCU\" Key=\"Software\\Doded Tumblor\" Name=\"$id\" Type=\"integer\" Value=\"1\" KeyPath=\"yes\"/>"
  echo "        <RemoveFolder Id=\"${id}_folder\" On=\"uninstall\"/>"
  for f in "$game/$sub"*; do
    [ -f "$f" ] || continue
    name=$(basename "$f")
    n=$((n + 1))
    echo "        <File Id=\"${id}_$n\" Name=\"$(xml_escape "$name")\" Source=\"game/$(xml_escape "$sub$name")\"/>"
  done
  echo "      </Component>"
  echo "    </DirectoryRef>"
  [ "$n" -gt 0 ] || die "no files in $game/$sub"
}
{
  echo '<?xml version="1.0" encoding="utf-8"?>'
  echo '<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">'
  echo '  <Fragment>'
  # The component GUIDs are the folders' identities across versions.
  component GameFolderFiles 10893f7f-59a4-40ee-9899-e0aac3a03f9d INSTALLFOLDER ""
  component DataFiles 01679527-1ec4-4611-a727-a744c9e204e8 DataFolder data/
  component LicenseFiles 86145a91-912d-4440-9d70-f3c3e2457d96 LicensesFolder licenses/
  echo '    <ComponentGroup Id="GameFiles">'
  echo '      <ComponentRef Id="GameFolderFiles"/>'
  echo '      <ComponentRef Id="DataFiles"/>'
  echo '      <ComponentRef Id="LicenseFiles"/>'
  echo '    </ComponentGroup>'
  echo '  </Fragment>'
  echo '</Wix>'
} >"$work/files.wxs"
# Anything in the folder but these three levels would be left out of the installer.
extra=$(cd "$game" && find . -mindepth 1 -type d ! -name data ! -name licenses -print -o \
  -mindepth 2 -type d -prune -print | head -n 3)
[ -z "$extra" ] || die "folders the installer does not know: $extra"
# wixl looks files up by relative names in its include folders: the game folder and the icon are
# linked into the work folder.
ln -s "$game" "$work/game"
ln -s "$icon" "$work/tumblor.ico"
out="$(cd "$(dirname "$out")" && pwd)/$(basename "$out")"
(cd "$work" && wixl -a x64 -I "$work" -D Version="$version" -D Icon=tumblor.ico -o "$out" \
  "$root/app/windows/tumblor.wxs" files.wxs) || die "wixl failed"
