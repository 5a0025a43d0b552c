#!/usr/bin/env bash
# Compares the captions of the messages the game can show in a box with the game driver's list
# (GAME_BOX_CAPTIONS in scripts/lib/game-driver.sh), which the scripts use to find and dismiss
# boxes. A caption is read where a message is made in the game's libraries: the first argument of
# formatUserMessage, a UserMessage's caption assigned or brace-initialised, each a string literal
# or a constant holding one in the same file. Fails, naming them, on a caption the driver lacks, a
# driver caption no message carries, a caption that cannot be read (give it a literal or a
# constant) and a box shown outside app/MessagePresenter.cpp (its caption would be missed).
# Usage: check-box-captions.sh [SOURCE_ROOT [DRIVER]]
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
driver="${2:-$root/scripts/lib/game-driver.sh}"
cd "$root"

mapfile -t sources < <(find app game ui audio scene physics common -type f \( -name '*.cpp' -o -name '*.h' \) \
  2>/dev/null | sort)
[ ${#sources[@]} -gt 0 ] || { echo "check-box-captions: no sources under $root" >&2; exit 1; }

# One line per finding: "caption<TAB>file:line" or "?<TAB>file:line<TAB>what".
findings=$(perl -0777 -ne '
  my $file = $ARGV;
  my %const;
  while (/\b(k\w+)\s*(?:\[\])?\s*=\s*"([^"]*)"/g) { $const{$1} = $2; }
  my $line = sub { 1 + (substr($_, 0, $_[0]) =~ tr/\n//) };
  my $value = sub {
    my ($expr, $at, $copy_ok) = @_;
    $expr =~ s/^\s+|\s+$//g;
    return if $expr eq "";    # an empty message
    if ($expr =~ /^"([^"]*)"$/) { print "$1\t$file:" . $line->($at) . "\n"; }
    elsif (exists $const{$expr}) { print "$const{$expr}\t$file:" . $line->($at) . "\n"; }
    elsif (!$copy_ok) { print "?\t$file:" . $line->($at) . "\t$expr\n"; }
  };
  while (/\bformatUserMessage\s*\(\s*([^,()]*),/g) {
    my ($arg, $at) = ($1, $-[0]);
    next if $arg =~ /^\s*const\b/;    # the declaration and the definition
    $value->($arg, $at, 0);
  }
  # A caption copied from a variable or a member (m.caption = caption) is no new one.
  while (/\.caption\s*=\s*([^;]*);/g) {
    my ($expr, $at) = ($1, $-[0]);
    $value->($expr, $at, scalar($expr =~ /^\s*[a-z]\w*(?:(?:\.|->)\w+)*\s*$/));
  }
  while (/(?<!struct\s)\bUserMessage\s*\w*\s*\{\s*([^,}]*)[,}]/g) {
    my ($expr, $at) = ($1, $-[0]);
    $value->($expr, $at, 0);
  }
  while (/\b(SDL_ShowSimpleMessageBox|SDL_ShowMessageBox|MessageBox[AW]?)\s*\(/g) {
    next if $file eq "app/MessagePresenter.cpp";
    print "!\t$file:" . $line->($-[0]) . "\t$1\n";
  }
' "${sources[@]}")

status=0
while IFS=$'\t' read -r caption where what; do
  case "$caption" in
    '?') echo "check-box-captions: $where: cannot read the caption '$what' of a message (use a literal or a constant)" >&2
         status=1 ;;
    '!') echo "check-box-captions: $where: $what shows a box outside app/MessagePresenter.cpp" >&2
         status=1 ;;
  esac
done <<<"$findings"

mapfile -t listed < <(bash -c 'source "$1" && printf "%s\n" "${GAME_BOX_CAPTIONS[@]}"' _ "$driver")
in_source=$(awk -F'\t' '$1 != "?" && $1 != "!" { print $1 }' <<<"$findings" | sort -u)
[ -n "$in_source" ] || { echo "check-box-captions: no message caption found under $root" >&2; exit 1; }
while IFS= read -r caption; do
  printf '%s\n' "${listed[@]}" | grep -Fxq -- "$caption" && continue
  where=$(awk -F'\t' -v c="$caption" '$1 == c { print $2 }' <<<"$findings" | tr '\n' ' ')
  echo "check-box-captions: GAME_BOX_CAPTIONS in $driver lacks '$caption' (${where% })" >&2
  status=1
done <<<"$in_source"
for caption in "${listed[@]}"; do
  grep -Fxq -- "$caption" <<<"$in_source" && continue
  echo "check-box-captions: GAME_BOX_CAPTIONS in $driver lists '$caption', which no message carries" >&2
  status=1
done
[ "$status" -eq 0 ] && echo "check-box-captions: the driver knows all $(wc -l <<<"$in_source") message-box captions"
exit "$status"
