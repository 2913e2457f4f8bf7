#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang (libFuzzer, ASan, UBSan)
# and runs each for a while. Installs clang first when it is missing.
#
#   tools/fuzz.sh [target|all] [seconds per target]
#
# Targets: sff (open, show, save, reopen an archive), decoders (sprite
# payload codecs and decode filters), palette (palette files), tokenizer,
# detect (text encoding detection), xml, wav (a WAV file loaded into a sound,
# the archive saved and reopened), snd (open, save, reopen a sound archive),
# mugensyntax (decoded bytes through the MUGEN checker with the shipped
# vocabulary), luasyntax (reading a document's bytes and highlighting them as
# Lua), fnt (importing an old bitmap font); and the documents a user opens,
# edits and saves, each read from a file with the shipped vocabulary, saved
# unedited (which must give the bytes back), edited, undone, saved and
# reopened: air (an animation list through its model), def (a project's
# definitions), cmd (a command file, its command list sorted, duplicated and
# moved), states (a state file, a controller typed in); project (a DEF with
# the files it names opened, saved, copied for a test run and reopened),
# sndlist and sprlist (sound and sprite lists imported, undone, redone and
# saved); datafiles (history, shortcuts, icon sets, language packs, snippets);
# imagepal (an image read as a palette, written as ACT and read back);
# completer (the code editor's word lists read, each prefix typed);
# snippets (a snippet file opened in the snippet editor, written, reread);
# dialogfiles (a PalFX template loaded into the PalFX editor, a sprite sheet
# opened and detected in the sheet importer); pictures (an image file opened
# in the image editor window, drawn on, flipped, reformatted, merged, saved as
# PNG and PCX and reopened, and opened as a palette); script (the bytes as
# operations of a hostile script over every bound class, method and property,
# with handlers and finalisers that collect, delete and replace while the
# toolkit calls them, in the state the script host builds, with a small
# project of its own open, and every bound member called from each kind of
# code the scripts' rule tells apart, signals connected to every slot and
# every property set through setProperty; a widget moved where a work of the
# toolkit goes on with it, a change refused where the rule leaves the code
# free or that no work in progress needs, or two routes to one member
# answering unlike, fails the run at once, crash or not); render (an animation file's frames
# and boxes drawn by the sprite and offset views at several zooms and view
# positions, the boxes edited).
# Default: all, 60 seconds each.
#
# Environment: TQ_FUZZ_BUILD_DIR, the build folder (default build/fuzz);
# TQ_FUZZ_JOBS, the number of build jobs (default: every core);
# TQ_FUZZ_FLAGS, more options for libFuzzer (e.g. "-fork=3 -ignore_crashes=1"
# to go on past a failure, each failing input kept); TQ_FUZZ_SCRIPT_PASS,
# parts of the script target's own failure texts ('|' between them) that it
# passes over, telling each once with the time it was met: faults known and
# open, so that a run goes on to the others.
#
# Inputs grow past the starting ones: libFuzzer's length control would keep
# every mutation within the largest starting input for as long as a run of
# a few inputs a second lasts (-len_control=0 lifts it), up to a length
# each target can use (-max_len: the script target's operations read a few
# bytes each, and a few kilobytes run its budget out).
#
# Each target starts from the small inputs that fuzz_seeds writes, plus the
# small files of its kind in ../shared/corpus when that folder exists. What it
# learns stays in <build>/corpus/<target> for the next run; a failing input is
# written to <build>/crashes/<target>/ and the run ends non-zero. Each target
# reports how many inputs it ran and the coverage it reached; a run too short
# to get far past its starting inputs is named as such (the document targets
# run a few inputs a second under the sanitizers: give them minutes).
# Reproduce a failure with: <build>/fuzz/fuzz_<target> <file>, with
# ASAN_OPTIONS=max_free_fill_size=4096 as the run had it (freed memory filled,
# below).
#
#   tools/fuzz.sh replay [target|all]
#
# replays the failing inputs kept in tests/fuzz/findings/<target>/ (each
# under the runs' timeout and options, with its time) and ends non-zero when
# one fails. An input named open-* shows a fault whose mend has not landed
# yet: it is left out until then (its README tells what it shows).
set -euo pipefail
cd "$(dirname "$0")/.."

replay=false
if [ "${1:-}" = replay ]; then
  replay=true
  shift
fi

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
jobs=${TQ_FUZZ_JOBS:-$(nproc)}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
      -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
      -DTQ_FUZZ=ON -DTQ_TESTS=OFF -DTQ_BENCHMARKS=OFF -DTQ_SANITIZE=OFF \
      -DLUABIND_SOURCE_DIR="$luabind_dir" >/dev/null
cmake --build "$build" --parallel "$jobs" --target fuzz_seeds "${targets[@]/#/fuzz_}"
# Absolute: the script target works in a temporary folder (the files a
# script writes land there), and libFuzzer writes its findings afterwards.
build=$(cd "$build" && pwd)

bin="$build/fuzz"
seeds="$build/seeds"
rm -rf "$seeds"
"$bin/fuzz_seeds" "$seeds"

# Sample files of the target's kind, at most 64 KiB each (larger ones slow
# every run down), with the selector byte the target reads first.
corpus=../shared/corpus
# Named by their path under the corpus, so that the many files of the same
# name in different folders (kfm.cns, common1.cns...) are all kept.
add_samples() { # target prefix-byte-or-empty name-patterns...
  local t=$1 prefix=$2
  shift 2
  [ -d "$corpus" ] && [[ " ${targets[*]} " == *" $t "* ]] || return 0
  local out="$seeds/$t/samples" expr=() f name
  for p in "$@"; do expr+=(-o -iname "$p"); done
  mkdir -p "$out"
  while IFS= read -r -d '' f; do
    name=${f#"$corpus"/}
    name=${name//\//%}
    { [ -n "$prefix" ] && printf "\\x$prefix"; cat "$f"; } > "$out/$name"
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
add_samples render "" "*.air"
add_samples def "" "*.def"
add_samples cmd "" "*.cmd"
add_samples states "" "*.cns" "*.st"
add_samples project "" "*.def"
add_samples imagepal 00 "*.pcx"
add_samples dialogfiles 01 "*.pcx"
add_samples pictures 00 "*.pcx"
add_samples pictures 01 "*.png"
add_samples pictures 02 "*.bmp"

# Freed memory is filled (max_free_fill_size): a read of a freed object
# inside the toolkit's own code then gives garbage that fails at once, where
# it would otherwise often see the old bytes and pass unseen. Options given
# in ASAN_OPTIONS come after these and win.
export ASAN_OPTIONS="detect_leaks=1:max_free_fill_size=4096${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS="${LSAN_OPTIONS:-}:suppressions='$PWD/tests/lsan.supp'"
[ -x /usr/lib/llvm-14/bin/llvm-symbolizer ] &&
  export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer

# Below this many inputs past its starting ones a run has done little more
# than replay them.
useful=1000

# The longest input each target is given (default: libFuzzer's own, the
# largest starting input or 4 KiB).
max_len() {
  case $1 in
    script) echo 4096 ;;
    *) echo 0 ;;
  esac
}

read -r -a extra <<< "${TQ_FUZZ_FLAGS:-}"

if $replay; then
  mkdir -p "$build/logs"
  failed=()
  for t in "${targets[@]}"; do
    dir=tests/fuzz/findings/$t
    [ -d "$dir" ] || continue
    for f in "$dir"/*; do
      case $(basename "$f") in README.md | open-*) continue ;; esac
      start=$(date +%s.%N)
      if "$bin/fuzz_$t" -timeout=25 -rss_limit_mb=4096 "${extra[@]}" "$f" > "$build/logs/replay.log" 2>&1; then
        result=passed
      else
        result=FAILED
        failed+=("$f")
        grep -E "^fuzz: |ERROR: |SUMMARY: " "$build/logs/replay.log" | head -5 >&2 || true
      fi
      awk -v s="$start" -v e="$(date +%s.%N)" -v f="$f" -v r="$result" \
        'BEGIN { printf "  %s %s in %.1f s\n", f, r, e - s }' >&2
    done
  done
  if [ "${#failed[@]}" -gt 0 ]; then
    echo "fuzz: ${#failed[@]} finding(s) failed again: ${failed[*]}" >&2
    exit 1
  fi
  echo "fuzz: every finding kept replays clean" >&2
  exit 0
fi

failed=()
short=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/crashes/$t" "$build/logs" "$seeds/$t"
  log="$build/logs/$t.log"
  echo "fuzz: $t for ${seconds}s (log: $log)" >&2
  before=$(find "$build/crashes/$t" -type f | wc -l)
  # A run that goes on past its failures (fork mode) ends well all the same:
  # the failing inputs it kept tell.
  if "$bin/fuzz_$t" "$build/corpus/$t" "$seeds/$t" -max_total_time="$seconds" -timeout=25 \
       -rss_limit_mb=4096 -print_final_stats=1 -len_control=0 -max_len="$(max_len "$t")" \
       -artifact_prefix="$build/crashes/$t/" "${extra[@]}" > "$log" 2>&1 \
     && [ "$(find "$build/crashes/$t" -type f | wc -l)" -eq "$before" ]; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    # Fork mode's parent tells only its running count.
    [ -n "$runs" ] || runs=$(sed -n 's/^#\([0-9]*\): cov:.*/\1/p' "$log" | tail -1)
    added=$(sed -n 's/^stat::new_units_added: *//p' "$log" | tail -1)
    rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -1)
    start=$(sed -n -e 's/^INFO: seed corpus: files: \([0-9]*\).*/\1/p' \
                   -e 's/^INFO: -fork=[0-9]*: \([0-9]*\) seed inputs.*/\1/p' "$log" | tail -1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | sed 's/cov: //')
    runs=${runs:-0} start=${start:-0}
    largest=$(find "$build/corpus/$t" -type f -printf '%s\n' | sort -n | tail -1)
    rate=$(awk -v n="$runs" -v s="$seconds" 'BEGIN { printf "%.1f", n / s }')
    echo "  $runs inputs run, $rate a second ($start of them starting inputs), ${added:-0} new," \
         "coverage ${cov:-?}," \
         "peak memory ${rss:-?} MB, largest input kept ${largest:-0} bytes" >&2
    if [ "$runs" -lt $((start + useful)) ]; then
      short+=("$t")
      echo "  too short: $t ran only $((runs > start ? runs - start : 0)) input(s) past its" \
           "starting ones; give it more seconds" >&2
    fi
  else
    failed+=("$t")
    echo "fuzz: $t FAILED; the report:" >&2
    grep -E -A40 "^==[0-9]+==ERROR|runtime error|^fuzz: |ERROR: libFuzzer" "$log" | head -60 >&2 || tail -40 "$log" >&2
    echo "  failing inputs:" $(find "$build/crashes/$t" -type f -newer "$seeds/$t") >&2
    echo "  replay: ASAN_OPTIONS='$ASAN_OPTIONS' $bin/fuzz_$t $build/crashes/$t/<input>" >&2
  fi
done

if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzz: failures in ${failed[*]}; inputs in $build/crashes/" >&2
  exit 1
fi
if [ "${#short[@]}" -eq 0 ]; then
  echo "fuzz: ${#targets[@]} target(s) ran ${seconds}s each without a failure" >&2
else
  echo "fuzz: no failure, but ${short[*]} ran too few inputs in ${seconds}s to say much;" \
       "run them longer" >&2
fi
