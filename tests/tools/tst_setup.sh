#!/usr/bin/env bash
# Runs tools/setup.sh against stand-ins for dpkg-query, apt-get, sudo and id,
# so nothing is installed or fetched, and checks what a user and the calling
# scripts get from it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

luabind="$work/cache/tarvaloom/luabind-0.9.1+git20150823+dfsg"
mkdir -p "$work/bin" "$luabind/src"
touch "$luabind/src/class.cpp"

# Every package is missing.
printf '#!/bin/sh\nexit 0\n' > "$work/bin/dpkg-query"
# apt-get notes how it was called and talks on stdout, as the real one does.
cat > "$work/bin/apt-get" <<STUB
#!/bin/sh
echo "DEBIAN_FRONTEND=\${DEBIAN_FRONTEND:-unset} apt-get \$*" >> "$work/calls"
echo "apt-get says hello"
STUB
# sudo with its default env_reset: only PATH survives.
cat > "$work/bin/sudo" <<STUB
#!/bin/sh
echo "sudo \$*" >> "$work/calls"
exec env -i PATH="\$PATH" "\$@"
STUB
cat > "$work/bin/id" <<STUB
#!/bin/sh
if [ "\$1" = -u ]; then echo "\$FAKE_UID"; else exec /usr/bin/id "\$@"; fi
STUB
chmod +x "$work/bin"/*

passes=0
failures=0
check() { # description, command...
  local what=$1
  shift
  if "$@"; then echo "PASS: $what"; passes=$((passes + 1)); else echo "FAIL: $what"; failures=$((failures + 1)); fi
}

for uid in 0 1000; do
  for mode in plain fuzz; do
    : > "$work/calls"
    args=()
    [ "$mode" = fuzz ] && args=(--fuzz)
    out=$(FAKE_UID=$uid PATH="$work/bin:$PATH" XDG_CACHE_HOME="$work/cache" \
          bash "$root/tools/setup.sh" "${args[@]+"${args[@]}"}" 2>"$work/err")
    at="(uid $uid, $mode)"
    check "stdout is the folder line alone $at" test "$out" = "LUABIND_SOURCE_DIR=$luabind"
    check "the install is announced on stderr $at" grep -q "^Installing missing packages: " "$work/err"
    check "apt's own output reaches stderr $at" grep -q "apt-get says hello" "$work/err"
    check "the install runs non-interactively $at" \
      grep -q "^DEBIAN_FRONTEND=noninteractive apt-get install .*qt6-base-dev" "$work/calls"
    if [ "$uid" = 0 ]; then
      check "root needs no sudo $at" bash -c "! grep -q '^sudo' '$work/calls'"
    else
      check "a user goes through sudo $at" grep -q "^sudo .*apt-get install" "$work/calls"
      check "the user is told about sudo $at" grep -q "sudo" "$work/err"
    fi
    if [ "$mode" = fuzz ]; then
      check "fuzzing adds clang $at" grep -q "apt-get install .*clang-14 libclang-rt-14-dev" "$work/calls"
    else
      check "no clang for the ordinary build $at" bash -c "! grep -q clang '$work/calls'"
    fi
  done
done

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
