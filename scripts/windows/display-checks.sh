# Display checks of the Windows build under Wine, sourced by scripts/test-windows.sh (they use
# its helpers: make_folder, start_game, find_window, capture, check ...):
#   full_screen_covers_the_screen_<driver>  a 1000 x 600 window: F11 covers the whole screen
#                                with no frame (a borderless window, no mode change) and the
#                                sauna, F11 again gives the window back at its size; OpenGL and
#                                Direct3D 9 (whose device is reset at each size)
#   escape_closes_the_help_first  with the keys shown, Escape closes them and the game goes on;
#                                a second Escape quits with exit code 0
#   hud_scales_with_the_window   a 1280 x 1024 window draws the HUD larger, from the fonts'
#                                finer images (none missing), and the launch button takes a click
# Frames go to shots/ like the others'.

# display_config DRIVER W H: the shipped settings with this driver and window size.
display_config() {
  sed -e "s/\"video_driver\" value=\"[^\"]*\"/\"video_driver\" value=\"$1\"/" \
      -e "s/\"resolution_width\" value=\"[0-9]*\"/\"resolution_width\" value=\"$2\"/" \
      -e "s/\"resolution_height\" value=\"[0-9]*\"/\"resolution_height\" value=\"$3\"/" \
      "$game/config.xml"
}

# no_player_settings: each run here reads its folder's config.xml, not settings an earlier run
# stored for the player (F11 stores the display), and the checks after these find none either.
no_player_settings() {
  find "$WINEPREFIX/drive_c/users" -path '*AppData/Roaming/doded-tumblor/config.xml' -delete 2>/dev/null
}

# placement WINDOW: "X Y W H" of the window on the screen.
placement() {
  xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}

# wait_placement WINDOW PATTERN: polls (10 s at most) until placement matches the awk condition
# PATTERN over x y w h; prints the last placement seen.
wait_placement() {
  local i p
  for ((i = 0; i < 50; i++)); do
    p=$(placement "$1")
    echo "$p" | awk "{ x = \$1; y = \$2; w = \$3; h = \$4 } END { exit !($2) }" && break
    sleep 0.2
  done
  echo "$p"
}

read -r screen_w screen_h < <(game_screen_size)
for driver in OpenGL Direct3D9; do
  no_player_settings
  dir=$(make_folder "full-screen-$driver" none)
  display_config "$driver" 1000 600 > "$dir/config.xml"
  start_game "$dir"
  ok=1 seen=""
  if win=$(find_window "^$GAME_CAPTION" 120) && wait_for_sauna "$win" "full-$driver-window" 60; then
    game_key "$win" F11
    full=$(wait_placement "$win" "x == 0 && y == 0 && w == $screen_w && h == $screen_h")
    sleep 1
    capture "$win" "full-$driver-screen"
    game_fills_frame "$work/shots/full-$driver-screen.png" &&
      [ "$full" = "0 0 $screen_w $screen_h" ] && ok=0
    game_key "$win" F11
    back=$(wait_placement "$win" "w >= 996 && w <= 1000 && h == 600")
    echo "$back" | awk '{ exit !($3 >= 996 && $3 <= 1000 && $4 == 600) }' || ok=1
    seen="full screen at '$full', back at '$back' (screen ${screen_w}x$screen_h)"
    # The driver asked for is the one that draws (the caption names it).
    caption "$win" | grep -q "$([ $driver = OpenGL ] && echo OpenGL || echo Direct3D)" || ok=1
    game_key "$win" q
  fi
  wait_exit 30
  check "full_screen_covers_the_screen_$driver" $ok "$seen (output: $(tail -n 3 "$dir/output.txt"))"
done

# Escape closes the keys first; with nothing open it quits.
no_player_settings
dir=$(make_folder escape shipped)
start_game "$dir"
ok=1
if win=$(find_window "^$GAME_CAPTION" 120) && wait_for_sauna "$win" escape-sauna 60; then
  game_key "$win" F1
  sleep 2
  capture "$win" escape-help
  game_key "$win" Escape
  sleep 2
  game_alive && { game_key "$win" Escape; wait_exit 30 && ok=0; }
fi
game_alive && { game_stop; wait_exit 5; }
check escape_closes_the_help_first $ok "output: $(tail -n 3 "$dir/output.txt")"

# A window 1024 pixels high: the HUD drawn 1024/720 times its size, from the finer fonts.
no_player_settings
dir=$(make_folder hud-large none)
display_config OpenGL 1280 1024 > "$dir/config.xml"
start_game "$dir"
ok=1
if win=$(find_window "^$GAME_CAPTION" 120) && wait_for_sauna "$win" hud-large 60; then
  game_pointer_aside "$win"
  sleep 1
  capture "$win" hud-large
  read -r w h < <(game_window_size "$win")
  [ "$h" -ge 1000 ] || ok=2 # the window has the height asked for (Wine trims a few pixels)
  # The launch button, scaled with the HUD, still takes a press in the bottom-right corner.
  xdotool mousemove --window "$win" $((w - 60)) $((h - 50)) click 1 >/dev/null 2>&1
  [ $ok = 1 ] && game_wait_throw 1 180 >/dev/null && ! grep -q "cannot be read" "$dir/output.txt" &&
    ok=0
  game_key "$win" q
fi
wait_exit 30
check hud_scales_with_the_window $ok "output: $(tail -n 3 "$dir/output.txt")"
no_player_settings
