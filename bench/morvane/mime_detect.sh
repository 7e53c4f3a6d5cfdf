#!/usr/bin/env bash
# MIME detection over 10,000 small files: `morvane-cli mime` against `file --mime-type` on the
# same list in the same run. Reports agreement on the binary families and prints last
#   mime_detect_10k: N.NNx (file --mime-type)
# as our time divided by the peer's (lower is better).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
command -v file >/dev/null || { echo "mime_detect: the file program is missing" >&2; exit 1; }

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT

/usr/bin/python3 - "$corpus" <<'PY'
import io, os, random, struct, sys, zipfile, zlib

folder = sys.argv[1]
random.seed(7)

def png():
    raw = b"".join(b"\x00" + bytes(random.randrange(256) for _ in range(24)) for _ in range(8))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 8, 8, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))

def jpeg():
    return (b"\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
            + bytes(random.randrange(256) for _ in range(200)) + b"\xff\xd9")

def pdf():
    body = "BT /F1 12 Tf 72 720 Td (Page %d) Tj ET" % random.randrange(1000)
    return ("%%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
            "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
            "3 0 obj << /Type /Page /Parent 2 0 R /Contents 4 0 R >> endobj\n"
            "4 0 obj << /Length %d >> stream\n%s\nendstream endobj\ntrailer << /Root 1 0 R >>\n%%%%EOF\n"
            % (len(body), body)).encode()

def archive(entries):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for name, data, method in entries:
            info = zipfile.ZipInfo(name)
            info.compress_type = method
            z.writestr(info, data)
    return out.getvalue()

def plain_zip():
    return archive([("notes/readme.txt", "notes %d\n" % random.randrange(1000) * 20, zipfile.ZIP_DEFLATED),
                    ("data.csv", "a,b\n1,2\n", zipfile.ZIP_DEFLATED)])

def docx():
    return archive([("[Content_Types].xml", "<Types/>", zipfile.ZIP_DEFLATED),
                    ("_rels/.rels", "<Relationships/>", zipfile.ZIP_DEFLATED),
                    ("word/document.xml", "<w:document><w:body>text</w:body></w:document>",
                     zipfile.ZIP_DEFLATED)])

def odt():
    return archive([("mimetype", "application/vnd.oasis.opendocument.text", zipfile.ZIP_STORED),
                    ("content.xml", "<office:document-content/>", zipfile.ZIP_DEFLATED),
                    ("META-INF/manifest.xml", "<manifest:manifest/>", zipfile.ZIP_DEFLATED)])

def json_text():
    return ('{"id": %d, "tags": ["a", "b"], "ok": true}\n' % random.randrange(10**6)).encode()

def html():
    return ("<!DOCTYPE html>\n<html><head><title>t%d</title></head><body><p>x</p></body></html>\n"
            % random.randrange(1000)).encode()

def text():
    return ("Study notes %d.\nThe quick brown fox jumps over the lazy dog.\n" % random.randrange(1000)).encode()

makers = [("pdf", pdf), ("png", png), ("jpg", jpeg), ("zip", plain_zip), ("docx", docx),
          ("odt", odt), ("json", json_text), ("html", html), ("txt", text)]
for i in range(10000):
    extension, make = makers[i % len(makers)]
    with open(os.path.join(folder, "f%05d.%s" % (i, extension)), "wb") as out:
        out.write(make())
PY

cd "$corpus"
files=(f?????.*)

best_of() {  # best_of RUNS OUTPUT_FILE COMMAND... : the fastest of RUNS timed runs, in seconds
  local runs=$1 output=$2 best="" start end took
  shift 2
  for ((run = 0; run < runs; run++)); do
    start=$(now)
    "$@" > "$output" || { echo "mime_detect: $1 failed" >&2; exit 1; }
    end=$(now)
    took=$(seconds_between "$start" "$end")
    if [[ -z "$best" ]] || awk -v t="$took" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$took; fi
  done
  echo "$best"
}

ours=$(best_of 5 ours.txt "$cli" mime "${files[@]}")
peer=$(best_of 5 peer.txt file --mime-type "${files[@]}")

# Agreement on the binary families (same file, same type).
/usr/bin/python3 - ours.txt peer.txt <<'PY'
import sys
def read(path):
    result = {}
    for line in open(path, encoding="utf-8", errors="replace"):
        name, _, kind = line.rstrip("\n").partition(": ")
        result[name] = kind.strip()
    return result
ours, peer = read(sys.argv[1]), read(sys.argv[2])
families = ["pdf", "png", "jpg", "zip", "docx", "odt"]
for family in families:
    names = [n for n in ours if n.endswith("." + family)]
    same = sum(1 for n in names if ours[n] == peer.get(n))
    example = names[0] if names else None
    print("agreement %-4s %5d/%d  (ours %s, file %s)" % (
        family, same, len(names), ours.get(example), peer.get(example)))
PY
echo "morvane-cli mime: ${ours}s   file --mime-type: ${peer}s   (${#files[@]} files, best of 5)"
print_ratio mime_detect_10k "$ours" "$peer" "file --mime-type"
