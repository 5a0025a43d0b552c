#!/usr/bin/env bash
# The layer check on a small tree: each row is a file, one include in it, and whether the check
# must report it. Passes when exactly the marked rows are reported and the status says so.
set -euo pipefail
checker="$1"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

rows=(
  # file                   include                    reported
  "common/A.cpp            common/B.h                 no"
  "common/C.cpp            ui/Gui.h                   yes"   # up from the bottom
  "ui/A.cpp                common/DataFile.h          no"
  "physics/A.cpp           app/GameApp.h              yes"   # up two layers
  "physics/B.h             audio/SoundSystem.h        yes"   # beside
  "scene/A.cpp             physics/PhysicsSystem.h    yes"   # beside
  "audio/A.cpp             tests/Support.h            yes"   # tests sit on top
  "game/A.cpp              app/GameApp.h              no"    # the game runs in the app
  "app/A.cpp               game/PlayState.h           yes"   # the app does not reach into it
  "app/GameAppStartup.cpp  game/PlayState.h           no"    # but registers its states
  "app/B.cpp               scene/Ground.h             no"
  "throw/A.cpp             physics/PhysicsSystem.h    no"    # the throw sits on the physics
  "throw/B.cpp             scene/CuboidSceneNode.h    no"
  "throw/C.cpp             game/PlayState.h           yes"   # and below the game
  "physics/C.cpp           throw/Throw.h              yes"
  "scene/B.cpp             irrlicht.h                 no"    # not ours
  "ui/B.cpp                GL/gl.h                    no"
)
expected=""
for row in "${rows[@]}"; do
  read -r file inc reported _ <<<"$row"
  mkdir -p "$tree/$(dirname "$file")"
  printf '// fixture\n#include "%s"\n' "$inc" >>"$tree/$file"
  [ "$reported" = yes ] && expected+="$file:2:$inc"$'\n'
done
# An angle-bracket include and spaces after the hash count as well.
printf '#  include <game/PlayState.h>\n' >"$tree/ui/C.cpp"
expected+="ui/C.cpp:1:game/PlayState.h"$'\n'

set +e
out=$("$checker" "$tree")
status=$?
set -e
got=$(sed -nE 's/^([^:]+:[0-9]+): .* includes ([^ ]+) from .*$/\1:\2/p' <<<"$out" | sort)
want=$(printf '%s' "$expected" | sort)
if [ "$got" != "$want" ] || [ "$status" -ne 1 ]; then
  printf 'status %s\n--- reported\n%s\n--- expected\n%s\n' "$status" "$got" "$want"
  exit 1
fi

# A clean tree passes.
rm -rf "$tree"/*
mkdir -p "$tree/physics" && printf '#include "common/DataFile.h"\n' >"$tree/physics/A.cpp"
"$checker" "$tree" >/dev/null
echo "layer check: all cases as expected"
