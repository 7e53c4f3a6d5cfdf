#!/usr/bin/env bash
# Cold start of the desktop program to a mapped window: the median of 10 starts of the release
# `tamrel` (each on a fresh temporary data directory) from exec until the window manager maps
# its window, and in the same run the median for bench/webview_floor, a bare GTK 3 + WebKitGTK
# window loading the same built front end from a custom scheme. Mapping is seen as it happens:
# the script blocks on `xev -root -event substructure` for the MapNotify event, no polling.
# Also prints the milliseconds from exec to "application_started" (its log record's time).
# The last line is the ratio:
#   gui_window_mapped: N.NNx (bare WebKitGTK window)
# Runs itself under xvfb-run with openbox when no display is set.
#
#   bench/gui_start_bench.sh      (after cmake --preset release && cmake --build --preset release)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [[ -z ${DISPLAY:-} ]]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi
build=${TAMREL_BUILD:-$root/build/release}
program=$build/apps/tamrel/tamrel
floor=$build/bench/webview_floor/webview_floor
identifier=${TAMREL_IDENTIFIER:-io.vantor.kelbrand.tamrel}
runs=10
scratch=$(mktemp -d)
unset WAYLAND_DISPLAY

openbox >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null || true; rm -rf "$scratch"' EXIT
timeout 10 bash -c 'until wmctrl -m >/dev/null 2>&1; do sleep 0.1; done'

now_ns() { date +%s%N; }
median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

# start_and_wait_for_map COMMAND...: starts COMMAND and blocks until the first MapNotify on the
# root window. Sets mapped_us (microseconds from exec), started_ms (exec time, Unix ms) and
# app_pid.
start_and_wait_for_map() {
  local line started ended
  coproc watcher { exec stdbuf -oL xev -root -event substructure; }
  # xev prints nothing until the first event; give it time to select its events.
  sleep 0.3
  started=$(now_ns)
  started_ms=$((started / 1000000))
  "$@" >/dev/null 2>&1 &
  app_pid=$!
  while IFS= read -r line <&"${watcher[0]}"; do
    [[ $line == MapNotify* ]] && break
  done
  ended=$(now_ns)
  mapped_us=$(((ended - started) / 1000))
  kill "$watcher_PID" 2>/dev/null || true
  wait "$watcher_PID" 2>/dev/null || true
}

stop_app() {
  kill -KILL "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
}

app_times=()
floor_times=()
started_times=()
for ((i = 0; i < runs; i++)); do
  home=$scratch/run$i
  mkdir -p "$home/data" "$home/config" "$home/cache"
  sync
  XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache \
    start_and_wait_for_map "$program"
  app_times+=("$mapped_us")
  log=$home/data/$identifier/diagnostics/tamrel.jsonl
  # The start-up record is written soon after the window; give the writer its flush.
  for ((tries = 0; tries < 50; tries++)); do
    grep -q '"application_started"' "$log" 2>/dev/null && break
    sleep 0.1
  done
  logged=$(grep -m1 '"application_started"' "$log" 2>/dev/null | jq -r '.timestampMs' || true)
  [[ -n $logged ]] && started_times+=($((logged - started_ms)))
  stop_app

  sync
  start_and_wait_for_map "$floor" "$build/frontend/dist"
  floor_times+=("$mapped_us")
  stop_app
done

app_us=$(printf '%s\n' "${app_times[@]}" | median)
floor_us=$(printf '%s\n' "${floor_times[@]}" | median)
echo "tamrel window mapped median: $(awk -v t="$app_us" 'BEGIN {printf "%.1f ms", t / 1000}')"
echo "webview_floor window mapped median: $(awk -v t="$floor_us" 'BEGIN {printf "%.1f ms", t / 1000}')"
if ((${#started_times[@]} > 0)); then
  echo "exec to application_started median: $(printf '%s\n' "${started_times[@]}" | median) ms"
else
  echo "exec to application_started: not logged"
fi
source "$root/bench/ratio.sh"
print_ratio gui_window_mapped "$app_us" "$floor_us" "bare WebKitGTK window" us
