#!/usr/bin/env bash
# Native PDF page text against pdftotext -layout over the PDF corpus (scripts/pdf-corpus): the
# plain text of every page with `tamrel-pdf-probe text` at one worker (TAMREL_PDF_TEXT_WORKERS=1)
# and with the planned workers, and `pdftotext -layout FILE /dev/null` on the same files, each
# the median of 3 runs over the whole corpus, process starts included on both sides. Prints
# pages per second for each, then the two ratios (our time over the peer's), the one-worker
# ratio last:
#   pdf_text_planned: N.NNx (pdftotext -layout, P pages)
#   pdf_text_1_worker: N.NNx (pdftotext -layout, P pages)
# Uses the release build (TAMREL_PDF_PROBE names another program).
#
#   bench/pdf_text_bench.sh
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

# Median microseconds of running "$@" once per corpus file.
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

run_pdftotext() { pdftotext -layout "$1" /dev/null; }
run_one_worker() { TAMREL_PDF_TEXT_WORKERS=1 "$probe" text "$1"; }
run_planned() { "$probe" text "$1"; }

peer_us=$(time_corpus run_pdftotext)
one_us=$(time_corpus run_one_worker)
planned_us=$(time_corpus run_planned)
rate() { awk -v p="$pages" -v t="$1" 'BEGIN {printf "%.1f pages/s", p / (t / 1e6)}'; }
echo "corpus: ${#files[@]} files, $pages pages"
echo "pdftotext -layout: $(rate "$peer_us")"
echo "tamrel 1 worker: $(rate "$one_us")"
echo "tamrel planned workers: $(rate "$planned_us")"
source "$root/bench/ratio.sh"
print_ratio pdf_text_planned "$planned_us" "$peer_us" "pdftotext -layout, $pages pages" us
print_ratio pdf_text_1_worker "$one_us" "$peer_us" "pdftotext -layout, $pages pages" us
