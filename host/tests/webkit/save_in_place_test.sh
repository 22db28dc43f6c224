#!/usr/bin/env bash
# The production executable saving a project into its own file: a project opened from the
# command line is saved with Ctrl+S without a dialog, its file replaced in one step by a new one
# with the changed caption and nothing of the old left anywhere; Ctrl+Shift+S always asks and
# proposes the file's name; the file turned into a link brings the dialog instead; the folder of
# the last save is where the dialog starts after a restart.
# usage: save_in_place_test.sh path/to/merkalobilder   (needs DISPLAY and a session bus)
set -u
exe=$1
pid=""
fail() { echo "FAIL: $*"; [ -n "$pid" ] && kill "$pid" 2>/dev/null; exit 1; }

home=$(mktemp -d)
keep=$(mktemp -d)  # outside the home: copies the test compares with
trap 'rm -rf "$home" "$keep"' EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config
mkdir -p "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$home/start" "$home/projekte"
cd "$home/start" || fail "no start folder"
convert -size 64x48 xc:#30a050 "PNG:$home/eins.png" || fail "fixture"
file=$home/projekte/Bergstraße.merkalobilder
title='MerkaloBilder-Projekt speichern'
caption='Riss in der Wand'

# The main window, whatever its title says before "MerkaloBilder".
windows() { xdotool search --onlyvisible --name 'MerkaloBilder$' 2>/dev/null; }
dialogs() { xdotool search --onlyvisible --name "$title" 2>/dev/null; }
# Waits up to $1 seconds for the command after it to succeed.
until_ok() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do [ "$SECONDS" -ge "$end" ] && return 1; sleep 0.1; done
}
has_window() { [ -n "$(windows)" ]; }
has_dialog() { [ -n "$(dialogs)" ]; }
no_dialog() { [ -z "$(dialogs)" ]; }
no_temp_file() { ! ls -A "$1" | grep -q '^\.merkalobilder-'; }
inode() { stat -c %i "$1" 2>/dev/null; }
holds() { node -e 'const fs = require("fs"); process.exit(fs.readFileSync(process.argv[1]).includes(fs.readFileSync(process.argv[2])) ? 0 : 1)' "$1" "$2"; }
holds_text() { grep -qaF -- "$2" "$1" 2>/dev/null; }
key() { xdotool windowfocus --sync "$(windows | head -1)" key "$1"; }
# The key $1 until the save dialog shows: a slow start may not have its page listening yet.
dialog_by() {
  local tries
  for tries in 1 2 3 4 5 6; do
    key "$1"
    until_ok 10 has_dialog && return 0
  done
  return 1
}
# The dialog answered with the keys after it (typed text or keys), then Return.
answer() {
  local dialog
  dialog=$(dialogs | head -1)
  xdotool windowfocus --sync "$dialog" "$@"
  xdotool key Return
}
start() {
  "$exe" "$@" &
  pid=$!
  until_ok 90 has_window || fail "no window"
}
stop() {
  kill -TERM "$pid"
  wait "$pid"
  pid=""
}
# Whether the recent files name $1 with this application: the page has reported it open.
recent() { grep -qF "href=\"$(node -e 'console.log(require("url").pathToFileURL(process.argv[1]).href)' "$1")\"" "$XDG_DATA_HOME/recently-used.xbel" 2>/dev/null; }

# A project with one photo, saved through the dialog with Ctrl+Shift+S (again until the photo,
# taken in while the window starts, is in it).
start "$home/eins.png"
# Typed in ASCII (xdotool may lose a character it has to map to a key first, such as "ß"), then
# given its name as a file manager would.
typed=$home/projekte/Bergstrasse.merkalobilder
end=$((SECONDS + 300))
until holds "$typed" "$home/eins.png" 2>/dev/null; do
  [ "$SECONDS" -ge "$end" ] && fail "the photo never reached the saved project"
  dialog_by ctrl+shift+s || fail "Ctrl+Shift+S showed no dialog"
  answer key ctrl+a type --delay 10 "$typed"
  # A file there already: the dialog asks whether to replace it.
  until_ok 10 no_dialog || answer key --delay 100 alt+e
  until_ok 60 no_dialog || fail "the save dialog stays"
  until_ok 60 no_temp_file "$home/projekte" || fail "a temporary file stays"
done
stop
mv "$typed" "$file"

# After a restart the dialog starts in the folder of the last save, not where the program started.
start
dialog_by ctrl+shift+s || fail "no dialog after the restart"
answer sleep 0
until_ok 60 test -s "$home/projekte/MerkaloBilder.merkalobilder" || fail "the dialog did not start in the last folder: $(ls "$home/start")"
stop

# Opened from the command line, a caption changed, Ctrl+S: no dialog, a new file in the old one's place.
start "$file"
until_ok 90 recent "$file" || fail "the project did not open"
cp "$file" "$keep/old.merkalobilder"
before=$(inode "$file")
read -r wx wy < <(xdotool getwindowgeometry "$(windows | head -1)" | awk '/Position/{split($2, p, ","); print p[1], p[2]}')
end=$((SECONDS + 300))
until holds_text "$file" "$caption"; do
  [ "$SECONDS" -ge "$end" ] && fail "the caption never reached the file"
  # The first photo's caption, then the brand (out of the field, where the keys work).
  xdotool mousemove --window "$(windows | head -1)" 445 377 click 1 key ctrl+a type --delay 10 "$caption"
  xdotool mousemove --window "$(windows | head -1)" 120 33 click 1
  key ctrl+s
  has_dialog && fail "Ctrl+S on the project's own file asked"
  until_ok 30 test "$(inode "$file")" != "$before" || continue
  until_ok 60 no_temp_file "$home/projekte" || fail "a temporary file stays"
done
no_dialog || fail "a dialog showed"
[ -f "$file" ] && [ ! -L "$file" ] || fail "the file is no longer a regular file"
holds "$file" "$home/eins.png" || fail "the photo is missing from the saved file"
# The old bytes are nowhere: not under another name beside it, not elsewhere in the home.
while IFS= read -r -d '' f; do
  cmp -s "$f" "$keep/old.merkalobilder" && fail "the old file is still there as $f"
done < <(find "$home" -type f -print0)

# The file turned into a link: Ctrl+S asks instead of writing through the link.
mv "$file" "$home/projekte/echt.merkalobilder"
ln -s echt.merkalobilder "$file"
cp "$home/projekte/echt.merkalobilder" "$keep/echt.merkalobilder"
dialog_by ctrl+s || fail "Ctrl+S through a link showed no dialog"
xdotool windowfocus --sync "$(dialogs | head -1)" key Escape
until_ok 30 no_dialog || fail "the dialog stays"
[ -L "$file" ] || fail "the link was replaced"
cmp -s "$home/projekte/echt.merkalobilder" "$keep/echt.merkalobilder" || fail "the file behind the link changed"

# Ctrl+Shift+S proposes the file's name in its folder: accepted as it is, the file is there again.
rm "$file"
dialog_by ctrl+shift+s || fail "Ctrl+Shift+S showed no dialog"
answer sleep 0
until_ok 60 test -f "$file" || fail "the proposal was not the file's name in its folder: $(ls "$home/projekte")"
until_ok 60 no_temp_file "$home/projekte" || fail "a temporary file stays"
holds_text "$file" "$caption" || fail "the saved file lacks the caption"
stop
echo ok
