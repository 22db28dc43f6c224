#!/usr/bin/env bash
# The production executable after a save: a PDF saved through the real save dialog, then
# "Öffnen" in the notification clicked with the pointer starts the desktop's default application
# for PDFs with that file; "Ordner anzeigen" asks the file manager on the session bus to show it;
# without a file manager on the bus, the folder goes to the default application for folders.
# The default applications are stand-ins in a test data folder that note what they are given.
# usage: saved_file_test.sh path/to/merkalobilder   (needs DISPLAY and a session bus of its own)
set -u
exe=$1
here=$(cd "$(dirname "$0")" && pwd)
pid=""
manager=""
fail() {
  echo "FAIL: $*"
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$manager" ] && kill "$manager" 2>/dev/null
  exit 1
}

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config
export GTK_USE_PORTAL=0
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$home/bin" "$home/out"

# Stand-ins for the default applications: each appends the address it is given to a file.
cat >"$home/bin/note" <<'EOF'
#!/bin/sh
printf '%s\n' "$2" >>"$1"
EOF
chmod +x "$home/bin/note"
app() {  # name, media type
  cat >"$XDG_DATA_HOME/applications/$1.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=$1
Exec=$home/bin/note $home/$1.txt %u
MimeType=$2;
EOF
}
app test-pdf-viewer application/pdf
app test-folder-opener inode/directory
cat >"$XDG_CONFIG_HOME/mimeapps.list" <<EOF
[Default Applications]
application/pdf=test-pdf-viewer.desktop
inode/directory=test-folder-opener.desktop
EOF

# Waits up to $1 seconds for the command after it to succeed.
until_ok() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do [ "$SECONDS" -ge "$end" ] && return 1; sleep 0.1; done
}
uri() { node -e 'console.log(require("url").pathToFileURL(process.argv[1]).href)' "$1"; }
# Whether the file $1 holds exactly the line $2.
holds() { [ -f "$1" ] && [ "$(cat "$1")" = "$2" ]; }
# Whether the stand-in application that notes into $1 was started once, with the file whose
# address is $2. GIO gives a local file to "%u" as its path: the path is turned into its address.
given() {
  [ -f "$1" ] || return 1
  local line
  line=$(cat "$1")
  case $line in /*) line=$(uri "$line") ;; esac
  [ "$line" = "$2" ]
}

port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# The value of a JavaScript expression in the window's page.
page() { node --experimental-websocket "$here/page_eval.mjs" "$port" "$1" 2>/dev/null; }
page_is() { [ "$(page "$1")" = "$2" ]; }

# Debian's Python, which python3-gi belongs to, whatever else is on the PATH.
/usr/bin/python3 "$here/fake_file_manager.py" "$home/shown.txt" "$home/manager-ready" &
manager=$!
manager_ready() { kill -0 "$manager" 2>/dev/null && [ -e "$home/manager-ready" ]; }
until_ok 30 manager_ready || fail "the stand-in file manager did not start"

convert -size 64x48 xc:#30a050 "PNG:$home/foto.png" || fail "fixture"
WEBKIT_INSPECTOR_HTTP_SERVER=127.0.0.1:$port "$exe" "$home/foto.png" &
pid=$!
window() { xdotool search --onlyvisible --name '^MerkaloBilder$' 2>/dev/null | head -1; }
has_window() { [ -n "$(window)" ]; }
until_ok 90 has_window || fail "no window"
win=$(window)
until_ok 90 page_is "document.querySelectorAll('#photo-list > li').length === 1 && !document.getElementById('pdf').disabled" true \
  || fail "the photo was not taken in"

title='PDF-Protokoll speichern'
dialog_shown() { xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; }
no_dialog() { ! dialog_shown; }
saved() { [ -s "$1" ] && ! ls "$(dirname "$1")"/.merkalobilder-* >/dev/null 2>&1; }
bar_says() { page_is "document.getElementById('notification').hidden ? null : document.getElementById('notification-text').textContent" "\"$1\""; }
# Ctrl+P, the real save dialog answered with the path $1 as a user types it; waits for the file
# and for the notification.
save_pdf() {
  xdotool windowfocus --sync "$win" key ctrl+p
  until_ok 30 dialog_shown || fail "no save dialog"
  local dialog
  dialog=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -1)
  # Typed again while the dialog stays: on a busy machine it may take keys before it is ready.
  local tries
  for tries in 1 2 3; do
    xdotool windowfocus --sync "$dialog" key ctrl+a type --delay 10 "$1"
    xdotool key Return
    until_ok 20 no_dialog && break
  done
  no_dialog || fail "the save dialog stays"
  until_ok 60 saved "$1" || fail "nothing saved at $1"
  until_ok 30 bar_says 'Datei gespeichert.' || fail "no notification after saving $1"
}
# The centre of the bar's button named $1 in the window, as "x y"; empty while there is none.
button_at() {
  page "(() => {
    const button = [...document.querySelectorAll('#notification button')].find((b) => b.textContent === '$1' && b.offsetParent);
    if (!button) return '';
    const r = button.getBoundingClientRect();
    return Math.round(r.x + r.width / 2) + ' ' + Math.round(r.y + r.height / 2);
  })()" | tr -d '"'
}
# Clicks the bar's button $1 with the pointer, as a user does.
click_in_bar() {
  local at
  at=$(button_at "$1")
  [ -n "$at" ] || fail "no button \"$1\" in the notification"
  # shellcheck disable=SC2086
  xdotool mousemove --window "$win" $at click 1
  until_ok 30 page_is "document.getElementById('notification').hidden" true || fail "\"$1\" left the bar shown"
}

# "Öffnen": the PDF in the default application for PDFs, and nothing else.
save_pdf "$home/out/bericht.pdf"
[ -n "$(button_at 'Ordner anzeigen')" ] || fail "no \"Ordner anzeigen\" beside \"Öffnen\""
click_in_bar 'Öffnen'
pdf_uri=$(uri "$home/out/bericht.pdf")
until_ok 30 given "$home/test-pdf-viewer.txt" "$pdf_uri" || fail "the PDF viewer was not given the PDF: $(cat "$home/test-pdf-viewer.txt" 2>/dev/null)"
[ -e "$home/test-folder-opener.txt" ] && fail "\"Öffnen\" opened a folder"
[ -e "$home/shown.txt" ] && fail "\"Öffnen\" asked the file manager"

# "Ordner anzeigen": the file manager shows the file saved last.
save_pdf "$home/out/zweiter.pdf"
click_in_bar 'Ordner anzeigen'
until_ok 30 holds "$home/shown.txt" "ShowItems $(uri "$home/out/zweiter.pdf")" || fail "the file manager was not asked: $(cat "$home/shown.txt" 2>/dev/null)"
[ -e "$home/test-folder-opener.txt" ] && fail "the folder opened beside the file manager"

# No file manager on the bus: the folder in the default application for folders.
kill "$manager"
wait "$manager" 2>/dev/null
manager=""
save_pdf "$home/out/dritter.pdf"
click_in_bar 'Ordner anzeigen'
until_ok 30 given "$home/test-folder-opener.txt" "$(uri "$home/out")" \
  || fail "the folder was not opened: $(cat "$home/test-folder-opener.txt" 2>/dev/null)"
given "$home/test-pdf-viewer.txt" "$pdf_uri" || fail "the PDF viewer was started again"

kill -TERM "$pid"
wait "$pid"
status=$?
pid=""
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
echo ok
