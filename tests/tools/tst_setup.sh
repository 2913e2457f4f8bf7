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
"$work/bin/apt-get-source" "\$@"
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
# The source package: apt-get writes the .dsc where it is called; dpkg-source
# says what the real one says on a machine without Debian's developer keyring
# and unpacks a stand-in tree, or fails when FAKE_DPKG_FAIL is set.
cat > "$work/bin/dpkg-source" <<'STUB'
#!/bin/sh
echo "dpkg-source $*" >> "$FAKE_CALLS"
echo "gpgv: Signature made Thu Apr 23 01:29:38 2020 UTC" >&2
echo "gpgv: Can't check signature: No public key" >&2
echo "dpkg-source: warning: cannot verify inline signature for ./luabind_0.9.1.dsc: no acceptable signature found" >&2
echo "dpkg-source: info: extracting luabind in extracted"
if [ -n "${FAKE_DPKG_FAIL:-}" ]; then
  echo "dpkg-source: error: luabind_0.9.1.orig.tar.gz has size 1 instead of 2" >&2
  exit 25
fi
echo "dpkg-source: warning: unexpected end of diff 'extracted/debian/patches/02.patch'" >&2
mkdir -p extracted/src && touch extracted/src/class.cpp
STUB
cat > "$work/bin/apt-get-source" <<'STUB'
#!/bin/sh
case " $* " in *" source "*) touch luabind_0.9.1.dsc ;; esac
STUB
chmod +x "$work/bin"/*

. "$root/tests/tools/checks.sh"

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

# Fetching the source package: one plain line for the checks that cannot be
# made, the tree in place; a failure shows everything dpkg-source said.
fresh="$work/fresh"
for fail in "" 1; do
  rm -rf "$fresh"
  : > "$work/calls"
  set +e
  out=$(FAKE_UID=0 FAKE_CALLS="$work/calls" FAKE_DPKG_FAIL=$fail PATH="$work/bin:$PATH" \
        XDG_CACHE_HOME="$fresh" bash "$root/tools/setup.sh" 2>"$work/err")
  rc=$?
  set -e
  if [ -z "$fail" ]; then
    at="(fetch)"
    check "the fetch succeeds $at" test "$rc" -eq 0
    check "the source tree is in place $at" \
      test -f "$fresh/tarvaloom/luabind-0.9.1+git20150823+dfsg/src/class.cpp"
    check "the checksums are checked $at" grep -q "^dpkg-source --require-strong-checksums -x" "$work/calls"
    check "one plain line reports the check $at" grep -q "^luabind source unpacked; its checksums match" "$work/err"
    check "no raw signature warnings $at" bash -c "! grep -q -E 'gpgv|inline signature|end of diff|info:' '$work/err'"
  else
    at="(failed fetch)"
    check "a failed unpack fails the set-up $at" test "$rc" -ne 0
    check "the failure shows dpkg-source's report $at" grep -q "has size 1 instead of 2" "$work/err"
    check "nothing is left in the cache $at" \
      test ! -e "$fresh/tarvaloom/luabind-0.9.1+git20150823+dfsg"
  fi
done

finish
