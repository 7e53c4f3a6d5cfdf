#!/usr/bin/env bash
# GUI checks of the desktop program: the window "main" showing the front end, its geometry, the
# close guard with its prompt, the second-instance and pre-public start-up
# failures, and a start without a display.
#
#   tests/e2e/gui/run.sh BUILD_DIR      (under xvfb-run -a -s '-screen 0 1600x1000x24')
#
# It starts openbox itself, uses temporary XDG directories, bounds every wait, ends only the
# processes it started (by their PIDs) and keeps its screenshots in BUILD_DIR/tests/e2e-gui.
# It needs wmctrl, xdotool, xprop (x11-utils), import and convert (imagemagick), jq and sqlite3.
set -euo pipefail

build=$(cd "${1:?usage: run.sh BUILD_DIR}" && pwd)
program=$build/apps/tamrel/tamrel
shots=$build/tests/e2e-gui
mkdir -p "$shots"

T=$(mktemp -d)
export XDG_DATA_HOME=$T/data XDG_CONFIG_HOME=$T/config XDG_CACHE_HOME=$T/cache
export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
unset WAYLAND_DISPLAY
D=$XDG_DATA_HOME/io.vantor.kelbrand.tamrel.dev
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"

started=()
cleanup() {
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  # What the programs wrote stays beside the screenshots for a look after a failure.
  cp "$T"/*.err "$T"/*.jsonl "$shots"/ 2>/dev/null || true
  rm -rf "$T"
}
trap cleanup EXIT

failures=0
passes=0
check() {
  local what=$1
  shift
  if "$@"; then
    passes=$((passes + 1))
    echo "ok: $what"
  else
    failures=$((failures + 1))
    echo "FAILED: $what" >&2
  fi
}

# until_true SECONDS COMMAND...: retries COMMAND every 0.2 s until it succeeds or time runs out.
until_true() {
  local limit=$1
  shift
  timeout "$limit" bash -c 'until "$@" >/dev/null 2>&1; do sleep 0.2; done' _ "$@"
}

windows_titled() { wmctrl -l | awk -v title="$1" '{ $1=$2=$3=""; sub(/^ +/, ""); if ($0 == title) n++ } END { print n + 0 }'; }
window_count_is() { [[ $(windows_titled "$1") == "$2" ]]; }
window_id() { wmctrl -l | awk -v title="$1" '{ id=$1; $1=$2=$3=""; sub(/^ +/, ""); if ($0 == title) { print id; exit } }'; }

# wait_for_exit PID SECONDS: waits for a started process and sets `status` to its exit status
# ("timeout" when it is still running). Not in a subshell: only this shell can wait for it.
wait_for_exit() {
  local pid=$1 limit=$2 waited=0
  status=timeout
  while kill -0 "$pid" 2>/dev/null; do
    ((waited >= limit * 5)) && return 0
    sleep 0.2
    waited=$((waited + 1))
  done
  status=0
  wait "$pid" || status=$?
}

lifecycle_phases() { jq -r 'select(.toPage == "tamrel-lifecycle") | .payload.phase' "$1" | paste -sd, -; }
# The page asks for the library session and reads the upgrade progress once it has started; the
# request is the trace's sign that the front end runs.
home_shown() { grep -q '"fromPage":"tamrel-library-upgrade-progress-request"' "$1"; }
has_line() { grep -q "$2" "$1"; }
logged_once() { [[ $(grep -c "\"$1\"" "$D/diagnostics/tamrel.jsonl" 2>/dev/null) == 1 ]]; }
# until_true runs its command in a child shell.
export -f windows_titled window_count_is home_shown has_line logged_once
export D T

openbox >/dev/null 2>&1 &
started+=($!)
until_true 10 wmctrl -m


# --- First run: window, page, pixels, geometry, idle close ---
TAMREL_E2E_TRACE=$T/trace.jsonl "$program" >"$T/first.out" 2>"$T/first.err" &
first=$!
started+=($first)
check "one window titled 'tamrel Dev' within 20 s" until_true 20 window_count_is "tamrel Dev" 1
W=$(window_id "tamrel Dev")
check "the window opens maximised" bash -c "xprop -id $W _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_VERT && xprop -id $W _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ"
check "application_started logged once" until_true 20 logged_once application_started
check "main_window_icon_applied logged once" logged_once main_window_icon_applied

# The page itself (its bridge, policy and links) is checked through WebDriver in front_end.py.
check "the front end starts within 10 s" until_true 10 home_shown "$T/trace.jsonl"
check "the title is still 'tamrel Dev'" window_count_is "tamrel Dev" 1

import -window root "$shots/main-window.png"
# The page paints its theme's background, the window's own in the dark theme, over the whole window.
check "the page paints its theme's background" \
  bash -c "case \$(convert '$shots/main-window.png' -format '%[pixel:p{800,900}]' info:) in 'srgb(13,17,23)'|'srgb(246,248,250)') ;; *) exit 1;; esac"

wmctrl -ir "$W" -b remove,maximized_vert,maximized_horz
geometry_is_restored() {
  local geometry size position x y
  geometry=$(xdotool getwindowgeometry "$W")
  size=$(awk '/Geometry:/ {print $2}' <<<"$geometry")
  position=$(awk '/Position:/ {print $2}' <<<"$geometry")
  x=${position%%,*}
  y=${position##*,}
  [[ $size == 1280x760 ]] && ((x >= 140 && x <= 180 && y >= 100 && y <= 160))
}
export -f geometry_is_restored
export W
check "restored, the window is 1280x760 and centred" until_true 5 geometry_is_restored
xdotool windowsize "$W" 200 200
sleep 1
at_least_minimum() {
  local size
  size=$(xdotool getwindowgeometry "$W" | awk '/Geometry:/ {print $2}')
  ((${size%x*} >= 380 && ${size#*x} >= 520))
}
check "the window keeps its minimum size of 380x520" at_least_minimum

wmctrl -ic "$W"
wait_for_exit "$first" 10
check "an idle close ends the process with status 0 within 10 s (got $status)" test "$status" = 0
last_two() { jq -c 'select(.toPage == "tamrel-lifecycle") | .payload' "$T/trace.jsonl" | tail -n 2 | jq -s -c .; }
check "the last lifecycle events are termination_requested then terminating, one apart" \
  jq -e '.[0].phase == "termination_requested" and .[1].phase == "terminating" and .[1].sequence == .[0].sequence + 1' \
  <<<"$(last_two)"

# --- Second run: work is held, the prompt guards the close ---
touch "$T/hold"
TAMREL_E2E_TRACE=$T/trace2.jsonl TAMREL_E2E_HOLD_WORK=$T/hold "$program" >"$T/second.out" 2>"$T/second.err" &
second=$!
started+=($second)
check "the held instance shows its window" until_true 20 window_count_is "tamrel Dev" 1
check "the held instance finished its start-up" until_true 20 has_line "$T/trace2.jsonl" '"foreground"'
W=$(window_id "tamrel Dev")
wmctrl -ic "$W"
check "a busy close shows one prompt within 5 s" until_true 5 window_count_is "Study processing is still running" 1
wmctrl -ic "$W"
sleep 1
check "a second close shows no second prompt" window_count_is "Study processing is still running" 1

TAMREL_E2E_TRACE=$T/trace3.jsonl "$program" >"$T/third.out" 2>"$T/third.err" &
third=$!
started+=($third)
check "a second instance reports the library in use within 10 s" \
  until_true 10 window_count_is "This library is already open" 1
check "only one 'tamrel Dev' window is listed" window_count_is "tamrel Dev" 1
check "the second instance names the locked stage on standard error" \
  grep -q "tamrel startup blocked: TAMREL_STARTUP_STAGE:library_lock:TAMREL_LIBRARY_IN_USE" "$T/third.err"
xdotool search --name '^This library is already open$' windowactivate --sync key Return || true
wait_for_exit "$third" 10
check "confirming the notice ends the second instance with status 78 (got $status)" test "$status" = 78
check "the first instance still runs" kill -0 "$second"

xdotool search --name '^Study processing is still running$' windowactivate --sync key alt+k || true
check "Keep working closes the prompt" until_true 5 window_count_is "Study processing is still running" 0
check "the window stays" window_count_is "tamrel Dev" 1
wmctrl -ic "$W"
check "the next close asks again" until_true 5 window_count_is "Study processing is still running" 1
xdotool search --name '^Study processing is still running$' windowactivate --sync key alt+c || true
wait_for_exit "$second" 10
check "Close tamrel ends the process with status 0 within 10 s (got $status)" test "$status" = 0
check "the lifecycle phases since the restart" test "$(lifecycle_phases "$T/trace2.jsonl")" = \
  "foreground,termination_requested,termination_requested,foreground,termination_requested,terminating"
increasing() { jq -s -e '[.[] | select(.toPage == "tamrel-lifecycle") | .payload.sequence] | . == (sort | unique)' "$1"; }
check "their sequences increase" increasing "$T/trace2.jsonl"
rm -f "$T/hold"

# --- A library older than the public lineage ---
export XDG_DATA_HOME=$T/pre/data XDG_CONFIG_HOME=$T/pre/config XDG_CACHE_HOME=$T/pre/cache
D=$XDG_DATA_HOME/io.vantor.kelbrand.tamrel.dev
mkdir -p "$D" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
sqlite3 "$D/library.sqlite3" 'CREATE TABLE t(x)'
before=$(sha256sum "$D/library.sqlite3")
TAMREL_E2E_TRACE=$T/trace4.jsonl "$program" >"$T/fourth.out" 2>"$T/fourth.err" &
fourth=$!
started+=($fourth)
check "a pre-public library shows its notice" until_true 20 window_count_is "Pre-public data needs manual recovery" 1
check "and no main window" window_count_is "tamrel Dev" 0
import -window root "$shots/pre-public.png"
xdotool search --name '^Pre-public data needs manual recovery$' windowactivate --sync key Return || true
wait_for_exit "$fourth" 10
check "confirming it ends with status 78 (got $status)" test "$status" = 78
check "the library file is unchanged" test "$(sha256sum "$D/library.sqlite3")" = "$before"

# --- No display ---
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$program" >"$T/fifth.out" 2>"$T/fifth.err" || status=$?
check "without a display the program fails" test "$status" -ne 0
check "and says why" grep -q "error while running tamrel" "$T/fifth.err"

echo "$passes passed, $failures failed"
((failures == 0))
