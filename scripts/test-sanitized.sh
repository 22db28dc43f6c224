#!/usr/bin/env bash
# Runs the host's tests in a sanitizer build; any report of a sanitizer fails the run.
#   scripts/test-sanitized.sh address <build folder>: unit tests, then the WebKit tests, each on an
#   X server of its own
#   scripts/test-sanitized.sh thread <build folder>: the unit tests (the save sessions' locks and
#   threads among them)
set -euo pipefail
cd "$(dirname "$0")/.."
kind=$1
build=$2
suppressions=$PWD/host/sanitizers
jobs=${JOBS:-6}  # tests at once
# The test that takes the address space away from the drop reader cannot run here: the
# sanitizers' own memory needs it, and AddressSanitizer ends the process when an allocation
# fails instead of letting it throw.
# The checks of the desktop files run no code of ours and need the icons of a full build.
unfit='NoMemoryForTheBytesIsAReason|desktop_files|desktop_entry_valid|metainfo_valid'

case "$kind" in
  address)
    export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1
    export LSAN_OPTIONS=suppressions=$suppressions/lsan.supp:print_suppressions=0
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    # GLib's slice allocator would hide a leaked GBytes or GObject of ours from the check.
    export G_SLICE=always-malloc
    cd "$build"
    ctest --output-on-failure -j "$jobs" -LE webkit -E "$unfit"
    # Full stacks through the platform's libraries (slower), so that a leak is only passed over
    # when a platform library made it (host/sanitizers/lsan.supp).
    export ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0
    # The long runs (label webkit-long: kills of whole hosts at random points, the 2 GiB and 500-photo
    # projects) spend their time starting processes and in the web process, not in the host's own
    # code, which the other cases cover; the plain build runs them (make test-webkit).
    ctest --output-on-failure -j "$jobs" -L webkit -LE webkit-long
    ;;
  thread)
    export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
    cd "$build"
    # This build makes the unit tests alone; the WebKit tests it leaves unbuilt stand in the list
    # as host_webkit_tests_NOT_BUILT.
    ctest --output-on-failure -j "$jobs" -LE webkit -E "$unfit|^host_webkit_tests_NOT_BUILT"
    ;;
  *)
    echo "usage: $0 address|thread <build folder>" >&2
    exit 2
    ;;
esac
