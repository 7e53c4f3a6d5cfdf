#!/usr/bin/env bash
# docx-extractor end to end through morvane-cli over the generated test packages: text, pages,
# metadata, links, revisions, headers and footers, embedded files, and the refusals of hostile
# packages with their exact messages.
# With REAL_DIR (documents of make_real_world.sh), every word pandoc reads from its own documents
# must be in our text too.
#   docx_cli_check.sh MORVANE_CLI FIXTURE_DIR SOURCE_DIR [REAL_DIR]
set -uo pipefail
cli=${1:?usage: docx_cli_check.sh MORVANE_CLI FIXTURE_DIR SOURCE_DIR}
t=${2:?usage: docx_cli_check.sh MORVANE_CLI FIXTURE_DIR SOURCE_DIR}
source_dir=${3:?usage: docx_cli_check.sh MORVANE_CLI FIXTURE_DIR SOURCE_DIR}
DOCX=application/vnd.openxmlformats-officedocument.wordprocessingml.document
failures=0
check() {
  if [[ "$2" != "$3" ]]; then
    printf 'FAIL %s\n--- expected\n%s\n--- actual\n%s\n' "$1" "$2" "$3" >&2
    failures=$((failures + 1))
  fi
}
# refused NAME EXPECTED_STDERR: the package read from standard input fails with the message.
refused() {
  local err rc
  err=$("$cli" extract --stdin --mime "$DOCX" < "$t/$1" 2>&1 >/dev/null); rc=$?
  check "$1 message" "$2" "$err"
  check "$1 status" 1 "$rc"
}

check "basic text" "$(printf 'Results\nSome bold text and a link.\n\napple\npear\nA B\n1 2\n\nSee note[^1]\n\n\nNote text')" \
  "$("$cli" extract "$t/basic.docx")"
check "basic markdown page" \
  'page	1	-	# Results\n\nSome **bold** text and a [link](https://example.org/a).\n\n- apple\n- pear\n\n| A   | B   |\n| --- | --- |\n| 1   | 2   |\n\nSee note[^1]\n\n[^1]: Note text' \
  "$("$cli" extract "$t/basic.docx" --output-format markdown --print pages)"
check "doc-meta" "$(printf 'title\tQuarterly Report\nauthors\t["Ann; Bob"]\nkeywords\t["alpha","beta","gamma"]\ncreated_by\tAnn; Bob')" \
  "$("$cli" extract "$t/basic.docx" --print doc-meta)"
check "meta" "$(printf '%s\n' 'counts	pages=1 tables=1 images=0' 'additional.application	"Tamrel Fixture"' \
  'additional.custom_Client	"Acme"' 'additional.doc_security	8' \
  'additional.doc_security_locked_for_annotations	true' 'additional.doc_security_password_protected	false' \
  'additional.doc_security_read_only_enforced	false' 'additional.doc_security_read_only_recommended	false' \
  'additional.page_count	3' 'additional.word_count	120')" \
  "$("$cli" extract "$t/basic.docx" --print meta | grep -E '^(counts|additional\.(application|custom_|doc_security|page_count|word_count))')"
check "uris" 'uri	hyperlink	https://example.org/a	link' "$("$cli" extract "$t/basic.docx" --print uris)"
check "pages" "$(printf 'page\t1\t-\tFirst page\npage\t2\t-\tSecond page')" "$("$cli" extract "$t/pages.docx" --print pages)"
check "page count" 'counts	pages=2 tables=0 images=0' "$("$cli" extract "$t/pages.docx" --print meta | sed -n 3p)"
check "changes" newbold "$("$cli" extract "$t/changes.docx")"
check "revisions" "$(printf '%s\n' 'revision	7	insertion	Ann	paragraph:0	+new' \
  'revision	docx-del-0	deletion	Bob	paragraph:0	-old' \
  'revision	docx-fmt-1	format_change	Cy	paragraph:0	bold:(none)->true')" \
  "$("$cli" extract "$t/changes.docx" --print revisions)"
check "headers text" Body "$("$cli" extract "$t/headers.docx")"
check "headers elements" "$(printf 'narrative_text\t%s\n' Body Top Extra Bottom)" \
  "$("$cli" extract "$t/headers.docx" --result-format element_based --print elements | cut -f1,4)"
check "children" 'child	note.txt	text/plain	hello' "$("$cli" extract "$t/embedded.docx" --adapter-config --print children)"
check "laughs" xy "$(timeout 5 "$cli" extract "$t/laughs.docx")"

err=$(printf 'not a zip' | "$cli" extract --stdin --mime "$DOCX" 2>&1 >/dev/null)
[[ "$err" =~ ^Parsing\ error:\ DOCX\ parsing\ failed:\ ZIP\ error:\ .+$ ]] || check "not a zip" "ZIP error" "$err"
refused nomain.docx 'Parsing error: DOCX parsing failed: Required file not found in DOCX: word/document.xml'
refused many.docx 'Parsing error: DOCX parsing failed: Security limit exceeded: Archive contains 10001 entries, exceeds limit of 10000'
refused bigentry.docx "Parsing error: DOCX parsing failed: Security limit exceeded: File 'word/media/big.bin' uncompressed size 104857601 bytes exceeds limit of 104857600 bytes"
err=$("$cli" extract --stdin --mime "$DOCX" < "$t/ratio.docx" 2>&1 >/dev/null)
[[ "$err" =~ ^Parsing\ error:\ DOCX\ parsing\ failed:\ Security\ limit\ exceeded:\ Potential\ ZIP\ bomb\ detected:\ compressed\ [0-9]+B\ -\>\ uncompressed\ [0-9]+B\ \(ratio:\ [0-9]+\.[0-9]:1\)$ ]] \
  || check "ratio" "ZIP bomb" "$err"
refused nest1025.docx 'Parsing error: DOCX parsing failed: Security limit exceeded: Nesting too deep: 1025 levels (max: 1024)'
"$cli" extract --stdin --mime "$DOCX" < "$t/nest1024.docx" >/dev/null 2>&1 || check "nest1024" 0 1
refused cells.docx 'Parsing error: DOCX parsing failed: Security limit exceeded: Too many table cells: 100001 (max: 100000)'
check "cells limit" 'Parsing error: DOCX parsing failed: Security limit exceeded: Too many table cells: 4 (max: 3)' \
  "$("$cli" extract "$t/basic.docx" --limit max_table_cells=3 2>&1 >/dev/null)"
"$cli" extract "$t/basic.docx" --limit max_table_cells=4 >/dev/null 2>&1 || check "cells limit 4" 0 1
entries=$(/usr/bin/python3 -c 'import sys,zipfile; print(len(zipfile.ZipFile(sys.argv[1]).namelist()))' "$t/basic.docx")
check "files limit" "Parsing error: DOCX parsing failed: Security limit exceeded: Archive contains $entries entries, exceeds limit of 4" \
  "$("$cli" extract "$t/basic.docx" --limit max_files_in_archive=4 2>&1 >/dev/null)"
enc=$(mktemp -d); trap 'rm -rf "$enc"' EXIT
/usr/bin/python3 "$source_dir/tests/fixtures/ole/make_cfb.py" "$enc/enc.docx" EncryptionInfo=x EncryptedPackage=y
check "encrypted" 'Parsing error: DOCX parsing failed: ZIP error: the file is an encrypted, password-protected Office document' \
  "$("$cli" extract "$enc/enc.docx" 2>&1 >/dev/null)"

real=${4:-}
if [[ -n "$real" ]]; then
  for F in "$real"/pandoc-*.docx; do
    missing=$(LC_ALL=C comm -23 <(pandoc -t plain --wrap=none "$F" | tr -cs '[:alpha:]' '\n' | LC_ALL=C sort -u) \
                                <("$cli" extract "$F" | tr -cs '[:alpha:]' '\n' | LC_ALL=C sort -u))
    check "pandoc words of $(basename "$F")" "" "$missing"
  done
fi

if (( failures > 0 )); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all DOCX checks passed"
