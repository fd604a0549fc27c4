#!/usr/bin/env bash
# Runs the window tests that need a real desktop (the frame, the stacking of windows, the
# close box) on the X display given, under openbox, which it starts and stops.
#
#   xvfb-run -a -s "-screen 0 1280x800x24" tests/desktop/run.sh BUILD_DIR
set -euo pipefail
build="$(realpath "$1")"
log="$build/desktop-openbox.log"

openbox >"$log" 2>&1 &
wm_pid=$!
trap 'kill "$wm_pid" 2>/dev/null || true' EXIT

# Openbox manages windows once it has named itself on the root window.
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for _ in $(seq 100); do
  wm_ready && break
  kill -0 "$wm_pid" 2>/dev/null || { echo "openbox ended: $(cat "$log")" >&2; exit 1; }
  sleep 0.1
done
wm_ready || { echo "openbox did not start in 10 s" >&2; exit 1; }

QT_QPA_PLATFORM=xcb "$build/tests/desktop_window" || { echo "openbox's output: $(cat "$log")" >&2; exit 1; }
