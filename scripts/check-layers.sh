#!/usr/bin/env bash
# Fails when a library includes from a layer above its own or from a library beside it.
#   scripts/check-layers.sh [ROOT]    (ROOT: the repository, by default this script's)
# Layers, bottom to top:
#   0  common
#   1  ui, audio, physics, scene   (side by side: each includes only common and itself)
#   2  throw                       (the throw on its own: physics and scene below it)
#   3  game, app                   (the top layer: game includes app; app includes game only in
#                                   app/GameAppStartup.cpp, where the states are registered)
#   4  tools, tests, bench         (may include anything they link)
# Each problem is printed as "FILE:LINE: ..." and the exit status is 1.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

dirs=()
for dir in common ui audio physics scene throw game app; do
  [ -d "$dir" ] && dirs+=("$dir")
done
[ ${#dirs[@]} -gt 0 ] || { echo "layers: no library folders under $root" >&2; exit 2; }

grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]+[">]' \
  --include='*.h' --include='*.hpp' --include='*.cpp' "${dirs[@]}" |
  awk '
    BEGIN {
      split("common:0 ui:1 audio:1 physics:1 scene:1 throw:2 game:3 app:3 tools:4 tests:4 bench:4", pairs, " ")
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
      registration = (own == "app" && target == "game" && file == "app/GameAppStartup.cpp")
      if (layer[target] > layer[own] || (layer[target] == 1 && layer[own] == 1) ||
          (own == "app" && target == "game" && !registration)) {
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
