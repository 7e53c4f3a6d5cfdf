#!/usr/bin/env bash
# The ruled-table primitives against the nearest peer job: fragments, segments and
# find_ruled_tables for every page of the PDF corpus (scripts/pdf-corpus) at one worker
# (`tamrel-pdf-probe primitives`), and `pdftotext -bbox-layout FILE /dev/null` (word boxes) on
# the same files, each the median of 3 runs over the whole corpus. The last line is the ratio:
#   pdf_primitives: N.NNx (pdftotext -bbox-layout, P pages)
# Uses the release build (TAMREL_PDF_PROBE names another program).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
probe=${TAMREL_PDF_PROBE:-$root/build/release/tests/tools/pdf_probe/tamrel-pdf-probe}
runs=3
mapfile -t files < <("$root/scripts/pdf-corpus")
[[ ${#files[@]} -gt 0 ]] || { echo "no PDFs in the corpus" >&2; exit 1; }

now_ns() { date +%s%N; }
median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

pages=0
for file in "${files[@]}"; do pages=$((pages + $("$probe" pages "$file" 2>/dev/null))); done

time_corpus() {
  local times=()
  for ((i = 0; i < runs; i++)); do
    local started
    started=$(now_ns)
    for file in "${files[@]}"; do "$@" "$file" >/dev/null 2>&1; done
    times+=($((($(now_ns) - started) / 1000)))
  done
  printf '%s\n' "${times[@]}" | median
}

run_peer() { pdftotext -bbox-layout "$1" /dev/null; }
run_ours() { "$probe" primitives "$1"; }

peer_us=$(time_corpus run_peer)
ours_us=$(time_corpus run_ours)
echo "corpus: ${#files[@]} files, $pages pages"
echo "pdftotext -bbox-layout median: $(awk -v t="$peer_us" 'BEGIN {printf "%.1f ms", t / 1000}')"
echo "tamrel primitives median: $(awk -v t="$ours_us" 'BEGIN {printf "%.1f ms", t / 1000}')"
source "$root/bench/ratio.sh"
print_ratio pdf_primitives "$ours_us" "$peer_us" "pdftotext -bbox-layout, $pages pages" us
