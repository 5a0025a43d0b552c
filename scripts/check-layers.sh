#!/usr/bin/env bash
# Fails when a library includes from a layer above its own or from a library beside it.
#   scripts/check-layers.sh [ROOT]    (ROOT: the repository, by default this script's)
# Layers, bottom to top:
#   0  common
#   1  ui, audio, physics, scene   (side by side: each includes only common and itself)
#   2  game, app                   (the top layer: they may include each other)
#   3  tools, tests, bench         (may include anything they link)
# Each problem is printed as "FILE:LINE: ..." and the exit status is 1.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"

layer() {
  case "$1" in
    common) echo 0 ;;
    ui | audio | physics | scene) echo 1 ;;
    game | app) echo 2 ;;
    tools | tests | bench) echo 3 ;;
    *) echo "" ;;  # not one of ours: a system or library header
  esac
}

status=0
for dir in common ui audio physics scene game app; do
  [ -d "$root/$dir" ] || continue
  own=$(layer "$dir")
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    inc=$(sed -E 's/^[^"<]*["<]([^">]*)[">].*$/\1/' <<<"${rest#*:}")
    target=${inc%%/*}
    [ "$target" != "$inc" ] || continue  # no folder
    theirs=$(layer "$target")
    [ -n "$theirs" ] && [ "$target" != "$dir" ] || continue
    if ((theirs > own)) || ((theirs == 1 && own == 1)); then
      echo "${file#"$root"/}:$line: $dir (layer $own) includes $inc from $target (layer $theirs)"
      status=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]+[">]' \
             --include='*.h' --include='*.hpp' --include='*.cpp' "$root/$dir" || true)
done
if ((status == 0)); then
  echo "layers: no library includes from above its own layer or from beside it"
fi
exit "$status"
