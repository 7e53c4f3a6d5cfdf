#!/usr/bin/env bash
# Content hashing of a 2 GiB file through `morvane-cli cache-key FILE --default-config --mime
# application/octet-stream` (BLAKE3 over 64 KiB reads) against `b3sum --num-threads 1 FILE`, best
# of 3 runs each, and prints last
#   content_hash_2gib: N.NNx (b3sum --num-threads 1)
# as our time divided by the peer's (lower is better). The file is written once with real data so
# both read it from the page cache.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
command -v b3sum >/dev/null || { echo "content_hash: b3sum is missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/big.bin
head -c 64M /dev/urandom > "$work/block"
for ((i = 0; i < 32; i++)); do cat "$work/block"; done > "$file"
rm "$work/block"

ours_hash=$("$cli" cache-key "$file" --default-config --mime application/octet-stream | head -n 1 | cut -f2)
peer_hash=$(b3sum --num-threads 1 --no-names "$file" | cut -c1-32)
[[ "$ours_hash" == "$peer_hash" ]] || { echo "content_hash: digests differ" >&2; exit 1; }

best() {  # best of three wall-clock runs of the command
  local best_time="" start end t
  for ((i = 0; i < 3; i++)); do
    start=$(now); "$@" > /dev/null; end=$(now)
    t=$(seconds_between "$start" "$end")
    if [[ -z "$best_time" ]] || awk -v a="$t" -v b="$best_time" 'BEGIN { exit !(a < b) }'; then best_time=$t; fi
  done
  echo "$best_time"
}
ours=$(best "$cli" cache-key "$file" --default-config --mime application/octet-stream)
peer=$(best b3sum --num-threads 1 "$file")

echo "morvane-cli cache-key: ${ours}s   b3sum --num-threads 1: ${peer}s   (best of 3)"
print_ratio content_hash_2gib "$ours" "$peer" "b3sum --num-threads 1"
