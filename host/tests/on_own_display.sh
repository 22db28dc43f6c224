#!/usr/bin/env bash
# Runs a command on an X server of its own, so that tests running side by side share no pointer,
# keyboard focus, clipboard or window places. The server takes a free display number itself
# (-displayfd) and says it when it accepts connections, so that servers started at the same
# moment never race for a number and nothing waits a fixed time.
# usage: host/tests/on_own_display.sh command [arguments...]
set -u
dir=$(mktemp -d)
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null; rm -rf "$dir"' EXIT
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$dir/display" >"$dir/log" 2>&1 &
server=$!
if ! read -r number <"$dir/display"; then
  echo "the X server did not start:" >&2
  cat "$dir/log" >&2
  exit 1
fi
DISPLAY=:$number "$@"
status=$?
exit $status
