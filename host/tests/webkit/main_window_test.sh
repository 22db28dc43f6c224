#!/usr/bin/env bash
# The production executable on a display: one window "MerkaloBilder", 1180 x 780, centred, not
# smaller than 900 x 600, its website data under the user's data folder; SIGTERM ends it cleanly.
# usage: main_window_test.sh path/to/merkalobilder   (needs DISPLAY, e.g. under xvfb-run)
set -u
exe=$1
fail() { echo "FAIL: $*"; kill "$pid" 2>/dev/null; exit 1; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/data" "$home/cache"
XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache "$exe" &
pid=$!

id=""
for _ in $(seq 100); do
  id=$(xdotool search --onlyvisible --name '^MerkaloBilder$' 2>/dev/null)
  [ -n "$id" ] && break
  sleep 0.1
done
[ -n "$id" ] || fail "no window titled MerkaloBilder"
[ "$(echo "$id" | wc -l)" -eq 1 ] || fail "more than one window: $id"

geometry() { xwininfo -id "$id" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'; }
# Reads the geometry into x y w h until the test $1 on them holds, at most 30 s (a slow machine).
settle() {
  local end=$((SECONDS + 30))
  while read -r x y w h < <(geometry); ! eval "$1"; do
    [ "$SECONDS" -ge "$end" ] && return
    sleep 0.1
  done
}
settle '[ "$w $h" = "1180 780" ]'
read -r sw sh < <(xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
[ "$w $h" = "1180 780" ] || fail "size $w x $h"
[ "$x $y" = "$(( (sw - 1180) / 2 )) $(( (sh - 780) / 2 ))" ] || fail "not centred: $x,$y on $sw x $sh"
xprop -id "$id" WM_NORMAL_HINTS | grep -q "minimum size: 900 by 600" || fail "no minimum size hint"

# --sync: back once the server has resized the window; then the window answers the request.
xdotool windowsize --sync "$id" 700 400
settle '[ "$w" -ge 900 ] && [ "$h" -ge 600 ]'
[ "$w" -ge 900 ] && [ "$h" -ge 600 ] || fail "shrunk to $w x $h"
xdotool windowsize --sync "$id" 1400 900
settle '[ "$w $h" = "1400 900" ]'
[ "$w $h" = "1400 900" ] || fail "not resizable: $w x $h"

[ -d "$home/data/app.merkalobilder.desktop" ] || fail "no website data folder named by the identifier"

kill -TERM "$pid"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
echo "ok"
