#include "morvane/core/mime/format_table.h"

namespace morvane {

// Row order is the order in which EXT_TO_MIME and SUPPORTED_MIME_TYPES are filled. Rows without
// an extension are reachable only through SUPPORTED_MIME_TYPES.
const std::array<FormatRow, kFormatTableRows> FORMAT_TABLE = {{
    FormatRow{{"txt"}, "text/plain", {}},
    FormatRow{{"adoc", "asciidoc"}, "text/asciidoc", {"text/x-asciidoc"}},
    FormatRow{{"vtt"}, "text/vtt", {}},
    FormatRow{{"md", "markdown"}, "text/markdown", {"text/x-markdown"}},
    FormatRow{{"commonmark"}, "text/x-commonmark", {}},
    FormatRow{{}, "text/x-gfm", {}},
    FormatRow{{}, "text/x-markdown-extra", {}},
    FormatRow{{}, "text/x-multimarkdown", {}},
    FormatRow{{}, "text/x-pandoc", {}},
    FormatRow{{"qmd"}, "text/x-quarto", {"application/x-quarto"}},
    FormatRow{{"rmd"}, "text/x-r-markdown", {}},
    FormatRow{{"mdx"}, "text/mdx", {"text/x-mdx"}},
    FormatRow{{"djot"}, "text/x-djot", {"text/djot"}},
    FormatRow{{"doctags"}, "text/vnd.docling.doctags", {"application/vnd.docling.doctags"}},
    FormatRow{{"pdf"}, "application/pdf", {}},
    FormatRow{{"html", "htm"}, "text/html", {"application/xhtml+xml"}},
    FormatRow{{"docx"}, "application/vnd.openxmlformats-officedocument.wordprocessingml.document", {"application/docx"}},
    FormatRow{{"docm"}, "application/vnd.ms-word.document.macroEnabled.12", {}},
    FormatRow{{"dotx"}, "application/vnd.openxmlformats-officedocument.wordprocessingml.template", {}},
    FormatRow{{"dotm"}, "application/vnd.ms-word.template.macroEnabled.12", {}},
    FormatRow{{"doc", "dot"}, "application/msword", {}},
    FormatRow{{"odt"}, "application/vnd.oasis.opendocument.text", {}},
    FormatRow{{"odp"}, "application/vnd.oasis.opendocument.presentation", {}},
    FormatRow{{"pptx"}, "application/vnd.openxmlformats-officedocument.presentationml.presentation", {}},
    FormatRow{{"ppsx"}, "application/vnd.openxmlformats-officedocument.presentationml.slideshow", {}},
    FormatRow{{"pptm"}, "application/vnd.ms-powerpoint.presentation.macroEnabled.12", {}},
    FormatRow{{"potx"}, "application/vnd.openxmlformats-officedocument.presentationml.template", {}},
    FormatRow{{"potm"}, "application/vnd.ms-powerpoint.template.macroEnabled.12", {}},
    FormatRow{{"ppt", "pot"}, "application/vnd.ms-powerpoint", {}},
    FormatRow{{"xlsx"}, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", {}},
    FormatRow{{"xltx"}, "application/vnd.openxmlformats-officedocument.spreadsheetml.template", {}},
    FormatRow{{"xls", "xlt"}, "application/vnd.ms-excel", {}},
    FormatRow{{"xlsm"}, "application/vnd.ms-excel.sheet.macroEnabled.12", {}},
    FormatRow{{"xlsb"}, "application/vnd.ms-excel.sheet.binary.macroEnabled.12", {}},
    FormatRow{{"xlam"}, "application/vnd.ms-excel.addin.macroEnabled.12", {}},
    FormatRow{{"xla"}, "application/vnd.ms-excel.template.macroEnabled.12", {}},
    FormatRow{{"ods"}, "application/vnd.oasis.opendocument.spreadsheet", {}},
    FormatRow{{"dbf"}, "application/x-dbf", {"application/dbase"}},
    FormatRow{{"hwp"}, "application/x-hwp", {}},
    FormatRow{{"hwpx"}, "application/haansofthwpx", {}},
    FormatRow{{"wpd", "wp", "wp5", "wp6"}, "application/vnd.wordperfect", {"application/wordperfect"}},
    FormatRow{{"bmp"}, "image/bmp", {"image/x-bmp", "image/x-ms-bmp"}},
    FormatRow{{"gif"}, "image/gif", {}},
    FormatRow{{"jpg", "jpeg"}, "image/jpeg", {"image/pjpeg", "image/jpg"}},
    FormatRow{{"png"}, "image/png", {}},
    FormatRow{{"tiff", "tif"}, "image/tiff", {"image/x-tiff"}},
    FormatRow{{"webp"}, "image/webp", {}},
    FormatRow{{"jp2", "j2k", "j2c"}, "image/jp2", {}},
    FormatRow{{"jpx"}, "image/jpx", {}},
    FormatRow{{"jpm"}, "image/jpm", {}},
    FormatRow{{"mj2"}, "image/mj2", {}},
    FormatRow{{"jbig2", "jb2"}, "image/x-jbig2", {}},
    FormatRow{{"heic", "heics"}, "image/heic", {"image/heic-sequence"}},
    FormatRow{{"heif"}, "image/heif", {"image/heif-sequence"}},
    FormatRow{{"avif"}, "image/avif", {}},
    FormatRow{{"avcs"}, "image/avcs", {}},
    FormatRow{{"pnm"}, "image/x-portable-anymap", {}},
    FormatRow{{"pbm"}, "image/x-portable-bitmap", {}},
    FormatRow{{"pgm"}, "image/x-portable-graymap", {}},
    FormatRow{{"ppm"}, "image/x-portable-pixmap", {}},
    FormatRow{{"csv"}, "text/csv", {}},
    FormatRow{{"tsv"}, "text/tab-separated-values", {}},
    FormatRow{{"json"}, "application/json", {"text/json"}},
    FormatRow{{}, "application/csl+json", {}},
    FormatRow{{"jsonl", "ndjson"}, "application/x-ndjson", {"application/jsonl", "application/x-jsonlines"}},
    FormatRow{{"yaml", "yml"}, "application/x-yaml", {"text/yaml", "text/x-yaml", "application/yaml"}},
    FormatRow{{"toml"}, "application/toml", {"text/toml"}},
    FormatRow{{"xml"}, "application/xml", {"text/xml"}},
    FormatRow{{"svg"}, "image/svg+xml", {}},
    FormatRow{{"eml"}, "message/rfc822", {}},
    FormatRow{{"msg"}, "application/vnd.ms-outlook", {}},
    FormatRow{{"pst"}, "application/vnd.ms-outlook-pst", {}},
    FormatRow{{"zip"}, "application/zip", {"application/x-zip-compressed"}},
    FormatRow{{"tar"}, "application/x-tar", {"application/tar", "application/x-gtar", "application/x-ustar"}},
    FormatRow{{"gz", "tgz"}, "application/gzip", {"application/x-gzip"}},
    FormatRow{{"7z"}, "application/x-7z-compressed", {}},
    FormatRow{{"rst"}, "text/x-rst", {"text/prs.fallenstein.rst"}},
    FormatRow{{"org"}, "text/x-org", {"text/org", "application/x-org"}},
    FormatRow{{"epub"}, "application/epub+zip", {"application/x-epub+zip", "application/vnd.epub+zip"}},
    FormatRow{{"rtf"}, "application/rtf", {"text/rtf"}},
    FormatRow{{"bib"}, "application/x-bibtex", {"text/x-bibtex", "application/x-biblatex"}},
    FormatRow{{"ris"}, "application/x-research-info-systems", {}},
    FormatRow{{"nbib"}, "application/x-pubmed", {}},
    FormatRow{{"enw"}, "application/x-endnote+xml", {}},
    FormatRow{{"fb2"}, "application/x-fictionbook+xml", {"application/x-fictionbook", "text/x-fictionbook"}},
    FormatRow{{"opml"}, "application/xml+opml", {"application/x-opml+xml", "text/x-opml"}},
    FormatRow{{"dbk", "docbook", "docbook4", "docbook5"}, "application/docbook+xml", {"text/docbook"}},
    FormatRow{{"jats", "nxml"}, "application/x-jats+xml", {"text/jats"}},
    FormatRow{{"ipynb"}, "application/x-ipynb+json", {}},
    FormatRow{{"tex", "latex"}, "application/x-latex", {"text/x-tex"}},
    FormatRow{{"typst", "typ"}, "application/x-typst", {"text/x-typst"}},
    FormatRow{{"pages"}, "application/x-iwork-pages-sffpages", {}},
    FormatRow{{"numbers"}, "application/x-iwork-numbers-sffnumbers", {}},
    FormatRow{{"key"}, "application/x-iwork-keynote-sffkey", {}},
    FormatRow{{"mp3", "mpga"}, "audio/mpeg", {"audio/mp3"}},
    FormatRow{{"m4a"}, "audio/mp4", {"audio/x-m4a"}},
    FormatRow{{"wav"}, "audio/wav", {"audio/x-wav"}},
    FormatRow{{"webm"}, "audio/webm", {"video/webm"}},
    FormatRow{{"mp4", "mpeg"}, "video/mp4", {"video/mpeg"}},
    FormatRow{{}, "text/x-source-code", {}},
}};

ExtensionMap build_ext_to_mime() {
  ExtensionMap map;
  for (const FormatRow& row : FORMAT_TABLE) {
    for (const std::string_view extension : row.extensions) {
      if (!extension.empty()) map.emplace(extension, row.mime_type);
    }
  }
  return map;
}

MimeTypeSet build_supported_mime_types() {
  MimeTypeSet set;
  for (const FormatRow& row : FORMAT_TABLE) {
    set.insert(row.mime_type);
    for (const std::string_view alias : row.aliases) {
      if (!alias.empty()) set.insert(alias);
    }
  }
  return set;
}

}  // namespace morvane
