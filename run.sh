#!/usr/bin/env bash
# Builds the editor (Release) and starts it, on a .def when one is given.
# Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")"
here=$PWD

luabind_dir=$(./tools/setup.sh | sed -n 's/^LUABIND_SOURCE_DIR=//p')
build=build/release

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTQ_TESTS=OFF \
      -DLUABIND_SOURCE_DIR="$luabind_dir" >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target tarvaloom

args=()
for a in "$@"; do
  # Relative paths are taken from where the user called us.
  if [ -e "$a" ]; then args+=("$(cd "$(dirname "$a")" && pwd)/$(basename "$a")"); else args+=("$a"); fi
done
cd "$OLDPWD" 2>/dev/null || true
exec "$here/$build/bin/tarvaloom" "${args[@]}"
