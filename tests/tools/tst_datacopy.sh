#!/usr/bin/env bash
# Runs the build's copy of the run-time data (cmake/CopyData.cmake) on a
# stand-in data folder, as successive builds would, and checks that a file
# the program wrote beside the executable outlives them: a shipped file is
# copied only where it is missing or where it changed itself since its last
# copy, and never over a file changed beside the executable since its last
# copy. Takes the cmake to run.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cmake=${1:-cmake}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$root/tests/tools/checks.sh"

shipped="$work/data"
bin="$work/bin"
stamps="$work/stamps"
build() {
  "$cmake" -DSOURCE="$shipped" -DDESTINATION="$bin" -DSTAMPS="$stamps" \
    -P "$root/cmake/CopyData.cmake" > "$work/out" 2>&1 || { cat "$work/out"; return 1; }
}
holds() { # file, text
  [ -f "$1" ] && [ "$(cat "$1")" = "$2" ]
}
says() { # text the last build printed
  grep -qF -- "$1" "$work/out"
}

mkdir -p "$shipped/presets" "$shipped/colour sets"
echo "file_new=Ctrl+N" > "$shipped/shortcuts.xml"
echo "panels" > "$shipped/presets/default.xml"
echo "warm" > "$shipped/colour sets/warm.xml"

check "the first build copies every shipped file" build
check "  shortcuts" holds "$bin/shortcuts.xml" "file_new=Ctrl+N"
check "  in folders" holds "$bin/presets/default.xml" "panels"
check "  names with spaces" holds "$bin/colour sets/warm.xml" "warm"

# The user's own settings, and a file only the program writes.
echo "file_new=Ctrl+Alt+N" > "$bin/shortcuts.xml"
echo "mine" > "$bin/presets/mine.xml"
check "a build that changes nothing" build
check "  keeps the user's shortcuts" holds "$bin/shortcuts.xml" "file_new=Ctrl+Alt+N"
check "  keeps the program's own files" holds "$bin/presets/mine.xml" "mine"
check "  and does so again" build
check "  still" holds "$bin/shortcuts.xml" "file_new=Ctrl+Alt+N"

# A shipped file that changes is copied; the others stay as they are.
echo "panels, second edition" > "$shipped/presets/default.xml"
check "a build after a shipped file changed" build
check "  copies that file" holds "$bin/presets/default.xml" "panels, second edition"
check "  keeps the user's shortcuts" holds "$bin/shortcuts.xml" "file_new=Ctrl+Alt+N"
echo "my panels" > "$bin/presets/default.xml"
check "  and a build after the user changed that file" build
check "  keeps the user's change" holds "$bin/presets/default.xml" "my panels"

# A file both the user and the shipped data changed: the user's stays, and
# the build says which shipped file it left out and why.
echo "file_new=Ctrl+N, Ctrl+B" > "$shipped/shortcuts.xml"
check "a build after the user and the shipped data changed the same file" build
check "  keeps the user's shortcuts" holds "$bin/shortcuts.xml" "file_new=Ctrl+Alt+N"
check "  names the shipped file it did not copy" says "shortcuts.xml"
check "  and why" says "changed since"
check "  and a later build" build
check "  still keeps them" holds "$bin/shortcuts.xml" "file_new=Ctrl+Alt+N"
check "  without saying it again" bash -c '! grep -qF "shortcuts.xml" "$0"' "$work/out"
check "  also when the shipped file changes once more" \
  bash -c 'echo "file_new=Ctrl+N, Ctrl+C" > "$0" && "$1"' "$shipped/shortcuts.xml" true
check "  a build" build
check "  keeps them" holds "$bin/shortcuts.xml" "file_new=Ctrl+Alt+N"
check "  and says so" says "shortcuts.xml"
# The user going back to the shipped file takes the shipped updates again.
cp "$shipped/shortcuts.xml" "$bin/shortcuts.xml"
echo "file_new=Ctrl+N, Ctrl+D" > "$shipped/shortcuts.xml"
check "a build after the user took the shipped file back" build
check "  copies the next shipped version" holds "$bin/shortcuts.xml" "file_new=Ctrl+N, Ctrl+D"
echo "file_new=Ctrl+Alt+N" > "$bin/shortcuts.xml"

# A missing file is copied, also a new shipped one.
rm "$bin/colour sets/warm.xml"
echo "cold" > "$shipped/colour sets/cold.xml"
check "a build after a file went missing" build
check "  copies it back" holds "$bin/colour sets/warm.xml" "warm"
check "  copies a new shipped file" holds "$bin/colour sets/cold.xml" "cold"
check "  keeps the user's shortcuts" holds "$bin/shortcuts.xml" "file_new=Ctrl+Alt+N"

# A folder that earlier builds filled on every build, without a record of
# what they copied: a file that differs from the shipped one was written
# since by the program, and stays.
rm -rf "$stamps"
check "a build without a record of earlier copies" build
check "  keeps the user's shortcuts" holds "$bin/shortcuts.xml" "file_new=Ctrl+Alt+N"
check "  keeps what the user changed" holds "$bin/presets/default.xml" "my panels"
echo "file_new=Ctrl+N, Ctrl+E" > "$shipped/shortcuts.xml"
check "  and a build after that shipped file changed" build
check "  still keeps the user's shortcuts" holds "$bin/shortcuts.xml" "file_new=Ctrl+Alt+N"
check "  and names the file it did not copy" says "shortcuts.xml"
echo "warm, second edition" > "$shipped/colour sets/warm.xml"
check "  a build after a shipped file the user did not change changed" build
check "  copies that file" holds "$bin/colour sets/warm.xml" "warm, second edition"

finish
