#!/usr/bin/env bash
# Installs what the build needs on a Debian 12 machine and fetches the luabind
# source once. Safe to run repeatedly: when everything is present it installs
# and fetches nothing.
#
# Its only output is the last line, "LUABIND_SOURCE_DIR=<folder>", for the
# scripts that read it; every message, apt's included, goes to stderr so that
# a user waiting for the first run (or asked for a sudo password) sees why.
set -euo pipefail
exec 3>&1 1>&2

PACKAGES=(
  build-essential cmake ninja-build pkg-config dpkg-dev
  qt6-base-dev qt6-base-private-dev libqt6opengl6-dev qt6-5compat-dev qt6-multimedia-dev qt6-l10n-tools
  liblua5.1-0-dev libboost-dev libuchardet-dev zlib1g-dev
  xvfb xauth lld
)

# The fuzz targets (tools/fuzz.sh, which passes --fuzz) need clang, its
# fuzzer runtime and a symbolizer for readable reports; the ordinary build
# and tests do without them.
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev llvm-14)
for arg in "$@"; do
  case $arg in
    --fuzz) PACKAGES+=("${FUZZ_PACKAGES[@]}") ;;
    *) echo "setup: unknown option $arg" >&2; exit 2 ;;
  esac
done

LUABIND_VERSION="0.9.1+git20150823+dfsg-3"
LUABIND_CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/tarvaloom"
LUABIND_DIR="$LUABIND_CACHE/luabind-0.9.1+git20150823+dfsg"

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing_packages() {
  # One query for all: packages dpkg does not know at all are simply absent
  # from its answer.
  local installed p
  installed=$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${PACKAGES[@]}" 2>/dev/null \
              | awk '$2 == "installed" { print $1 }')
  for p in "${PACKAGES[@]}"; do
    grep -qx "$p" <<<"$installed" || echo "$p"
  done
}

install_packages() {
  local missing
  missing=$(missing_packages)
  [ -z "$missing" ] && return 0
  echo "Installing missing packages:" $missing
  echo "(with what they need, several hundred MB: a fresh machine takes 1 to 10 minutes, as fast as the Debian mirror sends them)"
  [ "$(id -u)" -eq 0 ] || echo "(through sudo, which may ask for your password)"
  as_root apt-get update -qq
  # sudo resets the environment, so the variable goes through env.
  # shellcheck disable=SC2086
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
}

# Derives a deb-src list from the machine's own apt sources, so that no mirror
# is written anywhere and the system's apt configuration stays untouched.
write_src_list() {
  local out=$1
  : > "$out"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    awk '
      /^[[:space:]]*$/ { if (uris != "") emit(); next }
      /^#/ { next }
      /^Types:/ { next }
      /^URIs:/ { $1=""; uris=$0 }
      /^Suites:/ { $1=""; suites=$0 }
      /^Components:/ { $1=""; comps=$0 }
      /^Signed-By:/ { $1=""; signed=$0 }
      function emit(   n, s, u, i, j, us) {
        n = split(suites, s, " "); m = split(uris, us, " ")
        for (j = 1; j <= m; j++) for (i = 1; i <= n; i++)
          printf "deb-src %s%s %s%s\n", (signed != "" ? "[signed-by=" substr(signed, 2) "] " : ""), us[j], s[i], comps
        uris=""; suites=""; comps=""; signed=""
      }
      END { if (uris != "") emit() }
    ' /etc/apt/sources.list.d/debian.sources >> "$out"
  fi
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >> "$out"
  fi
  if [ ! -s "$out" ]; then
    echo "setup: no apt sources found to derive a source list from" >&2
    return 1
  fi
}

fetch_luabind() {
  [ -f "$LUABIND_DIR/src/class.cpp" ] && return 0
  echo "Fetching the luabind $LUABIND_VERSION source package"
  local work
  work=$(mktemp -d)
  mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$LUABIND_CACHE"
  write_src_list "$work/sources.list"
  local opts=(
    -o Dir::Etc::SourceList="$work/sources.list"
    -o Dir::Etc::SourceParts=/dev/null
    -o Dir::State::Lists="$work/lists"
    -o Dir::Cache="$work/cache"
    -o APT::Sandbox::User="$(id -un)"
  )
  apt-get "${opts[@]}" -qq update
  # apt checks every downloaded file against the checksums of the archive's
  # signed source index, and refuses a mismatch.
  (cd "$work" && apt-get "${opts[@]}" -qq --download-only source "luabind=$LUABIND_VERSION")
  # dpkg-source checks the tarballs against the .dsc's own strong checksums.
  # What it cannot check is the uploader's signature of the .dsc (Debian's
  # developer keyring is not installed, and apt has vouched for the file), and
  # one patch of the package ends without a final newline: both are reported
  # as warnings that read like a failure. They are left out; anything else
  # it says is shown, and all of it when it fails.
  local log="$work/dpkg-source.log"
  if ! (cd "$work" && dpkg-source --require-strong-checksums -x ./luabind_*.dsc extracted) \
         >"$log" 2>&1; then
    cat "$log"
    rm -rf "$work"
    echo "setup: unpacking the luabind source package failed" >&2
    return 1
  fi
  grep -v -E "^gpgv: |cannot verify inline signature|unexpected end of diff|^dpkg-source: info: " \
    "$log" || true
  echo "luabind source unpacked; its checksums match the signed Debian archive index"
  rm -rf "$LUABIND_DIR"
  mv "$work/extracted" "$LUABIND_DIR"
  rm -rf "$work"
}

install_packages
fetch_luabind
echo "LUABIND_SOURCE_DIR=$LUABIND_DIR" >&3
