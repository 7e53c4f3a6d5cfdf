#!/usr/bin/env bash
# Scan of an extraction cache holding 20,000 sparse entries in its directory and 20 namespaces of
# 1,000 entries each (each with its sidecar). Times 10 runs of `morvane-cli cache stats` against
# 10 runs of `find DIR -maxdepth 2 -type f -name '*.msgpack' -printf '%s %T@\n'`, which reads the
# same directory entries and file status, and prints last
#   cache_scan_40k: N.NNx (find -printf)
# as our time divided by the peer's (lower is better).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dir=$work/extraction

/usr/bin/python3 - "$dir" <<'PY'
import os, sys
root = sys.argv[1]
def fill(folder, count):
    os.makedirs(folder, exist_ok=True)
    for i in range(count):
        stem = os.path.join(folder, "0badcafe-%032x_%032x" % (i, i * 7919))
        with open(stem + ".msgpack", "wb") as f:
            f.truncate(4096 + i % 1000)
        with open(stem + ".meta", "wb") as f:
            f.write(b"\0" * 24)
fill(root, 20000)
for n in range(20):
    fill(os.path.join(root, "ns%02d" % n), 1000)
PY

answer=$(MORVANE_CACHE_DIR=$work "$cli" cache stats | head -n 1)
echo "cache: $answer"
[[ "$answer" == $'files\t40000' ]] || { echo "cache_scan: unexpected answer" >&2; exit 1; }

runs=10
start=$(now); for ((i = 0; i < runs; i++)); do MORVANE_CACHE_DIR=$work "$cli" cache stats > /dev/null; done; end=$(now)
ours=$(seconds_between "$start" "$end")
start=$(now); for ((i = 0; i < runs; i++)); do find "$dir" -maxdepth 2 -type f -name '*.msgpack' -printf '%s %T@\n' > /dev/null; done; end=$(now)
peer=$(seconds_between "$start" "$end")

echo "morvane-cli cache stats: ${ours}s   find -printf: ${peer}s   ($runs runs each)"
print_ratio cache_scan_40k "$ours" "$peer" "find -printf"
