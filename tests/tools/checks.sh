# Counting checks for the script tests: `check description command...` runs
# the command and counts it as passed or failed; `finish` prints the totals
# and fails when any check did.
passes=0
failures=0
check() { # description, command...
  local what=$1
  shift
  if "$@"; then echo "PASS: $what"; passes=$((passes + 1)); else echo "FAIL: $what"; failures=$((failures + 1)); fi
}

finish() {
  echo "$passes passed, $failures failed"
  [ "$failures" -eq 0 ]
}
