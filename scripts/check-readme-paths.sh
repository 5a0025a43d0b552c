#!/usr/bin/env bash
# Fails when README.md names a path that does not exist.
#   scripts/check-readme-paths.sh [ROOT [BUILD_DIR]]   (ROOT: the repository, by default this
#                                                        script's; BUILD_DIR: a configured build)
# Every word in backquotes that starts with one of the repository's folders is checked in ROOT:
# a file, a folder, or a file stem (`game/HeadlessGame` for its .h and .cpp). A word under build/
# is checked in BUILD_DIR when that build has made the folder below build/ it names (a build that
# has not made build/windows/ says nothing about it). Words with placeholders (*, <, $, %) are
# passed over. Each problem is printed as "README.md:LINE: ..." and the exit status is 1.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
build="${2:-}"
readme="$root/README.md"
[ -f "$readme" ] || { echo "readme paths: no README.md under $root" >&2; exit 2; }

folders='app|game|physics|scene|ui|audio|common|tools|tests|bench|scripts|cmake|packaging|debian'
exists() { # path: a file, a folder or a stem
  [ -e "$1" ] && return 0
  compgen -G "$1.*" >/dev/null
}

bad=0 checked=0
while IFS=: read -r line span; do
  for word in ${span//\`/ }; do
    word="${word%[,.;:)]}"
    word="${word#./}"
    case "$word" in *[\*\<\$%]*) continue ;; esac
    if [[ "$word" =~ ^($folders)/ ]]; then
      checked=$((checked + 1))
      exists "$root/$word" || { echo "README.md:$line: $word does not exist"; bad=1; }
    elif [[ "$word" =~ ^build/([^/]+) ]] && [ -n "$build" ]; then
      [ -e "$build/${BASH_REMATCH[1]}" ] || continue
      checked=$((checked + 1))
      exists "$build/${word#build/}" || { echo "README.md:$line: $word is not in the build"; bad=1; }
    fi
  done
done < <(grep -noE '`[^`]+`' "$readme")
[ "$checked" -gt 0 ] || { echo "readme paths: no path found in $readme" >&2; exit 2; }
exit "$bad"
