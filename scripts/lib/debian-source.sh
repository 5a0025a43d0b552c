# Debian source packages for builds of our own (sourced by scripts; bash).
# A private apt configuration reads this machine's suite's deb-src lists into a cache folder, so
# the system's apt set-up is never touched:
#   debsrc_init CACHE_DIR           where lists, downloads and unpacked trees are kept
#   debsrc_newest NAME              prints the newest version the archive really serves
#   debsrc_unpacked NAME VERSION    prints the unpacked tree (Debian's patches applied)
# Mirrors: TUMBLOR_DEBIAN_MIRROR, TUMBLOR_DEBIAN_SECURITY. Errors end the calling script.

debsrc_die() { echo "debian-source: error: $*" >&2; exit 1; }

debsrc_init() {
  debsrc_cache="$1"
  debsrc_aptdir="$debsrc_cache/apt"
  debsrc_opts=(-o "Dir::Etc::SourceList=$debsrc_aptdir/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$debsrc_aptdir/lists" -o "Dir::Cache=$debsrc_aptdir/cache"
    -o APT::Sandbox::User=root)
  debsrc_updated=0
  mkdir -p "$debsrc_aptdir/lists/partial" "$debsrc_aptdir/cache/archives/partial"
  [ -f "$debsrc_aptdir/sources.list" ] && return 0
  local suite mirror security keyring
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  mirror="${TUMBLOR_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
  security="${TUMBLOR_DEBIAN_SECURITY:-http://deb.debian.org/debian-security}"
  keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  cat > "$debsrc_aptdir/sources.list" <<EOF
deb-src [signed-by=$keyring] $mirror $suite main
deb-src [signed-by=$keyring] $mirror $suite-updates main
deb-src [signed-by=$keyring] $security $suite-security main
EOF
}

debsrc_update() {
  [ "$debsrc_updated" -eq 1 ] && return 0
  apt-get "${debsrc_opts[@]}" -qq update >&2 || debsrc_die "apt-get update (private source lists) failed"
  debsrc_updated=1
}

# debsrc_fetch NAME VERSION: the .dsc and its files in src/NAME/ (nothing if already there).
debsrc_fetch() {
  local dir="$debsrc_cache/src/$1"
  local dsc="$dir/${1}_${2#*:}.dsc"
  [ -f "$dsc.ok" ] && return 0
  mkdir -p "$dir"
  (cd "$dir" && apt-get "${debsrc_opts[@]}" -qq source --download-only "$1=$2" >/dev/null 2>&1) || return 1
  touch "$dsc.ok"
}

debsrc_newest() {
  local name="$1" ver
  debsrc_update
  for ver in $(apt-cache "${debsrc_opts[@]}" showsrc "$name" | sed -n 's/^Version: //p' | sort -u -V -r); do
    if debsrc_fetch "$name" "$ver"; then echo "$ver"; return 0; fi
    echo "debian-source: $name $ver is listed but could not be downloaded; trying an older one" >&2
  done
  debsrc_die "no downloadable Debian source for $name"
}

debsrc_unpacked() {
  local name="$1" ver="$2"
  local dir="$debsrc_cache/src/$name"
  local tree="$dir/tree-${ver#*:}"
  if [ ! -f "$tree.ok" ]; then
    if ! debsrc_fetch "$name" "$ver"; then
      debsrc_update
      debsrc_fetch "$name" "$ver" || debsrc_die "cannot download $name $ver"
    fi
    rm -rf "$tree"
    dpkg-source --no-check -x "$dir/${name}_${ver#*:}.dsc" "$tree" >/dev/null 2>&1 ||
      debsrc_die "dpkg-source failed for $name $ver"
    touch "$tree.ok"
  fi
  echo "$tree"
}
