#!/usr/bin/env bash
# Builds the editor (Release) and starts it, on a .def when one is given.
# Installs what is missing first.
set -euo pipefail

# Paths given by the user are relative to where they called us from.
args=()
for a in "$@"; do
  if [ -e "$a" ]; then args+=("$(cd "$(dirname "$a")" && pwd)/$(basename "$a")"); else args+=("$a"); fi
done

here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
luabind_dir=$(./tools/setup.sh | sed -n 's/^LUABIND_SOURCE_DIR=//p')
build=build/release

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTQ_TESTS=OFF \
      -DLUABIND_SOURCE_DIR="$luabind_dir" >/dev/null
# The first build compiles the whole editor; later ones only what changed.
if [ ! -f "$build/.ninja_log" ]; then
  echo "run: first build of the editor (Release) in $build on $(nproc) core(s):" \
       "10 to 40 minutes on four cores, the more the busier they are; later runs only rebuild what changed" >&2
fi
cmake --build "$build" --parallel "$(nproc)" --target tarvaloom

exec "$here/$build/bin/tarvaloom" "${args[@]+"${args[@]}"}"
