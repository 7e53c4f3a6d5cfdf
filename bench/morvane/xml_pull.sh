#!/usr/bin/env bash
# The XML pull reader over 200 MiB of WordprocessingML-like XML (paragraphs, runs with properties
# and attributes, entity references, tables): times `morvane-cli xml FILE` against
# `xmllint --noout --stream FILE` in the same run and prints last
#   xml_pull_200mib: N.NNx (xmllint --noout --stream)
# as our time divided by the peer's (lower is better).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
command -v xmllint >/dev/null || { echo "xml_pull: xmllint (package libxml2-utils) is missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
document=$work/document.xml

/usr/bin/python3 - "$document" <<'PY'
import sys
target = 200 * 1024 * 1024
paragraph = (
    '<w:p w:rsidR="00A1B2C3" w:rsidRDefault="00A1B2C3"><w:pPr><w:pStyle w:val="Normal"/>'
    '<w:spacing w:after="120" w:line="276" w:lineRule="auto"/></w:pPr>'
    '<w:r><w:rPr><w:b/><w:sz w:val="24"/><w:color w:val="1F3864"/></w:rPr>'
    '<w:t xml:space="preserve">Results &amp; methods for sample {n} &lt;A&gt; </w:t></w:r>'
    '<w:r><w:rPr><w:i/></w:rPr><w:t>measured at &#176;C and &quot;room&quot; pressure.</w:t></w:r></w:p>\n')
table = (
    '<w:tbl><w:tblPr><w:tblW w:w="5000" w:type="pct"/></w:tblPr>'
    + ''.join('<w:tr>' + ''.join(
        '<w:tc><w:tcPr><w:tcW w:w="1250" w:type="pct"/></w:tcPr><w:p><w:r><w:t>{r}.{c}</w:t></w:r></w:p></w:tc>'
        .format(r=r, c=c) for c in range(4)) + '</w:tr>' for r in range(4))
    + '</w:tbl>\n')
head = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>\n')
tail = '</w:body></w:document>\n'
with open(sys.argv[1], "w", encoding="utf-8") as out:
    out.write(head)
    written, n = len(head), 0
    while written < target:
        block = paragraph.format(n=n) if n % 20 else table
        out.write(block)
        written += len(block.encode())
        n += 1
    out.write(tail)
PY

echo "document: $(du -m "$document" | cut -f1) MiB"
"$cli" xml "$document"
# Warm the page cache for both readers alike.
cat "$document" > /dev/null

runs=3
start=$(now); for ((i = 0; i < runs; i++)); do "$cli" xml "$document" > /dev/null; done; end=$(now)
ours=$(seconds_between "$start" "$end")
start=$(now); for ((i = 0; i < runs; i++)); do xmllint --noout --stream "$document"; done; end=$(now)
peer=$(seconds_between "$start" "$end")
echo "morvane-cli xml: ${ours}s   xmllint --noout --stream: ${peer}s   ($runs runs each)"
print_ratio xml_pull_200mib "$ours" "$peer" "xmllint --noout --stream"
