#!/usr/bin/env bash
# One 100 MiB deflated XML part of a package read whole: times
# `morvane-cli zip-part PKG word/document.xml > /dev/null` against
# `unzip -p PKG word/document.xml > /dev/null` in the same run and prints last
#   zip_part_100mib: N.NNx (unzip -p)
# as our time divided by the peer's (lower is better).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
command -v unzip >/dev/null || { echo "zip_part: unzip is missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
package=$work/report.docx

/usr/bin/python3 - "$package" <<'PY'
import sys, zipfile
size = 100 * 1024 * 1024
paragraph = '<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">Paragraph {n} of the report, with some text. </w:t></w:r></w:p>\n'
parts, written, n = [], 0, 0
head = '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>\n'
tail = '</w:body></w:document>\n'
parts.append(head); written += len(head)
while written < size - len(tail) - 200:
    block = paragraph.format(n=n); parts.append(block); written += len(block); n += 1
parts.append(' ' * (size - len(tail) - written)); parts.append(tail)
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("[Content_Types].xml", "<Types/>")
    z.writestr("word/document.xml", "".join(parts))
PY

echo "package: $(du -m "$package" | cut -f1) MiB compressed"
[[ $("$cli" zip-part "$package" word/document.xml | wc -c) -eq 104857600 ]] || {
  echo "zip_part: unexpected part size" >&2; exit 1; }

runs=5
start=$(now); for ((i = 0; i < runs; i++)); do "$cli" zip-part "$package" word/document.xml > /dev/null; done; end=$(now)
ours=$(seconds_between "$start" "$end")
start=$(now); for ((i = 0; i < runs; i++)); do unzip -p "$package" word/document.xml > /dev/null; done; end=$(now)
peer=$(seconds_between "$start" "$end")
echo "morvane-cli zip-part: ${ours}s   unzip -p: ${peer}s   ($runs runs each)"
print_ratio zip_part_100mib "$ours" "$peer" "unzip -p"
