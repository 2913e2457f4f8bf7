#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang (libFuzzer, ASan, UBSan)
# and runs each for a while. Installs clang first when it is missing.
#
#   tools/fuzz.sh [target|all] [seconds per target]
#
# Targets: sff (open, show, save, reopen an archive), decoders (sprite
# payload codecs and decode filters), palette (palette files), tokenizer,
# detect (text encoding detection), xml, wav, snd (open, save, reopen a sound
# archive), mugensyntax (lines through the MUGEN checker), luasyntax (reading a
# document's bytes and highlighting them as Lua), fnt (importing an old bitmap
# font), air (an animation list read, edited through its model and undone),
# def (a project's definitions read, edited and undone), cmd (a command file
# read, its command list sorted, duplicated, moved and undone).
# Default: all, 60 seconds each.
#
# Each target starts from the small inputs that fuzz_seeds writes, plus the
# small files of its kind in ../shared/corpus when that folder exists. What it
# learns stays in build/fuzz/corpus/<target> for the next run; a failing
# input is written to build/fuzz/crashes/<target>/ and the run ends non-zero.
# Reproduce one with: build/fuzz/fuzz/fuzz_<target> <file>
set -euo pipefail
cd "$(dirname "$0")/.."

# Every tests/fuzz/fuzz_<target>.cpp but the seed writer, as CMake builds them.
all=()
for src in tests/fuzz/fuzz_*.cpp; do
  t=${src#tests/fuzz/fuzz_}
  t=${t%.cpp}
  [ "$t" = seeds ] || all+=("$t")
done
target=${1:-all}
seconds=${2:-60}
if [ "$target" = all ]; then
  targets=("${all[@]}")
elif [[ " ${all[*]} " == *" $target "* ]]; then
  targets=("$target")
else
  echo "fuzz: unknown target '$target' (one of: ${all[*]}, all)" >&2
  exit 2
fi

luabind_dir=$(./tools/setup.sh --fuzz | sed -n 's/^LUABIND_SOURCE_DIR=//p')
build=${TQ_FUZZ_BUILD_DIR:-build/fuzz}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
      -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
      -DTQ_FUZZ=ON -DTQ_TESTS=OFF -DTQ_BENCHMARKS=OFF -DTQ_SANITIZE=OFF \
      -DLUABIND_SOURCE_DIR="$luabind_dir" >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target fuzz_seeds "${targets[@]/#/fuzz_}"

bin="$build/fuzz"
seeds="$build/seeds"
rm -rf "$seeds"
"$bin/fuzz_seeds" "$seeds"

# Sample files of the target's kind, at most 64 KiB each (larger ones slow
# every run down), with the selector byte the target reads first.
corpus=../shared/corpus
add_samples() { # target prefix-byte-or-empty name-patterns...
  local t=$1 prefix=$2
  shift 2
  [ -d "$corpus" ] || return 0
  local out="$seeds/$t/samples" expr=() f
  for p in "$@"; do expr+=(-o -iname "$p"); done
  mkdir -p "$out"
  while IFS= read -r -d '' f; do
    { [ -n "$prefix" ] && printf "\\x$prefix"; cat "$f"; } > "$out/$(basename "$f")"
  done < <(find "$corpus" -type f -size -65k \( "${expr[@]:1}" \) -print0)
}
add_samples sff "" "*.sff"
add_samples palette 00 "*.act"
add_samples tokenizer 01 "*.cns" "*.st" "*.air" "*.cmd" "*.def"
add_samples detect 00 "*.cns" "*.st" "*.air" "*.cmd" "*.def" "*.txt"
add_samples wav "" "*.wav"
add_samples snd "" "*.snd"
add_samples mugensyntax "" "*.cns" "*.st" "*.air" "*.cmd" "*.def"
add_samples fnt "" "*.fnt"
add_samples air "" "*.air"
add_samples def "" "*.def"
add_samples cmd "" "*.cmd"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS="${LSAN_OPTIONS:-}:suppressions='$PWD/tests/lsan.supp'"
[ -x /usr/lib/llvm-14/bin/llvm-symbolizer ] &&
  export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer

failed=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/crashes/$t" "$build/logs" "$seeds/$t"
  log="$build/logs/$t.log"
  echo "fuzz: $t for ${seconds}s (log: $log)" >&2
  if "$bin/fuzz_$t" "$build/corpus/$t" "$seeds/$t" -max_total_time="$seconds" -timeout=25 \
       -rss_limit_mb=4096 -print_final_stats=1 \
       -artifact_prefix="$build/crashes/$t/" > "$log" 2>&1; then
    grep -E "^stat::(number_of_executed_units|peak_rss_mb|new_units_added)" "$log" |
      sed "s/^/  /" >&2 || true
  else
    failed+=("$t")
    echo "fuzz: $t FAILED; the report:" >&2
    grep -E -A40 "^==[0-9]+==ERROR|runtime error|^fuzz: |ERROR: libFuzzer" "$log" | head -60 >&2 || tail -40 "$log" >&2
  fi
done

if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzz: failures in ${failed[*]}; inputs in $build/crashes/" >&2
  exit 1
fi
echo "fuzz: ${#targets[@]} target(s) ran ${seconds}s each without a failure" >&2
