#!/usr/bin/env bash
# The production executable's window title as the desktop reads it (xdotool getwindowname): the
# program's name at start, the project's name with "*" once it is changed, without "*" once it is
# saved through the real save dialog. Closing with unsaved changes, "Speichern" in the question
# saves through the real save dialog first; the file then holds the change, and only then does
# the window go.
# usage: window_title_test.sh path/to/merkalobilder   (needs DISPLAY)
set -u
exe=$1
pid=""
fail() { echo "FAIL: $*"; [ -n "$pid" ] && kill "$pid" 2>/dev/null; exit 1; }

top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
dialog_title='MerkaloBilder-Projekt speichern'

# Waits up to $1 seconds for the command after it to succeed; the bounds are generous, for a
# sanitizer build on a loaded machine.
until_ok() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do [ "$SECONDS" -ge "$end" ] && return 1; sleep 0.1; done
}
title_is() { [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "$1" ]; }
saved() { [ -s "$1" ] && ! ls "$(dirname "$1")"/.merkalobilder-* >/dev/null 2>&1; }
has_dialog() { xdotool search --onlyvisible --name "$dialog_title" >/dev/null 2>&1; }
gone() { ! kill -0 "$pid" 2>/dev/null; }

# A fresh start in a home of its own; `window` is its main window.
start() {
  export HOME=$top/$1 XDG_DATA_HOME=$top/$1/data XDG_CACHE_HOME=$top/$1/cache XDG_CONFIG_HOME=$top/$1/config
  mkdir -p "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME"
  GTK_USE_PORTAL=0 GSETTINGS_BACKEND=memory "$exe" &
  pid=$!
  window=""
  find_window() { window=$(xdotool search --onlyvisible --name '^MerkaloBilder$' 2>/dev/null | head -1); [ -n "$window" ]; }
  until_ok 90 find_window || fail "no window titled MerkaloBilder"
}

# "Neu" puts the focus into "Projekt / Objekt" (nothing to ask while nothing is changed); the first
# character typed there shows in the title. Tried again while the page does not listen yet.
type_project_start() {
  local tries
  for tries in $(seq 12); do
    xdotool windowfocus --sync "$window" key ctrl+n
    xdotool type --delay 20 "$1"
    until_ok 10 title_is "*$1 – MerkaloBilder" && return 0
  done
  fail "typing into \"Projekt / Objekt\" changed no title: $(xdotool getwindowname "$window")"
}

# The real save dialog, once it shows, answered with the full path $1; put in again while the
# dialog stays without saving (a dialog still settling may drop what is typed).
answer_dialog() {
  local dialog tries
  for tries in $(seq 5); do
    until_ok 60 has_dialog || break
    dialog=$(xdotool search --onlyvisible --name "$dialog_title" 2>/dev/null | head -1)
    xdotool windowfocus --sync "$dialog" key ctrl+a type --delay 10 "$1"
    xdotool windowfocus --sync "$dialog" key Return
    until_ok 60 saved "$1" && return 0
  done
  saved "$1" || fail "nothing saved at $1"
}

# ---- The title follows the project: changed, saved. ----
start titel
title_is "MerkaloBilder" || fail "title at start: $(xdotool getwindowname "$window")"
type_project_start B
xdotool type --delay 20 "ergstraße 12"
until_ok 30 title_is "*Bergstraße 12 – MerkaloBilder" || fail "title after typing: $(xdotool getwindowname "$window")"

# An ASCII name: xdotool may lose a character it has to map to a key first, such as "ß". The
# title then names the file, not "Projekt / Objekt".
saved_file="$top/Bergstrasse 12.merkalobilder"
# Out of the text field, where the window's keys do not act; the page takes its keys in order.
xdotool windowfocus --sync "$window" key shift+Tab ctrl+s
answer_dialog "$saved_file"
until_ok 30 title_is "Bergstrasse 12 – MerkaloBilder" || fail "title after saving: $(xdotool getwindowname "$window")"
grep -aq '"project":"Bergstraße 12"' "$saved_file" || fail "the saved file lacks the project's name"

kill -TERM "$pid"
wait "$pid"
pid=""

# ---- Closing: "Speichern" in the question saves first, then the window goes. ----
start schliessen
type_project_start H
xdotool type --delay 20 "aus am See"
until_ok 30 title_is "*Haus am See – MerkaloBilder" || fail "title after typing: $(xdotool getwindowname "$window")"
closed_file="$top/Haus am See.merkalobilder"
# Out of the text field, Ctrl+W: the question opens with "Abbrechen" focused, "Speichern" before it.
xdotool windowfocus --sync "$window" key shift+Tab ctrl+w shift+Tab Return
answer_dialog "$closed_file"
until_ok 60 gone || fail "the window stays after saving"
wait "$pid"
status=$?
pid=""
[ "$status" -eq 0 ] || fail "exit status $status"
grep -aq '"project":"Haus am See"' "$closed_file" || fail "the file saved on closing lacks the change"
echo ok
