#!/usr/bin/env bash
# Runs the window tests that need a real desktop (the frame, the stacking of windows, the
# close box) on the X display given, under openbox, which it starts and stops.
#
#   xvfb-run -a -s "-screen 0 1280x800x24" tests/desktop/run.sh BUILD_DIR
set -euo pipefail
build="$(realpath "$1")"

openbox >/dev/null 2>&1 &
wm_pid=$!
trap 'kill "$wm_pid" 2>/dev/null || true' EXIT
sleep 1  # the tests wait for their windows' frames as well

QT_QPA_PLATFORM=xcb "$build/tests/desktop_window"
