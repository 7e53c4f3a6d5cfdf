#!/usr/bin/env bash
# Source-page rendering: a cairo-drawn 50-page PDF (text, one image and rules on every page)
# rendered into a temporary library folder by render_pdf_source_pages (PNG pages written, hashed
# and synced) against `pdftoppm -r 120 -png` of the same file into the same file system, median of
# 5 runs each in the same run. Prints last
#   source_pages_120dpi: N.NNx (pdftoppm -r 120 -png)
# as our time over the peer's. Uses the release build (PDF_SOURCE_PAGES_BENCH names another).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=${PDF_SOURCE_PAGES_BENCH:-$root/build/release/bench/pdf_source_pages/pdf_source_pages_bench}
[[ -x "$program" ]] || { echo "pdf_source_pages: $program not found; build the release preset first" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$program" draw "$scratch/pages.pdf"
now_ns() { date +%s%N; }
median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

ours=()
peer=()
for run in 1 2 3 4 5; do
  rm -rf "$scratch/library" "$scratch/peer"
  mkdir -p "$scratch/library" "$scratch/peer"
  started=$(now_ns)
  "$program" render "$scratch/pages.pdf" "$scratch/library"
  ours+=($((($(now_ns) - started) / 1000)))
  started=$(now_ns)
  pdftoppm -r 120 -png "$scratch/pages.pdf" "$scratch/peer/page"
  peer+=($((($(now_ns) - started) / 1000)))
done

ours_us=$(printf '%s\n' "${ours[@]}" | median)
peer_us=$(printf '%s\n' "${peer[@]}" | median)
echo "our pages: $(du -sk "$scratch/library" | cut -f1) KiB; pdftoppm pages: $(du -sk "$scratch/peer" | cut -f1) KiB"
source "$root/bench/ratio.sh"
print_ratio source_pages_120dpi "$ours_us" "$peer_us" "pdftoppm -r 120 -png" us
