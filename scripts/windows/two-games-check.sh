# Two games under Wine sharing one records folder (the prefix's %APPDATA%\doded-tumblor), sourced
# by scripts/test-windows.sh after its own tests (it uses their helpers):
#   two_games_keep_their_focus  game B writes a best while game A plays; A's next throw ends, A
#                               finds B's best on disk and checks it (on a worker: no second
#                               engine device, which on Windows would take the window's
#                               activation), keeps the keyboard focus, throws again and scores;
#                               both quit on Q with exit code 0.
# Each game's process and output are swapped in and out of the game driver's one slot.

two_games_why=""
two_games_pids=()
two_games_check() {
  local i records a_dir b_dir a_pid a_out b_pid b_out wa wb id second focus best b_score a_rc b_rc
  records=$(find "$WINEPREFIX/drive_c/users" -type d -name doded-tumblor -path '*Roaming*' 2>/dev/null | head -n 1)
  [ -n "$records" ] && rm -f "$records"/*.replay*
  a_dir=$(make_folder two-games-a shipped)
  b_dir=$(make_folder two-games-b shipped)

  start_game "$a_dir"
  a_pid=$GAME_PID a_out=$GAME_OUTPUT
  two_games_pids+=("$a_pid")
  wa=$(find_window "^$GAME_CAPTION" 120)
  [ -n "$wa" ] && wait_for_sauna "$wa" two-games-a 60 || { two_games_why="game A shows no sauna"; return 1; }

  start_game "$b_dir"
  b_pid=$GAME_PID b_out=$GAME_OUTPUT
  two_games_pids+=("$b_pid")
  wb=""
  for ((i = 0; i < 1200; i++)); do
    for id in $(xdotool search --onlyvisible --name "^$GAME_CAPTION" 2>/dev/null); do
      [ "$id" != "$wa" ] && wb=$id
    done
    [ -n "$wb" ] && break
    sleep 0.1
  done
  [ -n "$wb" ] && wait_for_sauna "$wb" two-games-b 60 || { two_games_why="game B shows no sauna"; return 1; }
  shove "$wb" >/dev/null || { two_games_why="game B found no figure to shove"; return 1; }
  b_score=$(game_wait_throw 1 180)
  [ -n "$b_score" ] && [ "$b_score" -gt 0 ] || { echo "game B's throw scored '${b_score}'"; return 1; }
  # Written just after the score is printed, under the records' lock.
  for ((i = 0; i < 100; i++)); do
    records=$(find "$WINEPREFIX/drive_c/users" -type d -name doded-tumblor -path '*Roaming*' 2>/dev/null | head -n 1)
    [ -n "$records" ] && [ -f "$records/best.replay" ] && break
    sleep 0.1
  done
  best=$(sed -n 's/^score: \([0-9]*\) .*/\1/p' "$records/best.replay" 2>/dev/null)
  [ "$best" = "$b_score" ] || { echo "best.replay holds '${best}', game B scored $b_score"; return 1; }

  # A throws without a shove (no score); at its end it finds B's better best and checks it. A
  # paused when B took the focus: a click on its bare wall resumes it (and shoves nothing).
  GAME_PID=$a_pid GAME_OUTPUT=$a_out
  xdotool windowraise "$wa" >/dev/null 2>&1 # no window manager: B's window lies over A's
  sleep 0.5
  game_skip_intro "$wa"
  sleep 0.5
  capture "$wa" two-games-a-resumed
  game_key "$wa" space
  sleep 2
  capture "$wa" two-games-a-launched
  game_wait_throw 1 180 >/dev/null || { two_games_why="game A's first throw did not end"; return 1; }
  sleep 3
  focus=$(xdotool getwindowfocus 2>/dev/null)
  [ "$focus" = "$wa" ] || { echo "game A lost the focus to window ${focus}"; return 1; }
  game_key "$wa" space
  sleep 0.5
  game_key "$wa" space
  second=$(game_wait_throw 2 180) || { two_games_why="game A's second throw did not end (paused?)"; return 1; }
  grep -q "could not be checked\|does not replay as recorded" "$a_out" &&
    { two_games_why="game A refused B's best: $(grep -m1 'replay' "$a_out")"; return 1; }
  game_key "$wa" q
  game_wait_exit 30
  a_rc=$?
  GAME_PID=$b_pid GAME_OUTPUT=$b_out
  xdotool windowraise "$wb" >/dev/null 2>&1
  sleep 0.5
  game_skip_intro "$wb" # Wine gives its window the keyboard on a click
  sleep 0.5
  game_key "$wb" q
  game_wait_exit 30
  b_rc=$?
  [ "$a_rc" -eq 0 ] && [ "$b_rc" -eq 0 ] || { two_games_why="exit codes: A $a_rc, B $b_rc"; return 1; }
  log "  two games: B scored $b_score (the best), A threw twice (second $second) and kept its focus"
}

two_games_check
check two_games_keep_their_focus $? "${two_games_why} (shots/two-games-*.png)"
kill "${two_games_pids[@]}" 2>/dev/null
GAME_PID=""
game_stop
