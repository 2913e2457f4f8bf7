#!/usr/bin/env bash
# Seeded random input over the main window, under AddressSanitizer and
# UndefinedBehaviorSanitizer, with characters of ../shared/corpus open (it
# says so and does nothing when that folder is absent).
#
#   tools/random_input.sh [first seed] [runs] [seconds per run]   # default: 1 10 120
#   tools/random_input.sh --jobs [case regex]       # every progress job, Escape at its
#                                                   # start, middle and end, then each
#                                                   # way to close, switch or quit
#   tools/random_input.sh --replay FILE             # a log's steps again
#   tools/random_input.sh --reduce FILE             # a failing log made short
#                                                   # (FILE.short), same report
#
# TQ_CORPUS_DIR names the sample folder when it lies elsewhere.
#
# Builds the target random_input in the test build (TQ_TEST_BUILD_DIR, default
# build/test, configured as test.sh does when it is missing). Each run writes
# its log of steps and its output to <build>/random_input/: seed-N.log and
# seed-N.out (job-<case>.log for the jobs). A log replays with --replay; its
# steps are blocks ("step" and the "answer" lines under it) that can be
# deleted to make it shorter; "drop", "sent" and "refused" lines under a
# step say what became of it (not performed and why, sent through the window
# system under a modal window, not taken by the program). Two runs of a seed
# give the same log step by step. A run that ends with a sanitizer report or a
# hang (a step running longer than TQ_RANDOM_INPUT_STEP_SECONDS, default 120)
# is named at the end, and the script then exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${TQ_TEST_BUILD_DIR:-build/test}
if [ ! -f "$build/build.ninja" ]; then
  luabind_dir=$(./tools/setup.sh | sed -n 's/^LUABIND_SOURCE_DIR=//p')
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTQ_SANITIZE=ON -DTQ_SHARED_LIBS=ON \
        -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DTQ_BENCHMARKS=OFF -DLUABIND_SOURCE_DIR="$luabind_dir" >/dev/null
fi
cmake --build "$build" --target random_input --parallel "${TQ_RANDOM_INPUT_BUILD_JOBS:-4}"
exe="$build/bin/random_input"
out="$build/random_input"
mkdir -p "$out"

export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
# A hang aborts from the watchdog: the sanitizer prints the main thread's stack.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:handle_abort=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
step_seconds=${TQ_RANDOM_INPUT_STEP_SECONDS:-120}

failed=()
check() { # name, output file, status
  if [ "$3" -ne 0 ] || grep -q 'ERROR: AddressSanitizer\|runtime error:\|a hang' "$2"; then
    failed+=("$1")
    echo "random_input: $1 FAILED (status $3): $(grep -m1 'ERROR: AddressSanitizer\|runtime error:\|a hang' "$2" || true)" >&2
  fi
}

case "${1:-}" in
  --jobs)
    # One process a case, so that a case that fails leaves the others to run.
    mkdir -p "$out/jobs"
    cases=0
    events=0
    while read -r name; do
      [ -z "${2:-}" ] || [[ "$name" =~ $2 ]] || continue
      status=0
      "$exe" --jobs --case "$name" --step-seconds "$step_seconds" --log "$out/jobs" \
        >"$out/jobs/$name.out" 2>&1 || status=$?
      cases=$((cases + 1))
      events=$((events + $(grep -c '^step ' "$out/jobs/$name.log" || true)))
      check "job $name" "$out/jobs/$name.out" "$status"
    done < <("$exe" --list-jobs)
    echo "random_input: $cases job case(s), $events steps, ${#failed[@]} failed"
    ;;
  --replay)
    status=0
    "$exe" --replay "$2" --step-seconds "$step_seconds" --log "$out/replay.log" \
      >"$out/replay.out" 2>&1 || status=$?
    cat "$out/replay.out" | grep -v '^QWARN\|^$' | tail -40
    check "replay of $2" "$out/replay.out" "$status"
    ;;
  --reduce)
    python3 tools/random_input_reduce.py "$exe" "$2" "$2.short" "$step_seconds"
    ;;
  *)
    first=${1:-1}
    runs=${2:-10}
    seconds=${3:-120}
    events=0
    for ((seed = first; seed < first + runs; ++seed)); do
      status=0
      "$exe" --seed "$seed" --seconds "$seconds" --steps 100000 --step-seconds "$step_seconds" \
        --log "$out/seed-$seed.log" >"$out/seed-$seed.out" 2>&1 || status=$?
      line=$(grep '^random_input: seed' "$out/seed-$seed.out" || echo "random_input: seed $seed ended early")
      echo "$line"
      events=$((events + $(grep -c '^step ' "$out/seed-$seed.log" || true)))
      check "seed $seed" "$out/seed-$seed.out" "$status"
    done
    echo "random_input: $runs run(s) from seed $first, $events steps, ${#failed[@]} failed"
    ;;
esac
if [ "${#failed[@]}" -gt 0 ]; then
  printf 'random_input: failed: %s\n' "${failed[@]}" >&2
  exit 1
fi
