#!/usr/bin/env bash
# Runs tools/fuzz.sh against stand-ins for the set-up, CMake and the fuzz
# targets, and checks what it reports: the inputs each target ran and its
# coverage, and a run too short to say much named as such.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/bin" "$work/cache/tarvaloom/luabind-0.9.1+git20150823+dfsg/src" "$work/build/fuzz"
touch "$work/cache/tarvaloom/luabind-0.9.1+git20150823+dfsg/src/class.cpp"
# Every package is present; CMake notes its build jobs and builds nothing.
cat > "$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
for p in "$@"; do case $p in -*) ;; *) echo "$p installed" ;; esac; done
STUB
cat > "$work/bin/cmake" <<STUB
#!/bin/sh
echo "cmake \$*" >> "$work/calls"
STUB
cat > "$work/build/fuzz/fuzz_seeds" <<'STUB'
#!/bin/sh
mkdir -p "$1/air" "$1/cmd" && echo seed > "$1/air/one" && echo seed > "$1/cmd/one"
STUB
# A target that reports as libFuzzer does: FAKE_RUNS inputs, 8 of them from
# its starting folders.
cat > "$work/build/fuzz/fuzz_air" <<'STUB'
#!/bin/sh
echo "INFO: seed corpus: files: 8 min: 1b max: 900b total: 2000b rss: 40Mb"
echo "#8	INITED cov: 1200 ft: 3000 corp: 8/2000b exec/s: 0 rss: 60Mb"
echo "#$FAKE_RUNS	DONE   cov: 1234 ft: 3100 corp: 9/2100b lim: 900 exec/s: 4 rss: 80Mb"
echo "stat::number_of_executed_units: $FAKE_RUNS"
echo "stat::average_exec_per_sec:     4"
echo "stat::new_units_added:          1"
echo "stat::peak_rss_mb:              80"
STUB
cp "$work/build/fuzz/fuzz_air" "$work/build/fuzz/fuzz_cmd"
cp "$work/build/fuzz/fuzz_air" "$work/build/fuzz/fuzz_def"
# A target run in fork mode, going on past its failures: its parent tells
# only its running count, keeps each failing input (FAKE_CRASH) and ends
# well. It notes the options it was given.
cat > "$work/build/fuzz/fuzz_script" <<STUB
#!/bin/sh
echo "\$*" >> "$work/options"
for a in "\$@"; do case \$a in -artifact_prefix=*) prefix=\${a#-artifact_prefix=} ;; esac; done
echo "INFO: -fork=3: 8 seed inputs, starting to fuzz in /tmp/x"
echo "#20: cov: 1200 ft: 3000 corp: 9 exec/s 10 oom/timeout/crash: 0/0/0 time: 1s job: 1 dft_time: 0"
echo "#\$FAKE_RUNS: cov: 1250 ft: 3100 corp: 10 exec/s 10 oom/timeout/crash: 0/0/1 time: 2s job: 2 dft_time: 0"
[ -z "\$FAKE_CRASH" ] || echo crash > "\${prefix}crash-\$FAKE_CRASH"
exit 0
STUB
chmod +x "$work/bin"/* "$work/build/fuzz"/*

. "$root/tests/tools/checks.sh"

run() { # runs, target
  : > "$work/calls"
  FAKE_RUNS=$1 PATH="$work/bin:$PATH" XDG_CACHE_HOME="$work/cache" TQ_FUZZ_BUILD_DIR="$work/build" \
    TQ_FUZZ_JOBS=3 bash "$root/tools/fuzz.sh" "$2" 2 2>"$work/err" >/dev/null
}

run 10 air
check "the build takes the jobs asked for" grep -q -- "--parallel 3" "$work/calls"
check "the inputs run and the coverage are reported" \
  grep -q "10 inputs run, 5.0 a second (8 of them starting inputs), 1 new, coverage 1234" "$work/err"
check "a short run is named" grep -q "too short: air ran only 2 input(s) past its starting ones" "$work/err"
check "a short run is not reported as a clean run" bash -c "! grep -q 'without a failure' '$work/err'"

# Samples of the shared corpus are kept by path: files of the same name in
# different folders (there are several "system.def") all arrive.
corpus=$root/../shared/corpus
if [ -d "$corpus" ]; then
  run 10 def
  expected=$(find "$corpus" -type f -size -65k -iname "*.def" | wc -l)
  check "every sample arrives ($expected)" \
    test "$(find "$work/build/seeds/def/samples" -type f | wc -l)" -eq "$expected"
else
  echo "SKIP: no shared corpus in $corpus"
fi

run 50000 cmd
check "a long run is not called short" bash -c "! grep -q 'too short' '$work/err'"
check "a long run without a failure says so" \
  grep -q "1 target(s) ran 2s each without a failure" "$work/err"

# Inputs grow past the starting ones, the script target's up to 4 KiB;
# further options reach the target.
: > "$work/options"
TQ_FUZZ_FLAGS="-fork=3 -ignore_crashes=1" run 5000 script
check "the length control is lifted" grep -q -- "-len_control=0 " "$work/options"
check "the script target's inputs go up to 4 KiB" grep -q -- "-max_len=4096 " "$work/options"
check "further options reach the target" grep -q -- "-fork=3 -ignore_crashes=1" "$work/options"
check "a fork mode's count of inputs is reported" \
  grep -q "5000 inputs run, 2500.0 a second (8 of them starting inputs)" "$work/err"
check "a fork mode's run without a failure says so" \
  grep -q "1 target(s) ran 2s each without a failure" "$work/err"

# A run that kept a failing input fails, though the target ended well.
FAKE_CRASH=one TQ_FUZZ_FLAGS="-fork=3 -ignore_crashes=1" run 5000 script && failed=0 || failed=1
check "a run that kept a failing input fails" test "$failed" -eq 1
check "the failing input is named" grep -q "failing inputs: .*crash-one" "$work/err"
check "it is not reported as a clean run" bash -c "! grep -q 'without a failure' '$work/err'"

finish
