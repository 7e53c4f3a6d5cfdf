#!/usr/bin/env bash
# Start of the desktop program to the Home screen's first paint, against a bare WebKitGTK window
# showing a static page of the same size.
#
#   tamrel: from exec until the page's own first paint of Home. The page marks it
#     (performance.mark "tamrel-home-first-paint" in the first animation frame after Home
#     mounted) and reports the wall-clock time as the debug event "home_first_paint"
#     (TAMREL_LOG=debug keeps it); the window is then closed, which flushes the log.
#   floor: bench/webview_floor --report-load on a static page (no script) padded to the bytes
#     the Home screen loads (index.html, the main script and its stylesheet), from exec until
#     the page has loaded.
# Each start uses a fresh data directory; best of 5 each. The last line is the ratio:
#   front_end_first_paint: N.NNx (bare WebKitGTK page)
# Runs itself under xvfb-run with openbox when no display is set.
#
#   bench/front_end_start.sh      (after cmake --preset release && cmake --build --preset release)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [[ -z ${DISPLAY:-} ]]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi
build=${TAMREL_BUILD:-$root/build/release}
program=$build/apps/tamrel/tamrel
floor=$build/bench/webview_floor/webview_floor
dist=$build/frontend/dist
identifier=${TAMREL_IDENTIFIER:-io.vantor.kelbrand.tamrel}
runs=5
scratch=$(mktemp -d)
unset WAYLAND_DISPLAY

openbox >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null || true; rm -rf "$scratch"' EXIT
timeout 10 bash -c 'until wmctrl -m >/dev/null 2>&1; do sleep 0.1; done'
now_ms() { date +%s%3N; }

# The floor's page: as many bytes as Home loads, as plain text.
home_bytes=$(stat -c %s "$dist/index.html" "$dist"/assets/index-*.js "$dist"/assets/index-*.css | awk '{s += $1} END {print s}')
mkdir -p "$scratch/floor-page"
{
  echo '<!doctype html><html><head><meta charset="utf-8"><title>floor</title>'
  echo '<style>html,body{margin:0;background:#0d1117;color:#e6edf3;font-family:sans-serif}</style></head><body><h1>Home</h1><p>'
  head -c "$home_bytes" /dev/zero | tr '\0' 'x' | fold -w 100
  echo '</p></body></html>'
} >"$scratch/floor-page/index.html"

app_best=
floor_best=
for ((i = 0; i < runs; i++)); do
  home=$scratch/run$i
  mkdir -p "$home/data" "$home/config" "$home/cache"
  log=$home/data/$identifier/diagnostics/tamrel.jsonl
  sync
  started=$(now_ms)
  XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache TAMREL_LOG=debug \
    "$program" >/dev/null 2>&1 &
  app=$!
  # The paint is in the log once the window is closed; wait for the window, then for the paint.
  timeout 30 bash -c 'until wmctrl -l | grep -qE " tamrel( Dev)?$"; do sleep 0.1; done'
  sleep 3
  wmctrl -c tamrel || true
  timeout 15 bash -c "while kill -0 $app 2>/dev/null; do sleep 0.1; done" || kill -KILL "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  painted=$(jq -r 'select(.event == "home_first_paint") | .fields.atUnixMs' "$log" 2>/dev/null | head -n1)
  if [[ -z $painted ]]; then
    echo "run $i: no home_first_paint in $log" >&2
    continue
  fi
  elapsed=$((painted - started))
  [[ -z $app_best || $elapsed -lt $app_best ]] && app_best=$elapsed

  sync
  started=$(now_ms)
  coproc floor_run { exec stdbuf -oL "$floor" --report-load "$scratch/floor-page"; }
  read -r word loaded <&"${floor_run[0]}"
  kill "$floor_run_PID" 2>/dev/null || true
  wait "$floor_run_PID" 2>/dev/null || true
  elapsed=$((loaded - started))
  [[ -z $floor_best || $elapsed -lt $floor_best ]] && floor_best=$elapsed
done

[[ -n $app_best && -n $floor_best ]] || { echo "front_end_first_paint: no measurement" >&2; exit 1; }
echo "tamrel exec to Home first paint, best of $runs: $app_best ms"
echo "webview_floor exec to a static page of $home_bytes bytes loaded, best of $runs: $floor_best ms"
source "$root/bench/ratio.sh"
print_ratio front_end_first_paint "$app_best" "$floor_best" "bare WebKitGTK page" ms
