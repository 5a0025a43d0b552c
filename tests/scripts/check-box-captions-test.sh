#!/usr/bin/env bash
# The caption check on a small tree. The base tree makes messages in the ways the game does (a
# literal over two lines, a constant, a brace-initialised message, a copied member, the
# presenter's own box call); each row adds one file and names the driver's list, and the check
# must pass or fail naming what it must.
set -euo pipefail
checker="$1"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

mkdir -p "$tree"/{app,audio,common,physics}
cat >"$tree/common/MessageBox.h" <<'SRC'
struct UserMessage {
    std::string caption;
};
UserMessage formatUserMessage(const char* caption, const char* format, ...);
SRC
cat >"$tree/physics/Reader.cpp" <<'SRC'
const char* const kParserCaption = "Parser Error";
void f(Result& r, const Result& other) { r.caption = kParserCaption; r.caption = other.caption; }
UserMessage g() { return UserMessage{"Brace Box", "text"}; }
SRC
cat >"$tree/audio/Sound.cpp" <<'SRC'
UserMessage h() { return formatUserMessage(
    "Sound Box", "code %d", 1); }
SRC
cat >"$tree/app/MessagePresenter.cpp" <<'SRC'
void show(const UserMessage& m) { SDL_ShowSimpleMessageBox(0, m.caption.c_str(), m.text.c_str(), 0); }
SRC
all="'Parser Error' 'Brace Box' 'Sound Box'"

rows=(
  # status | file added          | its source                                     | driver's list            | the report names
  "0|-|-|$all|knows all 3"
  "1|-|-|'Parser Error' 'Sound Box'|lacks 'Brace Box' (physics/Reader.cpp:3)"
  "1|-|-|$all 'Old Box'|lists 'Old Box'"
  "1|physics/Body.cpp|void b() { m.caption = \"Body Error\"; }|$all|lacks 'Body Error' (physics/Body.cpp:1)"
  "1|app/Warn.cpp|void w(const char* c) { formatUserMessage(c, \"x\"); }|$all|app/Warn.cpp:1: cannot read the caption 'c'"
  "1|audio/Direct.cpp|void d() { SDL_ShowSimpleMessageBox(0, \"Raw\", \"x\", 0); }|$all|audio/Direct.cpp:1: SDL_ShowSimpleMessageBox shows a box outside"
)
failures=0
for row in "${rows[@]}"; do
  IFS='|' read -r want file source list expect <<<"$row"
  [ "$file" = - ] || printf '%s\n' "$source" >"$tree/$file"
  printf 'GAME_BOX_CAPTIONS=(%s)\n' "$list" >"$tree/driver.sh"
  set +e
  out=$("$checker" "$tree" "$tree/driver.sh" 2>&1)
  status=$?
  set -e
  if [ "$status" -ne "$want" ] || ! grep -Fq -- "$expect" <<<"$out"; then
    printf 'row: %s\nstatus %s, expected %s; output:\n%s\n' "$row" "$status" "$want" "$out"
    failures=$((failures + 1))
  fi
  [ "$file" = - ] || rm "$tree/$file"
done
[ "$failures" -eq 0 ] && echo "caption check: all cases as expected"
