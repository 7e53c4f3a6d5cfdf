#!/usr/bin/env bash
# The Office package commands of morvane-cli over packages, XML files and compound files made
# here: property output, archive checks, part reads, XML counts, compound-file typing and
# embedded objects, with their failure texts and exit statuses.
#   office_cli_check.sh MORVANE_CLI SOURCE_DIR
set -uo pipefail
cli=${1:?usage: office_cli_check.sh MORVANE_CLI SOURCE_DIR}
source_dir=${2:?usage: office_cli_check.sh MORVANE_CLI SOURCE_DIR}
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
failures=0
# check NAME EXPECTED ACTUAL
check() {
  if [[ "$2" != "$3" ]]; then
    printf 'FAIL %s\n--- expected\n%s\n--- actual\n%s\n' "$1" "$2" "$3" >&2
    failures=$((failures + 1))
  fi
}

/usr/bin/python3 - "$t" <<'PY'
import sys, zipfile
t = sys.argv[1]
def mk(path, entries, method=zipfile.ZIP_STORED):
    with zipfile.ZipFile(path, "w") as z:
        for name, data in entries:
            z.writestr(zipfile.ZipInfo(name), data, compress_type=method)
CT = ("[Content_Types].xml", "<Types/>")
DOC = ("word/document.xml", '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body/></w:document>')
CORE = ('<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" '
        'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/">'
        '<dc:title>  Report  </dc:title><dc:creator>Ann</dc:creator><dc:creator> Bob </dc:creator>'
        '<cp:keywords>a, b;c</cp:keywords><cp:revision>7</cp:revision>'
        '<dcterms:created>2023-05-01T10:00:00Z</dcterms:created></cp:coreProperties>')
APP = ('<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">'
       '<Application>Writer</Application><Pages>+3</Pages><Words>1e3</Words>'
       '<DocSecurity>8</DocSecurity><ScaleCrop>TRUE</ScaleCrop></Properties>')
CUSTOM = ('<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties" '
          'xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">'
          '<property name="Owner"><vt:lpwstr> x </vt:lpwstr></property>'
          '<property name="Count"><vt:i4> 42 </vt:i4></property>'
          '<property name="Rate"><vt:r8>2.5e3</vt:r8></property>'
          '<property name="Tags"><vt:vector size="2" baseType="lpstr"><vt:lpstr>a</vt:lpstr><vt:lpstr>b</vt:lpstr></vt:vector></property>'
          '<property name="Bad"><vt:i4>12abc</vt:i4></property></Properties>')
META = ('<office:document-meta xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
        'xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0" xmlns:dc="http://purl.org/dc/elements/1.1/">'
        '<office:meta><meta:initial-creator>Ann</meta:initial-creator><dc:creator>Bob</dc:creator>'
        '<meta:keyword>k1</meta:keyword><meta:editing-cycles>7</meta:editing-cycles>'
        '<meta:document-statistic meta:page-count="3" meta:table-count="-1"/>'
        '</office:meta></office:document-meta>')
ODC = ("content.xml", '<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"/>')
mk(f"{t}/core.docx", [CT, DOC, ("docProps/core.xml", CORE), ("docProps/app.xml", APP), ("docProps/custom.xml", CUSTOM)])
mk(f"{t}/doctype.docx", [CT, DOC, ("docProps/core.xml", '<?xml version="1.0"?><!DOCTYPE x [<!ENTITY a "aaaa">]>' + CORE)])
mk(f"{t}/m.odt", [("mimetype", "application/vnd.oasis.opendocument.text"), ODC, ("meta.xml", META)])
mk(f"{t}/bomb.zip", [CT, ("word/document.xml", b"\0" * 10485760)], zipfile.ZIP_DEFLATED)
mk(f"{t}/many.zip", [(f"f{i:05d}", b"") for i in range(10001)])
mk(f"{t}/emb.docx", [CT, DOC, ("word/embeddings/a.txt", b"hello"), ("word/embeddings/x.bin", bytes(range(256)) * 4)])
PY

check "props core.docx" $'core.title\tReport
core.creator\tAnn; Bob
core.keywords\ta, b;c
core.revision\t7
core.created\t2023-05-01T10:00:00Z
app.application\tWriter
app.pages\t3
app.doc_security\t8
app.scale_crop\ttrue
custom.Count\t42
custom.Owner\t" x "
custom.Rate\t2500.0
custom.Tags\t["a","b"]' "$("$cli" props "$t/core.docx")"
check "props m.odt" $'odf.creator\tBob
odf.initial_creator\tAnn
odf.keyword\tk1
odf.editing_cycles\t7
odf.page_count\t3
odf.table_count\t-1' "$("$cli" props "$t/m.odt")"
check "props doctype" "Parsing error: Failed to parse core.xml: document type declaration is not allowed at line 1 column 22 1" \
  "$("$cli" props "$t/doctype.docx" 2>&1) $?"

check "zip-check core.docx" "ok entries=5 uncompressed=" "$("$cli" zip-check "$t/core.docx" | cut -c1-26)"
check "zip-check many" "Security violation: Archive has too many files: 10001 (max: 10000) 1" \
  "$("$cli" zip-check "$t/many.zip" 2>&1) $?"
check "zip-check many, raised limit" "ok entries=10001 uncompressed=0 compressed=0" \
  "$("$cli" zip-check "$t/many.zip" --limit max_files_in_archive=10001)"
bomb=$("$cli" zip-check "$t/bomb.zip" 2>&1)
[[ "$bomb" =~ ^Security\ violation:\ Potential\ ZIP\ bomb\ detected:\ compressed\ [0-9]+B\ -\>\ uncompressed\ 10485760B\ \(ratio:\ [0-9]+\.[0-9]:1\)$ ]] ||
  check "zip-check bomb" "a ZIP bomb violation" "$bomb"
check "zip-check unknown limit" "2" "$("$cli" zip-check "$t/core.docx" --limit nope=1 2>/dev/null; echo $?)"

check "zip-part" "<cp:coreProperties " "$("$cli" zip-part "$t/core.docx" docProps/core.xml | head -c 19)"
check "zip-part absent" "3" "$("$cli" zip-part "$t/core.docx" docProps/Core.xml; echo $?)"

printf '<a><b/>x&amp;y<![CDATA[z]]>&nbsp;&bogus;</a>' > "$t/x.xml"
check "xml --tree" $'elements\t2\nmax_depth\t2' "$("$cli" xml --tree "$t/x.xml")"
check "xml" $'events\t9\nmax_depth\t2' "$("$cli" xml "$t/x.xml")"
/usr/bin/python3 -c 'print("<a>"*1025+"</a>"*1025)' > "$t/d.xml"
check "xml depth" "element nesting deeper than 1024 at line 1 column 3073 1" "$("$cli" xml --tree "$t/d.xml" 2>&1) $?"
printf '<?xml version="1.0"?><!DOCTYPE l [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">]><l>&b;</l>' > "$t/lol.xml"
check "xml billion laughs" $'events\t5\nmax_depth\t1' "$("$cli" xml "$t/lol.xml")"

make_cfb() { /usr/bin/python3 "$source_dir/tests/fixtures/ole/make_cfb.py" "$@"; }
make_cfb "$t/w.doc" WordDocument=abc
check "ole word" "application/msword	$(stat -c %s "$t/w.doc")" "$("$cli" ole "$t/w.doc")"
make_cfb "$t/u.doc" WORDDOCUMENT=abc
check "ole folded name" "application/msword	$(stat -c %s "$t/u.doc")" "$("$cli" ole "$t/u.doc")"
make_cfb "$t/p.bin" Package=@"$t/core.docx"
check "ole package" "application/vnd.openxmlformats-officedocument.wordprocessingml.document	$(stat -c %s "$t/core.docx")" \
  "$("$cli" ole "$t/p.bin")"
make_cfb "$t/e.bin" Equation=x
check "ole equation" "-" "$("$cli" ole "$t/e.bin")"
check "ole text" "-" "$("$cli" ole "$t/x.xml")"

check "embedded" $'entry\ta.txt\ttext/plain\thello
warning\tdocx_embedded_objects\tSkipped embedded file \'x.bin\': MIME type could not be determined' \
  "$("$cli" embedded "$t/emb.docx" --prefix word/embeddings/ --label docx)"
check "embedded, no depth" $'warning\tdocx_embedded_objects\tSkipped 2 embedded object(s) under \'word/embeddings/\': max_archive_depth reached' \
  "$("$cli" embedded "$t/emb.docx" --prefix word/embeddings/ --label docx --max-archive-depth 0)"

/usr/bin/python3 "$source_dir/tests/fixtures/zip/make_zip_bombs.py" "$t/bombs"
check "too large" "Security violation: Archive too large: 597688320 bytes (max: 524288000 bytes)" \
  "$("$cli" zip-check "$t/bombs/too_large.zip" 2>&1)"
check "lying size" "Parsing error: Failed to read word/document.xml: entry data exceed the declared size of 100 bytes 1" \
  "$("$cli" zip-part "$t/bombs/lying.zip" word/document.xml 2>&1) $?"
check "past the end" "1" "$("$cli" zip-check "$t/bombs/past_end.zip" 2>/dev/null; echo $?)"

exit $((failures > 0))
