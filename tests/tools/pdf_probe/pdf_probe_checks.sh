#!/usr/bin/env bash
# The command-line checks of the native PDF primitives, run through tamrel-pdf-probe on the
# generated fixtures and the Debian documentation PDFs. `pdf_probe_checks.sh primitives` runs
# everything but the OCR program; `pdf_probe_checks.sh ocr` runs the OCR line through tesseract.
set -euo pipefail
probe=${TAMREL_PDF_PROBE:?the probe program}
source_dir=${TAMREL_SOURCE_DIR:?the source tree}
fixtures=$(mktemp -d)
trap 'rm -rf "$fixtures"' EXIT
"$probe" fixtures "$fixtures"
failures=0
check() {
  local name=$1 expected=$2 actual=$3
  if [[ "$expected" != "$actual" ]]; then
    echo "FAIL $name: expected [$expected], got [$actual]" >&2
    failures=$((failures + 1))
  fi
}

case "${1:-primitives}" in
  primitives)
    pdf=/usr/share/doc/libtasn1-doc/libtasn1.pdf
    db=$("$source_dir/scripts/pdf-corpus" | grep '/reference\.pdf$')
    check segments "[8,8,16]" "$("$probe" segments "$fixtures/segments.pdf" --page 1 |
      jq -c '[.horizontal, .vertical, (.segments|length)]')"
    check tables '[["Fruit","Count","Price"],["Apples","12","0.50"],["Pears","7","0.80"],["Plums","30","0.25"]] [50,600,350,80]' \
      "$("$probe" tables "$fixtures/ruled_grid.pdf" --page 1 2>/dev/null |
        jq -c '.[] | .rows, (.box | [.x, .y, .width, .height])' | tr '\n' ' ' | sed 's/ $//')"
    for file in "$pdf" "$db"; do
      check "pages $file" "$(pdfinfo "$file" | awk '/^Pages:/{print $2}')" "$("$probe" pages "$file" 2>/dev/null)"
      pages=$("$probe" pages "$file" 2>/dev/null)
      text=$("$probe" text "$file" 2>/dev/null | tail -n +2)
      check "no failed page $file" false "$(jq -s 'map(.failed) | any' <<<"$text")"
      check "one line per page $file" "$pages" "$(jq -s 'length' <<<"$text")"
    done
    plan=$(TAMREL_PDF_TEXT_WORKERS=2 "$probe" text "$pdf" 2>/dev/null)
    check "two workers" "workers=2" "$(sed -n 1p <<<"$plan" | grep -o 'workers=[0-9]*$')"
    plan=$(TAMREL_PDF_TEXT_WORKERS=64 "$probe" text "$pdf" 2>/dev/null)
    workers=$(sed -n 1p <<<"$plan" | sed 's/.*workers=//')
    check "workers within the processors" true "$([[ $workers -le $(nproc) ]] && echo true || echo false)"
    for pair in "encrypted:The PDF is encrypted and needs a password." "truncated:The PDF is damaged: no page could be read."; do
      name=${pair%%:*}
      status=0
      message=$("$probe" text "$fixtures/hostile/$name.pdf" 2>&1 >/dev/null | tail -1) || status=$?
      check "$name exit" 2 "$status"
      check "$name text" "${pair#*:}" "$message"
    done
    check "unmapped glyphs" '["unicode_replacement_character"]' \
      "$("$probe" reliability "$fixtures/unmapped_glyphs.pdf" --page 1 2>/dev/null | jq -c .reasons)"
    check "sound text layer" '[]' "$("$probe" reliability "$pdf" --page 1 2>/dev/null | jq -c .reasons)"
    for file in "$fixtures"/hostile/*.pdf; do
      status=0
      timeout 120 "$probe" text "$file" >/dev/null 2>&1 || status=$?
      [[ $status -eq 0 || $status -eq 2 ]] || check "hostile $file" "0 or 2" "$status"
    done
    check "lattice tables" "[]" "$("$probe" tables "$fixtures/hostile/lattice_5000.pdf" --page 1 2>"$fixtures/err")"
    check "lattice skipped once" 1 "$(grep -c pdf_ruled_tables_page_skipped "$fixtures/err")"
    edge=$("$probe" text "$fixtures/hostile/past_the_edge.pdf" 2>/dev/null | tail -n +2 | jq -r .text)
    check "visible words" true "$([[ $edge == *"Visible words stay"* ]] && echo true || echo false)"
    check "hidden words" false "$([[ $edge == *"Hidden words leave"* ]] && echo true || echo false)"
    ;;
  ocr)
    lines=$(tesseract "$fixtures/ocr_line.png" stdout --psm 6 tsv 2>/dev/null | "$probe" ocr-tsv -)
    check "one line" 1 "$(jq -s length <<<"$lines")"
    check "the sentence" true "$([[ $(jq -r .text <<<"$lines") == *"quick brown fox"* ]] && echo true || echo false)"
    check "its group" "1:1" "$(jq -r .group <<<"$lines")"
    ;;
esac
[[ $failures -eq 0 ]]
