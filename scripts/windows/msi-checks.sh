# The Windows installer (build/tumblor-windows.msi), sourced by scripts/test-windows.sh after its
# other tests (it uses their helpers and the Linux game's record, $work/linux-record.replay):
#   msi_tables             msidump and msiinfo read the Start-menu shortcut, the .replay
#                          association, the upgrade rows and the version
#   msi_installs           msiexec /i, quietly: every file of the game folder, the same bytes, in
#                          the per-user Programs folder; the shortcut; the "Apps and features"
#                          entry (name, version, publisher, icon, uninstall); licenses/ with an
#                          entry for every DLL
#   msi_game_plays         the installed game, started in its folder, shows the sauna; a shove
#                          scores
#   msi_opens_replay       the association's command line, run from another folder, plays the
#                          Linux game's record to its recorded score (needs the game's FILE.replay
#                          argument and its change into its own folder)
#   msi_upgrade_replaces   a newer version installed over it leaves one entry, of the newer version
#   msi_uninstalls_clean   msiexec /x: no installed file, shortcut, association or entry is left;
#                          the records in %APPDATA%\doded-tumblor are untouched
msi="$root/build/tumblor-windows.msi"
msi_work="$work/msi"
mkdir -p "$msi_work"
msi_version=$("$root/scripts/check-version.sh")
winpath() { "$wine" winepath -w "$1" 2>/dev/null | tr -d '\r'; }
# reg_query KEY: every value under KEY and its subkeys, as Wine's reg prints them.
reg_query() { "$wine" reg query "$1" /s 2>/dev/null | tr -d '\r'; }
# uninstall_entries: the "Apps and features" entries named Doded Tumblor, per user and per machine.
uninstall_entries() {
  local root_key
  for root_key in HKCU HKLM; do
    reg_query "$root_key\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" |
      awk '/^HKEY/ { key = $0 } /DisplayName[ \t]+REG_SZ[ \t]+Doded Tumblor$/ { print key }'
  done
}
# files_of DIR: "sha256  relative-path" of every file under DIR, sorted.
files_of() { (cd "$1" 2>/dev/null && find . -type f -print0 | sort -z | xargs -0r sha256sum); }

if [ ! -f "$msi" ]; then
  check msi_tables 1 "no $msi (scripts/build-windows.sh builds it)"
else
  # --- The tables, as msidump and msiinfo read them -------------------------------------------
  problems=()
  (cd "$msi_work" && msidump -t "$msi" >/dev/null 2>&1)
  shortcut=$(tr -d '\r' < "$msi_work/Shortcut.idt" 2>/dev/null | tail -n +4)
  registry=$(tr -d '\r' < "$msi_work/Registry.idt" 2>/dev/null | tail -n +4)
  upgrade=$(tr -d '\r' < "$msi_work/Upgrade.idt" 2>/dev/null | tail -n +4)
  awk -F '\t' '$2 == "ProgramMenuFolder" && $3 == "Doded Tumblor" && $5 == "[INSTALLFOLDER]tumblor.exe" &&
    $9 == "tumblor.ico" { ok = 1 } END { exit !ok }' <<< "$shortcut" ||
    problems+=("no Start-menu shortcut to tumblor.exe with the icon: $shortcut")
  for want in 'Software\Classes\.replay		DodedTumblor.Replay' \
      'Software\Classes\DodedTumblor.Replay\shell\open\command		"[INSTALLFOLDER]tumblor.exe" "%1"'; do
    grep -qF "$want" <<< "$registry" || problems+=("Registry lacks '$want'")
  done
  upgrade_code=$(msiinfo export "$msi" Property | tr -d '\r' | awk -F '\t' '$1 == "UpgradeCode" { print toupper($2) }')
  awk -F '\t' -v code="$upgrade_code" -v v="$msi_version" '$1 == code && $3 == v && $7 == "WIX_UPGRADE_DETECTED" { ok = 1 }
    END { exit !ok }' <<< "$upgrade" || problems+=("no upgrade row for $upgrade_code below $msi_version: $upgrade")
  "$root/scripts/check-version.sh" "$msi" >/dev/null 2>&1 || problems+=("ProductVersion is not $msi_version")
  [ ${#problems[@]} -eq 0 ]
  check msi_tables $? "${problems[*]}"

  # --- Install, quietly ---------------------------------------------------------------------
  "$wine" msiexec /i "$(winpath "$msi")" /qn /l*v "$(winpath "$msi_work/install.log")" >/dev/null 2>&1
  install_rc=$?
  installed=$(find "$WINEPREFIX/drive_c/users" -type d -path '*AppData/Local/Programs/Doded Tumblor' 2>/dev/null | head -n 1)
  start_menu_lnk=$(find "$WINEPREFIX/drive_c" -name 'Doded Tumblor.lnk' 2>/dev/null | head -n 1)
  problems=()
  [ "$install_rc" -eq 0 ] || problems+=("msiexec /i exited with $install_rc (log: $msi_work/install.log)")
  [ -n "$installed" ] || problems+=("nothing in the per-user Programs folder")
  if [ -n "$installed" ]; then
    diff <(files_of "$game") <(files_of "$installed") > "$msi_work/files.diff" ||
      problems+=("the installed files differ from the game folder's ($msi_work/files.diff)")
  fi
  [ -n "$installed" ] && { "$root/scripts/windows/check-licenses.sh" "$installed" > "$msi_work/licenses.txt" 2>&1 ||
    problems+=("$(cat "$msi_work/licenses.txt")"); }
  [[ "$start_menu_lnk" == *"Start Menu/Programs/Doded Tumblor.lnk" ]] || problems+=("no Start-menu shortcut")
  entry=$(uninstall_entries | head -n 1)
  [ -n "$entry" ] && reg_query "$entry" > "$msi_work/entry.txt"
  for want in "DisplayVersion[[:space:]]+REG_SZ[[:space:]]+$msi_version\$" \
      'Publisher[[:space:]]+REG_SZ[[:space:]]+The Doded Tumblor developers$' \
      'UninstallString[[:space:]]+REG_(EXPAND_)?SZ[[:space:]]+.*[Mm]si[Ee]xec.*/X'; do
    grep -Eq "$want" "$msi_work/entry.txt" 2>/dev/null || problems+=("the Apps and features entry lacks /$want/")
  done
  # The entry's icon: the product's ProductIcon, the installer's cached copy of tumblor.ico.
  product_icon=$(for k in 'HKCU\Software\Microsoft\Installer\Products' 'HKLM\Software\Classes\Installer\Products'; do
      reg_query "$k"; done | awk '/^HKEY/ { key = $0 } /ProductName[ \t]+REG_SZ[ \t]+Doded Tumblor$/ { print key }' |
    head -n 1 | xargs -r -d '\n' "$wine" reg query 2>/dev/null | tr -d '\r' |
    sed -n 's/^[[:space:]]*ProductIcon[[:space:]]*REG_SZ[[:space:]]*//p')
  icon_file=$("$wine" winepath -u "$product_icon" 2>/dev/null | tr -d '\r')
  icotool -l "$icon_file" 2>/dev/null | grep -q 'width=32' ||
    problems+=("the entry's icon ('$product_icon') is not the game's icon")
  [ ${#problems[@]} -eq 0 ]
  check msi_installs $? "${problems[*]}"

  # --- The installed game, started in its folder: the sauna, a shove that scores ---------------
  if [ -n "$installed" ]; then
    game_start "$installed" "$msi_work/play.txt" "$wine" tumblor.exe
    win=$(find_window "^$GAME_CAPTION" 120)
    score=""
    if [ -n "$win" ] && wait_for_sauna "$win" msi-sauna 60; then
      game_pointer_aside "$win"
      sleep 1
      shove "$win" >/dev/null && score=$(wait_for_throw)
      capture "$win" msi-score
      game_key "$win" q
    fi
    wait_exit 30
    play_rc=$?
    [ -n "$score" ] && [ "$score" -gt 0 ] && [ "$play_rc" -eq 0 ]
    check msi_game_plays $? "score '$score', exit code $play_rc (output: $(tail -n 3 "$msi_work/play.txt"))"

    # --- A replay opened the way a double click opens it --------------------------------------
    # The command the association registered, with the file for %1, run from another folder.
    # NEEDS the game's command-line argument (tumblor.exe FILE.replay plays it) and its change
    # into its own folder: until both are in, this check fails.
    command=$(reg_query 'HKCU\Software\Classes\DodedTumblor.Replay\shell\open\command' |
      sed -n 's/^[[:space:]]*(Default)[[:space:]]*REG_SZ[[:space:]]*//p' | head -n 1)
    record="$work/linux-record.replay"
    exe=$(sed -n 's/^"\([^"]*\)" "%1"$/\1/p' <<< "$command")
    recorded=$(sed -n 's/^score: \([0-9]*\) .*/\1/p' "$record" 2>/dev/null)
    replayed=""
    if [ -n "$exe" ] && [ -n "$recorded" ]; then
      mkdir -p "$msi_work/elsewhere"
      game_start "$msi_work/elsewhere" "$msi_work/replay.txt" "$wine" "$exe" "$(winpath "$record")"
      win=$(find_window "^$GAME_CAPTION" 120)
      if [ -n "$win" ]; then
        wait_for_sauna "$win" msi-replay 60
        replayed=$(game_wait_throw 1 90)
        capture "$win" msi-replayed
        game_key "$win" q
      fi
      wait_exit 30
    fi
    [ -n "$replayed" ] && [ "$replayed" = "$recorded" ]
    check msi_opens_replay $? "command '$command', recorded score '${recorded}', played '${replayed}' (output: $(tail -n 3 "$msi_work/replay.txt" 2>/dev/null))"
  else
    check msi_game_plays 1 "not installed"
    check msi_opens_replay 1 "not installed"
  fi

  # --- A newer version replaces it ------------------------------------------------------------
  # The same folder as the next patch version: its files and its single entry replace the old.
  newer_version="${msi_version%.*}.$(( ${msi_version##*.} + 1 ))"
  newer="$msi_work/tumblor-newer.msi"
  "$root/scripts/windows/make-msi.sh" "$game" "$newer_version" "$root/build/windows-obj/app/tumblor.ico" "$newer" \
    > "$msi_work/newer.log" 2>&1
  "$wine" msiexec /i "$(winpath "$newer")" /qn >/dev/null 2>&1
  upgrade_rc=$?
  entries=$(uninstall_entries)
  versions=$(for e in $entries; do reg_query "$e" | sed -n 's/^[[:space:]]*DisplayVersion[[:space:]]*REG_SZ[[:space:]]*//p'; done | tr '\n' ' ')
  [ "$upgrade_rc" -eq 0 ] && [ "$versions" = "$newer_version " ] && [ -f "$installed/tumblor.exe" ]
  check msi_upgrade_replaces $? "msiexec /i of $newer_version exited with $upgrade_rc; entries' versions: '$versions'"

  # --- Uninstall: nothing installed is left, the records are -----------------------------------
  # The records the games wrote, which nothing of the installer may touch.
  records=$(find "$WINEPREFIX/drive_c/users" -type d -path '*AppData/Roaming/doded-tumblor' 2>/dev/null | head -n 1)
  files_of "$records" > "$msi_work/records-before.txt"
  "$wine" msiexec /x "$(winpath "$newer")" /qn >/dev/null 2>&1
  uninstall_rc=$?
  "$wineserver" -w 2>/dev/null
  problems=()
  [ "$uninstall_rc" -eq 0 ] || problems+=("msiexec /x exited with $uninstall_rc")
  [ -n "$installed" ] && [ -e "$installed" ] && problems+=("left: $(cd "$installed" && find . | head -n 5 | tr '\n' ' ')")
  [ -n "$start_menu_lnk" ] && [ -e "$start_menu_lnk" ] && problems+=("the Start-menu shortcut is left")
  [ -n "$(uninstall_entries)" ] && problems+=("the Apps and features entry is left")
  reg_query 'HKCU\Software\Classes\DodedTumblor.Replay\shell\open\command' | grep -q 'tumblor.exe' &&
    problems+=("the .replay association is left")
  files_of "$records" > "$msi_work/records-after.txt"
  [ -s "$msi_work/records-before.txt" ] || problems+=("no records to keep (the earlier tests wrote none)")
  cmp -s "$msi_work/records-before.txt" "$msi_work/records-after.txt" ||
    problems+=("the records in $records changed")
  [ ${#problems[@]} -eq 0 ]
  check msi_uninstalls_clean $? "${problems[*]}"
fi
