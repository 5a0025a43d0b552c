#!/usr/bin/env bash
# Opens a shared replay with the game, as a player who received one would, and checks it: the
# throw plays at once and prints the score its file records, and the player's own records are
# left as they were. Usage: play-shared-replay.sh FILE SHOT.png COMMAND [ARGS...]
# COMMAND runs in the current directory with FILE as its last argument (pass FILE as named from
# there: a relative name tests that the launcher resolves it); the records are looked for under
# $XDG_DATA_HOME, else $HOME/.local/share.
set -u
file=$1 shot=$2
shift 2
source "$(dirname "${BASH_SOURCE[0]}")/lib/game-driver.sh"
records="${XDG_DATA_HOME:-$HOME/.local/share}/doded-tumblor"
output=$(mktemp)
fail() {
    echo "play-shared-replay: $*" >&2
    echo "--- the game's output:" >&2
    cat "$output" >&2
    game_stop
    rm -f "$output"
    exit 1
}
recorded=$(sed -n 's/^score: \([0-9]*\) .*/\1/p' "$file")
[ -n "$recorded" ] || fail "$file records no score"
before=$(cd "$records" 2>/dev/null && sha256sum -- *.replay 2>/dev/null)

game_start "$PWD" "$output" "$@" "$file"
window=$(game_wait_window 60) || fail "no game window appeared"
score=$(game_wait_throw 1 180) || fail "the replay never ended"
game_capture "$window" "$shot"
[ "$score" = "$recorded" ] || fail "the replay scored $score, its file records $recorded"
grep -q "replay scored $recorded, recorded $recorded" "$output" || fail "no comparison with the record"
after=$(cd "$records" 2>/dev/null && sha256sum -- *.replay 2>/dev/null)
[ "$after" = "$before" ] || fail "the player's records changed: before
$before
after
$after"
game_quit "$window" 20
code=$?
[ "$code" -eq 0 ] || fail "the game exited with code $code"
echo "  $file played: score $score as recorded, the player's records untouched, exit code 0"
rm -f "$output"
