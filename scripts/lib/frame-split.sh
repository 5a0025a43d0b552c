#!/usr/bin/env bash
# Splits the main thread's work per play frame into ours and the driver's (needs valgrind and an
# X display). For the ready sauna and for a throw in flight, tumblor-playview measures the main
# thread's CPU time per frame natively, then runs the same frames under callgrind, which counts
# the instructions of the measured frames alone; callgrind-split.awk divides them into the
# driver's (Mesa with llvmpipe's vertex work, GL dispatch, Xlib), the physics step's and ours
# (the engine's scene work, the shadow volumes, the HUD, the play state). Our part in ms is our
# share of the instructions at the main thread's measured time per frame.
#   frame-split.sh GAME_DIR [MAIN_MS_OF_THE_GAME] [FRAMES]
set -u
game_dir="$(cd "$1" && pwd)"
game_ms="${2:-}"
frames="${3:-30}"
here="$(cd "$(dirname "$0")" && pwd)"
viewer="$game_dir/../tools/playview/tumblor-playview"
[ -x "$viewer" ] || { echo "frame-split: no tumblor-playview at $viewer" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "frame-split: valgrind is not installed" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$game_dir"

echo
echo "play frame split, 1280 x 720 (tumblor-playview: one update and one frame each)"
for kind in ready flight; do
  flag=""; [ "$kind" = flight ] && flag="--flight"
  native=$("$viewer" --frames 200 $flag 2>/dev/null | awk '/main thread CPU per frame/ {for (i = 2; i <= NF; ++i) if ($i == "main") print $(i - 2)}')
  valgrind --tool=callgrind --instr-atstart=no --separate-threads=yes \
    --callgrind-out-file="$work/$kind.%p" "$viewer" --frames "$frames" $flag > "$work/$kind.log" 2>&1
  dump=$(ls "$work/$kind".*.1-01 2>/dev/null | head -1)
  [ -n "$dump" ] || { echo "frame-split: callgrind left no dump of the frames" >&2; cat "$work/$kind.log" >&2; exit 1; }
  measured=$(awk '/frames, / {print $1}' "$work/$kind.log")
  read -r total driver physics < <(awk -f "$here/callgrind-split.awk" "$dump")
  awk -v n="$measured" -v t="$total" -v d="$driver" -v p="$physics" -v ms="$native" -v k="$kind" \
    -v game="$game_ms" '
    BEGIN {
      ours = t - d - p
      printf "%-6s main thread %.2f ms per frame natively; per frame %.1f M instructions:\n", k, ms, t / n / 1e6
      printf "         driver %.1f M (%.0f%%), physics %.1f M (%.0f%%), ours %.1f M (%.0f%%)\n",
        d / n / 1e6, 100 * d / t, p / n / 1e6, 100 * p / t, ours / n / 1e6, 100 * ours / t
      printf "         our part %.2f ms per frame (the driver %.2f ms, the physics %.2f ms)\n",
        ms * ours / t, ms * d / t, ms * p / t
      if (game != "" && k == "ready")
        printf "         in the game (main thread %.2f ms per frame): our part %.2f ms\n", game, game * ours / t
    }'
done
