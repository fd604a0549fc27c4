#!/usr/bin/env bash
# Runs scripts/demo as a new user would, on a fresh demo market, under a virtual display
# with a window manager: waits for the main window, whose title says that it serves the
# demo market itself, presses Update (Alt+U), waits for the download to end, closes the
# message saying what arrived, saves (Alt+S) and exits (Alt+E). Passes only when the saved
# prices file holds every market day that the demo's price service served.
#
#   tests/demo/demo_check.sh BUILD_DIR      (run it under xvfb-run)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath "$1")"
folder="$build/demo-check"
log="$build/demo-check.log"
rm -rf "$folder"
: >"$log"

fail() {
  echo "demo check: $*" >&2
  echo "--- scripts/demo's output ($log):" >&2
  cat "$log" >&2
  exit 1
}

openbox >/dev/null 2>&1 &
wm_pid=$!
demo_pid=""
cleanup() {
  if [ -n "$demo_pid" ]; then kill "$demo_pid" 2>/dev/null || true; fi
  kill "$wm_pid" 2>/dev/null || true
}
trap cleanup EXIT

QT_QPA_PLATFORM=xcb TARNWICK_BUILD_DIR="$build" TARNWICK_DEMO_DIR="$folder" "$root/scripts/demo" >>"$log" 2>&1 &
demo_pid=$!

# Waits up to $1 seconds for a visible window whose whole name matches $2; prints its id.
wait_for_window() {
  local seconds=$1 name=$2 id
  for _ in $(seq $((seconds * 5))); do
    if id=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -n 1) && [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    kill -0 "$demo_pid" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}

# The latest market day in a prices file, as tarnwick-scan prints it (YYYY-MM-DD).
source "$build/programs.sh"
latest_day() { "$tarnwick_scan" --dir "$1" --format csv prices | tail -n +2 | cut -d, -f2 | sort | tail -n 1; }

window=$(wait_for_window 300 'Tarnwick - .*demo market, served on this computer.') ||
  fail "no main window serving the demo market appeared"
before=$(latest_day "$folder")
served=$(sed -n 's/^latest //p' "$folder/service/listing.txt")
[[ "$served" > "$before" ]] || fail "the demo's service serves no day after $before (its latest: \"$served\")"

# xdotool waits for a window to become active; a modal box in front would keep it waiting.
press() { timeout 10 xdotool windowactivate --sync "$1" key --clearmodifiers "$2" || true; }
# The id of a visible "Tarnwick" window other than the main one: a message box.
message_box() { xdotool search --onlyvisible --name '^Tarnwick$' 2>/dev/null | grep -vx "$window" | head -n 1; }

press "$window" alt+u
# When the download ends the window says what arrived in a box, which is read and closed
# with Return, as a user would. Save is refused while the download runs and writes
# nothing while nothing has changed, so it is pressed until the new prices file is there:
# "tarnwick.bak" appears when the first save with the downloaded days turns the old
# "tarnwick.dat" into the backup.
told=""
for _ in $(seq 120); do
  sleep 0.5
  xdotool search --onlyvisible --name '^Downloading Prices$' >/dev/null 2>&1 && continue
  if box=$(message_box) && [ -n "$box" ]; then
    told=yes
    press "$box" Return
    continue
  fi
  press "$window" alt+s
  sleep 0.5
  [ -f "$folder/tarnwick.bak" ] && break
done
[ -f "$folder/tarnwick.bak" ] || fail "no prices saved within a minute of Update (a message may have stopped it)"
[ -n "$told" ] || fail "no message said which market days arrived"
press "$window" alt+e

for _ in $(seq 100); do
  kill -0 "$demo_pid" 2>/dev/null || break
  sleep 0.2
done
if kill -0 "$demo_pid" 2>/dev/null; then fail "the window did not close after Save and Exit"; fi
wait "$demo_pid" || fail "scripts/demo ended with status $?"
demo_pid=""

after=$(latest_day "$folder")
[ "$after" = "$served" ] || fail "after Update and Save the prices end on $after, not on the served $served"
echo "demo check: the window opened on the demo market ending $before; Update brought it to $served"
