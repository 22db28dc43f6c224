#!/usr/bin/env bash
# The production executable as the desktop starts it, on a session bus: files given on the
# command line, a second start that hands its file to the first and ends with status 0, still
# one window; what the window then holds is saved with Ctrl+Shift+S through the real save dialog
# and read back from disk. Many hand-overs, from starts while a dialog is open and from Open calls
# over D-Bus, all arrive in their order. Saved files and handed-over projects that opened are in
# the user's recent files. The start failure keeps its status 101.
# usage: single_instance_test.sh path/to/merkalobilder   (needs DISPLAY and a session bus)
set -u
exe=$1
pid=""
fail() { echo "FAIL: $*"; [ -n "$pid" ] && kill "$pid" 2>/dev/null; exit 1; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config
mkdir -p "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME"
convert -size 64x48 xc:#30a050 "PNG:$home/eins.png" || fail "fixture"
convert -size 64x48 gradient:#d04020-#2040d0 "JPEG:$home/zwei.jpg" || fail "fixture"

# The main window's title ends with the program's name; it begins with the project's and "*" once
# there are unsaved changes.
windows() { xdotool search --onlyvisible --name 'MerkaloBilder$' 2>/dev/null; }
# Waits up to $1 seconds for the command after it to succeed. The bounds are generous: a
# sanitizer build on a loaded machine takes many seconds to show its window.
until_ok() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do [ "$SECONDS" -ge "$end" ] && return 1; sleep 0.1; done
}
has_window() { [ -n "$(windows)" ]; }
saved() { [ -s "$1" ] && ! ls "$(dirname "$1")"/.merkalobilder-* >/dev/null 2>&1; }

# Ctrl+Shift+S (or the key $2 with the dialog titled $3) in the window, the real save dialog
# answered with the path $1; waits for the file. Ctrl+S would save into the file saved before.
save_as() {
  rm -f "$1"
  local title=${3:-MerkaloBilder-Projekt speichern} dialog="" tries
  # The key is sent again while no dialog shows: a slow start may not have its page listening yet.
  for tries in 1 2 3 4 5 6; do
    xdotool windowfocus --sync "$(windows | head -1)" key "${2:-ctrl+shift+s}"
    until_ok 10 xdotool search --onlyvisible --name "$title" >/dev/null 2>&1 && break
  done
  xdotool search --onlyvisible --name "$title" >/dev/null 2>&1 || fail "no save dialog"
  dialog=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -1)
  sleep 0.5
  xdotool windowfocus --sync "$dialog" key ctrl+a type --delay 10 "$1"
  xdotool key Return
  until_ok 60 saved "$1" || fail "nothing saved at $1"
  sleep 0.5
}
# Whether the recent files name the file $1 with the media type $2 and this application.
recent() {
  local xbel=$XDG_DATA_HOME/recently-used.xbel
  for _ in $(seq 150); do
    node -e '
      const [xbel, file, type] = process.argv.slice(1);
      const text = require("fs").readFileSync(xbel, "utf8");
      const uri = require("url").pathToFileURL(file).href;
      const entry = text.split("<bookmark ").find((b) => b.startsWith(`href="${uri}"`));
      process.exit(entry && entry.includes(`type="${type}"`) && entry.includes(`name="MerkaloBilder"`) ? 0 : 1);
    ' "$xbel" "$1" "$2" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
# Whether the file $1 holds the bytes of the file $2.
holds() { node -e 'const fs = require("fs"); process.exit(fs.readFileSync(process.argv[1]).includes(fs.readFileSync(process.argv[2])) ? 0 : 1)' "$1" "$2"; }
# Whether the file $1 holds the bytes of each further file, one after the other in that order.
holds_in_order() {
  node -e '
    const fs = require("fs");
    const [whole, ...parts] = process.argv.slice(1).map((f) => fs.readFileSync(f));
    let at = 0;
    for (const part of parts) {
      at = whole.indexOf(part, at);
      if (at < 0) process.exit(1);
      at += part.length;
    }
  ' "$@"
}

"$exe" "$home/eins.png" &
pid=$!
until_ok 90 has_window || fail "no window"
sleep 2

# A second start hands its file over and ends at once with status 0.
timeout 60 "$exe" "$home/zwei.jpg"
status=$?
[ "$status" -eq 0 ] || fail "second start ended with $status"
kill -0 "$pid" 2>/dev/null || fail "the first instance has gone"
sleep 1
[ "$(windows | wc -l)" -eq 1 ] || fail "windows: $(windows | tr '\n' ' ')"

# A start without files only raises the window.
timeout 60 "$exe" || fail "third start"
[ "$(windows | wc -l)" -eq 1 ] || fail "a start without files opened a window"

# Both images are in the project: the one given at the start and the one handed over.
# A slow start may still be taking the photos in: saved again until both are there (at most 2 min).
end=$((SECONDS + 120))
while save_as "$home/beide.merkalobilder"; do
  holds "$home/beide.merkalobilder" "$home/eins.png" && holds "$home/beide.merkalobilder" "$home/zwei.jpg" && break
  [ "$SECONDS" -ge "$end" ] && break
  sleep 1
done
holds "$home/beide.merkalobilder" "$home/eins.png" || fail "first image missing"
holds "$home/beide.merkalobilder" "$home/zwei.jpg" || fail "handed-over image missing"
save_as "$home/bericht.pdf" ctrl+p 'PDF-Protokoll speichern'
head -c 5 "$home/bericht.pdf" | grep -q '%PDF-' || fail "no PDF"
recent "$home/beide.merkalobilder" application/x-merkalobilder || fail "saved project not in the recent files"
recent "$home/bericht.pdf" application/pdf || fail "saved PDF not in the recent files"
recent "$home/eins.png" image/png && fail "an image taken in counts as a recent file"

# Twelve starts while a dialog is open (the save dialog, whose task holds the window), then thirty
# Open calls over D-Bus: more hand-overs wait than the host keeps drops, and every file arrives,
# in the order it was handed over.
handed=()
for i in $(seq 1 42); do
  convert -size "$((40 + i))x30" "xc:rgb($((i * 6)),90,140)" "PNG:$home/foto$i.png" || fail "fixture"
  handed+=("$home/foto$i.png")
done
title='MerkaloBilder-Projekt speichern'
for tries in 1 2 3 4 5 6; do
  xdotool windowfocus --sync "$(windows | head -1)" key ctrl+shift+s
  until_ok 10 xdotool search --onlyvisible --name "$title" >/dev/null 2>&1 && break
done
dialog=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -1)
[ -n "$dialog" ] || fail "no save dialog"
for i in $(seq 1 12); do
  timeout 60 "$exe" "$home/foto$i.png" || fail "start $i with a file"
done
xdotool windowfocus --sync "$dialog" key Escape
no_dialog() { ! xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; }
until_ok 30 no_dialog || fail "the save dialog stays"
for i in $(seq 13 42); do
  timeout 60 gdbus call --session --dest app.merkalobilder.desktop --object-path /app/merkalobilder/desktop \
    --method org.gtk.Application.Open "['file://$home/foto$i.png']" '' '{}' >/dev/null || fail "Open call $i"
done
# Saved again until the last one has arrived (at most 2 min).
end=$((SECONDS + 120))
while save_as "$home/alle.merkalobilder"; do
  holds "$home/alle.merkalobilder" "$home/foto42.png" && break
  [ "$SECONDS" -ge "$end" ] && break
  sleep 1
done
if ! holds_in_order "$home/alle.merkalobilder" "$home/eins.png" "$home/zwei.jpg" "${handed[@]}"; then
  for f in "$home/eins.png" "$home/zwei.jpg" "${handed[@]}"; do
    holds "$home/alle.merkalobilder" "$f" || echo "missing: $(basename "$f")"
  done
  fail "handed-over photos missing or out of order"
fi

kill -TERM "$pid"
wait "$pid"
status=$?
pid=""
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"

# A project file on the command line opens: saved again it is the same file, byte for byte; as
# it opened, it is a recent file.
cp "$home/beide.merkalobilder" "$home/kopie.merkalobilder"
"$exe" "$home/kopie.merkalobilder" &
pid=$!
until_ok 90 has_window || fail "no window for the project file"
recent "$home/kopie.merkalobilder" application/x-merkalobilder || fail "opened project not in the recent files"
sleep 1
save_as "$home/wieder.merkalobilder"
cmp -s "$home/beide.merkalobilder" "$home/wieder.merkalobilder" || fail "the opened project differs"
kill -TERM "$pid"
wait "$pid"
pid=""

# Without a display: status 101, also with files and a bus.
env -u DISPLAY -u WAYLAND_DISPLAY GDK_BACKEND=x11 "$exe" "$home/eins.png" 2>/dev/null
[ $? -eq 101 ] || fail "start failure not 101"
echo ok
