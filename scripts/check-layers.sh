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
cd "$root"

dirs=()
for dir in common ui audio physics scene game app; do
  [ -d "$dir" ] && dirs+=("$dir")
done
[ ${#dirs[@]} -gt 0 ] || { echo "layers: no library folders under $root" >&2; exit 2; }

grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]+[">]' \
  --include='*.h' --include='*.hpp' --include='*.cpp' "${dirs[@]}" |
  awk '
    BEGIN {
      split("common:0 ui:1 audio:1 physics:1 scene:1 game:2 app:2 tools:3 tests:3 bench:3", pairs, " ")
      for (i in pairs) { split(pairs[i], kv, ":"); layer[kv[1]] = kv[2] }
      bad = 0
    }
    {
      # FILE:LINE:#include "X/..."
      file = $0; sub(/:.*/, "", file)
      rest = substr($0, length(file) + 2)
      line = rest; sub(/:.*/, "", line)
      inc = rest; sub(/^[^"<]*["<]/, "", inc); sub(/[">].*$/, "", inc)
      own = file; sub(/\/.*/, "", own)
      if (index(inc, "/") == 0) next
      target = inc; sub(/\/.*/, "", target)
      if (!(target in layer) || target == own) next
      if (layer[target] > layer[own] || (layer[target] == 1 && layer[own] == 1)) {
        printf "%s:%s: %s (layer %d) includes %s from %s (layer %d)\n", file, line, own,
               layer[own], inc, target, layer[target]
        bad = 1
      }
    }
    END { exit bad }
  ' && status=0 || status=$?
if [ "$status" -eq 0 ]; then
  echo "layers: no library includes from above its own layer or from beside it"
fi
exit "$status"
