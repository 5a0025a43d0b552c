#!/usr/bin/env bash
# Builds the fuzz targets (clang, ASan + UBSan, in build-fuzz/), makes their seed corpora from the
# content tool's generated data and the replays (committed and recorded by the test suite) and
# runs each target for a while. Exits non-zero on any finding and prints where the crashing input
# was saved.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
# SECONDS per target (default $FUZZ_SECONDS or 20); TARGETs default to every built one.
# TUMBLOR_DATA_DIR: the generated data folder (default build/game/data, made by scripts/setup.sh).
# TUMBLOR_TEST_REPLAYS: the replays the test suite recorded (default build/test-replays).
# Corpora grow in build-fuzz/fuzz/<target>/corpus between runs; findings go to
# build-fuzz/fuzz/findings/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

seconds="${1:-${FUZZ_SECONDS:-20}}"
shift || true
data="${TUMBLOR_DATA_DIR:-$root/build/game/data}"
bdir="$root/build-fuzz"
work="$bdir/fuzz"
jobs="${FUZZ_BUILD_JOBS:-$(nproc)}"

for f in cursor.dat scene.dat scene.vao font.png fontbignum.png ui.zip; do
  if [ ! -f "$data/$f" ]; then
    echo "fuzz.sh: $data/$f is missing; build the game data first (scripts/setup.sh)" >&2
    exit 2
  fi
done

source scripts/lib/ccache.sh
cmake -S . -B "$bdir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${ccache_cmake[@]}" \
  -DTUMBLOR_BUILD_FUZZERS=ON -DTUMBLOR_BUILD_TESTS=OFF -DTUMBLOR_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$bdir" --target fuzzers tumblor-data -j "$jobs"

# --- Seed corpora -------------------------------------------------------------------------------
seeds="$work/seeds"
rm -rf "$seeds"
mkdir -p "$seeds" "$work/findings"
tool="$bdir/tools/data/tumblor-data"
plain() { "$tool" unscramble "$1" "$2" >/dev/null; }
scrambled() { "$tool" scramble "$1" "$2" >/dev/null; }
seed() { mkdir -p "$seeds/$1"; cp "$2" "$seeds/$1/$3"; }

tmp="$work/tmp"
rm -rf "$tmp"; mkdir -p "$tmp"
plain "$data/cursor.dat" "$tmp/cursor.xml"
plain "$data/scene.dat" "$tmp/scene.xml"
scrambled "$tmp/cursor.xml" "$tmp/cursor.dat"
scrambled "$tmp/scene.xml" "$tmp/scene.dat"

for t in model_reader unscramble; do
  seed fuzz_$t "$tmp/cursor.dat" cursor-scrambled; seed fuzz_$t "$tmp/cursor.xml" cursor-plain
done
seed fuzz_scrambled_model_reader "$tmp/cursor.xml" cursor-plain
for t in lighting_reader unscramble; do
  seed fuzz_$t "$tmp/scene.dat" scene-scrambled; seed fuzz_$t "$tmp/scene.xml" scene-plain
done
seed fuzz_vertex_color_reader "$data/scene.vao" scene-vao

# Font images as raw pixels behind the target's header: format, width, height (u16 LE).
raw_font() {  # NAME IMAGE FORMAT-INDEX MAGICK-LAYOUT [CROP]
  local name=$1 image=$2 format=$3 layout=$4 crop=${5:-}
  local w h
  read -r w h < <(identify -format '%w %h\n' "$image" | head -n1)
  if [ -n "$crop" ]; then h=$((w * crop)); fi
  mkdir -p "$seeds/fuzz_font_glyphs"
  {
    printf "\\x$(printf %02x "$format")"
    printf "\\x$(printf %02x $((w & 255)))\\x$(printf %02x $((w >> 8)))"
    printf "\\x$(printf %02x $((h & 255)))\\x$(printf %02x $((h >> 8)))"
    convert "$image" -crop "${w}x${h}+0+0" +repage -depth 8 "$layout:-"
  } >"$seeds/fuzz_font_glyphs/$name"
}
# A few cells of each font keep one run short.
raw_font font-argb-8cells "$data/font.png" 0 bgra 8
raw_font font-rgb-8cells "$data/font.png" 1 rgb 8
raw_font bignum-rgb-1cell "$data/fontbignum.png" 1 rgb 1

mkdir -p "$tmp/ui"
unzip -q -o "$data/ui.zip" '*.png' -d "$tmp/ui"
mkdir -p "$seeds/fuzz_image_check"
cp "$data/font.png" "$data/fontbignum.png" "$tmp"/ui/*.png "$seeds/fuzz_image_check/"

# Replays: the golden throws, the throws the test suite recorded (build/test-replays, once the
# suite has run), one of them as a Windows editor saves it (CRLF, a byte-order mark) and in the
# first version of the format (a clock line, no simulation or checks).
mkdir -p "$seeds/fuzz_replay_reader"
for f in tests/data/replays/*.replay "${TUMBLOR_TEST_REPLAYS:-$root/build/test-replays}"/*.replay; do
  if [ -f "$f" ]; then cp "$f" "$seeds/fuzz_replay_reader/$(basename "$f" .replay)"; fi
done
first=tests/data/replays/neck-then-calf.replay
{ printf '\xef\xbb\xbf'; sed 's/$/\r/' "$first"; } >"$seeds/fuzz_replay_reader/windows-editor"
sed -e '1s/ 2$/ 1/' -e '/^simulation:/d' -e '/^check:/d' \
  -e 's/^kind: .*/&\nclock: 0x1.fc55555555555p+9/' "$first" >"$seeds/fuzz_replay_reader/version-1"

# The shipped configuration, and one with numbers and element types the reader refuses.
mkdir -p "$seeds/fuzz_config_reader"
cp app/config.xml "$seeds/fuzz_config_reader/shipped"
sed -e 's/"1280"/"4294967297"/' -e 's/"720"/"tall"/' \
  -e 's|<attributes>|&<stringarray name="x" count="3" value0="a"/>|' app/config.xml \
  >"$seeds/fuzz_config_reader/refused"

# Inputs that once broke a reader (tests/fuzz/regressions/<target>/) are replayed every run.
for dir in tests/fuzz/regressions/*/; do
  t=$(basename "$dir")
  mkdir -p "$seeds/$t"
  cp "$dir"* "$seeds/$t/"
done

# --- Runs ---------------------------------------------------------------------------------------
# Glyph images stay small (cutting and the textures cost per pixel): up to 10000 ARGB pixels.
# The descrambler does the same for every byte: short inputs give many more runs.
declare -A extra=([fuzz_font_glyphs]="-max_len=40005" [fuzz_unscramble]="-max_len=4096")

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for t in "$bdir"/tests/fuzz/fuzz_*; do [ -x "$t" ] && targets+=("$(basename "$t")"); done
fi

# A fixed seed by default: a run explores the same inputs every time (a prefix of a longer run
# with the same seed), so a finding reproduces and a clean long run vouches for the short ones.
# FUZZ_SEED=0 lets libFuzzer pick a fresh seed each run.
fuzz_seed="${FUZZ_SEED:-1}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
failed=()
for t in "${targets[@]}"; do
  corpus="$work/$t/corpus"
  mkdir -p "$corpus"
  log="$work/$t.log"
  echo "== $t: ${seconds}s"
  set +e
  "$bdir/tests/fuzz/$t" "$corpus" "$seeds/$t" -max_total_time="$seconds" -timeout=10 -seed="$fuzz_seed" \
    -print_final_stats=1 -artifact_prefix="$work/findings/$t-" ${extra[$t]:-} >"$log" 2>&1
  rc=$?
  set -e
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  echo "   executions: ${execs:-?}, corpus: $(ls "$corpus" | wc -l) inputs, log: $log"
  if [ $rc -ne 0 ]; then
    grep -E 'ERROR|SUMMARY|runtime error|deadly signal|Test unit written' "$log" | head -n 8 || true
    found=$(grep -o 'Test unit written to .*' "$log" | sed 's/Test unit written to //' || true)
    echo "   FINDING in $t (exit $rc); crashing input: ${found:-see $log}"
    failed+=("$t")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: findings in ${failed[*]}" >&2
  exit 1
fi
echo "fuzz.sh: no findings"
