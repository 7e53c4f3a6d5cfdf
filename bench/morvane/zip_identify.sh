#!/usr/bin/env bash
# ZIP container identification of one OOXML-like archive of 10,000 entries (about 200 MiB) whose
# Word part lies past the first 4,096 bytes, so that `morvane-cli mime FILE` has to read the end
# record, walk the central directory and open the archive. Times 50 runs of it against 50 runs of
# `zipinfo -1 FILE > /dev/null` (which reads the same central directory) and prints last
#   zip_identify_10k: N.NNx (zipinfo -1)
# as our time divided by the peer's (lower is better).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
command -v zipinfo >/dev/null || { echo "zip_identify: zipinfo (package unzip) is missing" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
archive=$work/report.docx

/usr/bin/python3 - "$archive" <<'PY'
import os, sys, zipfile
entry_bytes = 20 * 1024
chunk = os.urandom(entry_bytes)
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr(zipfile.ZipInfo("[Content_Types].xml"), "<Types/>")
    for i in range(9998):
        info = zipfile.ZipInfo("word/media/image%05d.bin" % i)
        z.writestr(info, chunk[i % 97:] + chunk[:i % 97])
    z.writestr(zipfile.ZipInfo("word/document.xml"), "<w:document/>")
PY

answer=$("$cli" mime "$archive")
echo "archive: $(du -m "$archive" | cut -f1) MiB, $(zipinfo -1 "$archive" | wc -l) entries; morvane-cli says $answer"
[[ "$answer" == application/vnd.openxmlformats-officedocument.wordprocessingml.document ]] || {
  echo "zip_identify: unexpected answer" >&2; exit 1; }

runs=50
start=$(now); for ((i = 0; i < runs; i++)); do "$cli" mime "$archive" > /dev/null; done; end=$(now)
ours=$(seconds_between "$start" "$end")
start=$(now); for ((i = 0; i < runs; i++)); do zipinfo -1 "$archive" > /dev/null; done; end=$(now)
peer=$(seconds_between "$start" "$end")

# For context: what 50 starts of morvane-cli cost without touching any file.
start=$(now); for ((i = 0; i < runs; i++)); do "$cli" mime --type application/zip > /dev/null; done; end=$(now)
startup=$(seconds_between "$start" "$end")

echo "morvane-cli mime: ${ours}s   zipinfo -1: ${peer}s   ($runs runs each)"
echo "of which program start-up (morvane-cli mime --type, $runs runs): ${startup}s"
print_ratio zip_identify_10k "$ours" "$peer" "zipinfo -1"
