# Further checks of the Windows build under Wine, sourced by scripts/test-windows.sh after its
# own tests (they use its helpers: make_folder, start_game, find_window, capture, check ...):
#   direct3d9_matches_opengl     the ready sauna under Direct3D 9 and under OpenGL, in one run:
#                                a grid of regions and the shadow regions match
#   direct3d9_draws_the_shadows  under each driver the shadow regions are darker than the lit
#                                floor or bench beside them
#   direct3d9_draws_the_whisk    after a launch without a shove (the same flight on both
#                                drivers) the bucket with its whisk matches
#   window_shows_the_icon        the game window carries the exe's icon (32 and 16 pixels)
#   exe_resources                icon (16, 32, 48, 256), version strings and manifest, read by
#                                wrestool, icotool and objdump
#   window_larger_than_screen    a stored 1280 x 720 window on a 1024 x 768 screen: no warning
# Frames go to shots/ like the others'.

# Thresholds in 0-255 units, measured on this machine's Wine (llvmpipe) and kept with a margin:
# the worst cell of an 8 x 4 grid of mean absolute differences between the two drivers' frames
# (measured 4.4; 56 before Direct3D drew the shadows), the difference of a shadow region's mean
# brightness between the drivers (measured 1.2), how much darker than the lit surface beside it
# a shadow must be (measured 48 to 67 on both drivers; about 0 without shadows), and the mean
# difference over the bucket and the whisk after the throw (measured 5.3).
PARITY_GRID_MAX=14
PARITY_SHADOW_MAX=12
SHADOW_DARKER_MIN=25
PARITY_WHISK_MAX=14

# Shadow regions of the ready view (1280 x 720 pixels: x y w h), each with a lit region beside it:
# the figure's shadow on the bench behind it, the stove's and railing's shadow on the floor beside
# the stove (on Linux OpenGL: 65 against 114, and 64 against 131).
SHADOW_REGIONS=("figure 470 300 40 50 360 300 40 50" "stove 680 476 14 8 660 500 14 8")
# The bucket and the whisk in it, seen once the figure has fallen.
WHISK_REGION="500 210 80 170"

# parity_config DRIVER: the shipped settings with this driver and no steam (its puffs move).
parity_config() {
  sed -e "s/\"video_driver\" value=\"[^\"]*\"/\"video_driver\" value=\"$1\"/" \
      -e 's/"disable_steam_particles" value="false"/"disable_steam_particles" value="true"/' \
      "$game/config.xml"
}

# scaled X Y W H: a 1280 x 720 rectangle in the captured frame's pixels ($w x $h).
scaled() { echo "$(($1 * w / 1280)) $(($2 * h / 720)) $(($3 * w / 1280)) $(($4 * h / 720))"; }
# brightness FRAME X Y W H: mean grey (0-255) of a 1280 x 720 rectangle.
brightness() {
  local x y rw rh
  read -r x y rw rh <<< "$(scaled "$2" "$3" "$4" "$5")"
  convert "$1" -crop "${rw}x${rh}+${x}+${y}" +repage -colorspace gray \
    -format '%[fx:255*mean]' info: 2>/dev/null | head -n 1
}

# parity_run DRIVER NAME: the ready sauna (NAME-ready) and the end of a throw launched with Space
# (NAME-thrown), then Q.
parity_run() {
  local dir win
  dir=$(make_folder "parity-$2" none)
  parity_config "$1" > "$dir/config.xml"
  start_game "$dir"
  win=$(find_window "^$GAME_CAPTION" 120) || { wait_exit 5; return 1; }
  caption "$win" > "$work/$2-caption.txt"
  # The exe's icon on the window (Wine hands WM_SETICON on to X as _NET_WM_ICON).
  xprop -id "$win" _NET_WM_ICON 2>/dev/null | grep -o 'Icon ([0-9]* x [0-9]*)' > "$work/$2-icon.txt"
  wait_for_sauna "$win" "$2-ready" 60 || { wait_exit 5; return 1; }
  game_pointer_aside "$win"
  sleep 2
  capture "$win" "$2-ready"
  game_key "$win" space
  game_wait_throw 1 120 >/dev/null
  sleep 1
  capture "$win" "$2-thrown"
  game_key "$win" q
  wait_exit 30
}

if parity_run Direct3D9 d3d9 && parity_run OpenGL ogl; then
  read -r w h < <(identify -format '%w %h\n' "$work/shots/ogl-ready.png") # for scaled
  worst=$(worst_region "$work/shots/d3d9-ready.png" "$work/shots/ogl-ready.png" 8 4)
  log "Direct3D 9 against OpenGL: worst grid cell $worst (limit $PARITY_GRID_MAX)"
  shadow_gap=0
  darker_fail=""
  for region in "${SHADOW_REGIONS[@]}"; do
    read -r name sx sy sw sh lx ly lw lh <<< "$region"
    for driver in d3d9 ogl; do
      s=$(brightness "$work/shots/$driver-ready.png" "$sx" "$sy" "$sw" "$sh")
      l=$(brightness "$work/shots/$driver-ready.png" "$lx" "$ly" "$lw" "$lh")
      log "  $driver $name shadow $s, lit beside it $l"
      awk -v s="$s" -v l="$l" -v m="$SHADOW_DARKER_MIN" 'BEGIN { exit !(l - s >= m) }' ||
        darker_fail+=" $driver:$name($s vs $l)"
      eval "${driver}_$name=$s"
    done
    g=$(awk -v a="$(eval echo "\$d3d9_$name")" -v b="$(eval echo "\$ogl_$name")" \
        'BEGIN { d = a - b; print (d < 0) ? -d : d }')
    shadow_gap=$(awk -v a="$shadow_gap" -v b="$g" 'BEGIN { print (b > a) ? b : a }')
  done
  log "  shadow regions differ by up to $shadow_gap (limit $PARITY_SHADOW_MAX)"
  awk -v d="$worst" -v g="$shadow_gap" -v dm="$PARITY_GRID_MAX" -v gm="$PARITY_SHADOW_MAX" \
    'BEGIN { exit !(d <= dm && g <= gm) }'
  check direct3d9_matches_opengl $? "grid $worst, shadows $shadow_gap (shots/d3d9-ready.png, shots/ogl-ready.png)"
  [ -z "$darker_fail" ]
  check direct3d9_draws_the_shadows $? "not darker than the lit floor:$darker_fail"
  read -r x y rw rh <<< "$(scaled $WHISK_REGION)"
  d=$(difference "$work/shots/d3d9-thrown.png" "$work/shots/ogl-thrown.png" "$rw" "$rh" "$x" "$y")
  log "  bucket and whisk after the throw differ by $d (limit $PARITY_WHISK_MAX)"
  awk -v d="$d" -v m="$PARITY_WHISK_MAX" 'BEGIN { exit !(d <= m) }'
  check direct3d9_draws_the_whisk $? "bucket region differs by $d (shots/d3d9-thrown.png, shots/ogl-thrown.png)"
  grep -q 'Icon (32 x 32)' "$work/d3d9-icon.txt" && grep -q 'Icon (16 x 16)' "$work/d3d9-icon.txt"
  check window_shows_the_icon $? "_NET_WM_ICON: $(tr '\n' ' ' < "$work/d3d9-icon.txt")"
else
  check direct3d9_matches_opengl 1 "a driver's run did not reach the sauna (see $work/parity-*/output.txt)"
fi

# The exe's resources, as independent tools read them.
exe="$game/tumblor.exe"
res="$work/resources"
mkdir -p "$res"
problems=()
wrestool -x --type=group_icon "$exe" -o "$res/icon.ico" 2>/dev/null
sizes=$(icotool -l "$res/icon.ico" 2>/dev/null | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | sort -n | tr '\n' ' ')
[ "$sizes" = "16 32 48 256 " ] || problems+=("icon sizes '$sizes'")
# The version block's strings are UTF-16 keys each followed by its value.
wrestool -x -R --type=version "$exe" 2>/dev/null | tr -d '\000' > "$res/version.txt"
project_version=$("$root/scripts/check-version.sh")
for want in "ProductNameDoded Tumblor" "FileVersion$project_version" "ProductVersion$project_version" \
    "FileDescriptionDoded Tumblor - " "CompanyNameThe Doded Tumblor developers" \
    "LegalCopyrightCopyright (C) 2026 The Doded Tumblor developers. zlib licence."; do
  grep -qa "$want" "$res/version.txt" || problems+=("version lacks '$want'")
done
wrestool -x -R --type=24 "$exe" > "$res/manifest.xml" 2>/dev/null
for want in 'level="asInvoker"' "PerMonitorV2" "<dpiAware" "Microsoft.Windows.Common-Controls" \
    "supportedOS"; do
  grep -q "$want" "$res/manifest.xml" || problems+=("manifest lacks $want")
done
x86_64-w64-mingw32-objdump -p "$exe" > "$res/objdump.txt" 2>/dev/null
grep -q "Resource Directory \[.rsrc\]" "$res/objdump.txt" || problems+=("no resource directory")
grep -Eq "^Subsystem\s+0*2\b" "$res/objdump.txt" || problems+=("not a window program")
[ ${#problems[@]} -eq 0 ]
check exe_resources $? "${problems[*]} (files in $res)"

# A stored window larger than the screen: a 1024 x 768 screen of its own (Wine restarts on it).
"$wineserver" -k 2>/dev/null
small_display=""
small_fifo="$work/small-display"
XVFB_SCREEN=1024x768x24 "$root/tests/support/with-xvfb.sh" \
  bash -c 'echo "$DISPLAY" > "$0"; while [ -e "$0" ]; do sleep 0.2; done' "$small_fifo" &
small_server=$!
for ((i = 0; i < 100; i++)); do
  small_display=$(cat "$small_fifo" 2>/dev/null)
  [ -n "$small_display" ] && break
  sleep 0.1
done
if [ -n "$small_display" ]; then
  outer_display="$DISPLAY"
  export DISPLAY="$small_display"
  dir=$(make_folder small-screen shipped)
  start_game "$dir"
  win=$(find_window "^$GAME_CAPTION" 120)
  box=$(game_box_named 'Warning!')
  geometry=$(game_window_size "${win:-0}" | tr ' ' x)
  screen=$(game_screen_size)
  [ -n "$win" ] && capture "$win" small-screen
  [ -n "$win" ] && game_key "$win" q
  wait_exit 30
  log "1280 x 720 stored on a $screen screen: window $geometry"
  [ -n "$win" ] && [ -z "$box" ] && ! grep -q "Warning!\|stored configuration failed" "$dir/output.txt"
  check window_larger_than_screen $? "window '${win}', box '${box}', output: $(tail -n 3 "$dir/output.txt")"
  "$wineserver" -k 2>/dev/null
  export DISPLAY="$outer_display"
else
  check window_larger_than_screen 1 "no 1024 x 768 server"
fi
rm -f "$small_fifo"
wait "$small_server" 2>/dev/null
