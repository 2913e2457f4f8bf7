#!/usr/bin/env bash
# Builds every test (with AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs them. Installs what is missing first. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"

luabind_dir=$(./tools/setup.sh | sed -n 's/^LUABIND_SOURCE_DIR=//p')
build=${TQ_TEST_BUILD_DIR:-build/test}

# The libraries are shared in the test build: each of the test programs
# would otherwise carry its own copy of every library below it. Debug
# information is line tables only: the sanitizers' reports keep their files
# and lines, and the build takes a fifth less time. The benchmarks are built
# in Release (see the README), not here.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTQ_SANITIZE=ON -DTQ_SHARED_LIBS=ON \
      -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DTQ_BENCHMARKS=OFF \
      -DLUABIND_SOURCE_DIR="$luabind_dir" >/dev/null
# The build is the long step: the first one compiles everything with the
# sanitizers; later ones only what changed. Say how much before the
# compiler's progress lines start, so that a quiet terminal is not taken for
# a hang; the count is the build tool's own.
if [ ! -f "$build/.ninja_log" ]; then
  steps=$(ninja -C "$build" -t commands 2>/dev/null | wc -l)
  echo "test: first build of every test with ASan/UBSan in $build on $(nproc) core(s):" \
       "about $steps steps (see the README for times); later runs only rebuild what changed" >&2
fi
cmake --build "$build" --parallel "$(nproc)"

# Freed memory is filled, so that a read of it inside the toolkit (whose
# libraries are not instrumented) meets garbage and fails rather than
# passing on the old contents.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:max_free_fill_size=4096}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$build"
# Every test fails the run on its first failure, except the OpenGL tests:
# LeakSanitizer's own tracer now and then crashes at the exit of one of them
# on a busy machine, after every check of the test has passed. When the only
# failures are OpenGL tests, those alone run once more, and the run passes
# only if they pass then.
failed=Testing/Temporary/LastTestsFailed.log
rm -f "$failed"
status=0
ctest --output-on-failure --parallel "$(nproc)" "$@" || status=$?
if [ "$status" -ne 0 ] && [ -s "$failed" ] && ! grep -qv '_tst_gl_' "$failed"; then
  echo "test: only OpenGL tests failed; running them once more" >&2
  status=0
  ctest --output-on-failure --rerun-failed -L opengl || status=$?
fi
exit "$status"
