#include "morvane/plugins/builtin_extractors.h"

#include <array>
#include <atomic>
#include <mutex>
#include <shared_mutex>

#include "morvane/core/io/file_bytes.h"
#include "morvane/core/path_resolver/path_resolver.h"
#include "morvane/extractors/doctags.h"
#include "morvane/extractors/docx.h"
#include "morvane/extractors/plain_text.h"
#include "morvane/plugins/registry/extractor_registry.h"

namespace morvane {
namespace {

using File = BuiltinFileOperation;

constexpr std::string_view kAuthor = "Morvane Team";

constexpr std::array<std::string_view, 1> kPlainText = {"text/plain"};
constexpr std::array<std::string_view, 2> kAsciiDoc = {"text/asciidoc", "text/x-asciidoc"};
constexpr std::array<std::string_view, 1> kWebVtt = {"text/vtt"};
constexpr std::array<std::string_view, 10> kMarkdown = {
    "text/markdown",        "text/x-markdown", "text/x-gfm",    "text/x-commonmark",
    "text/x-markdown-extra", "text/x-multimarkdown", "text/x-pandoc", "text/x-quarto",
    "application/x-quarto", "text/x-r-markdown"};
constexpr std::array<std::string_view, 12> kStructured = {
    "application/json",  "text/json",          "application/csl+json", "application/x-ndjson",
    "application/jsonl", "application/x-jsonlines", "application/yaml", "application/x-yaml",
    "text/yaml",         "text/x-yaml",        "application/toml",     "text/toml"};
constexpr std::array<std::string_view, 2> kCsv = {"text/csv", "text/tab-separated-values"};
constexpr std::array<std::string_view, 2> kDocTags = {"text/vnd.docling.doctags",
                                                      "application/vnd.docling.doctags"};
constexpr std::array<std::string_view, 9> kExcel = {
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
    "application/vnd.ms-excel.sheet.macroEnabled.12",
    "application/vnd.ms-excel.addin.macroEnabled.12",
    "application/vnd.ms-excel.template.macroEnabled.12",
    "application/vnd.ms-excel",
    "application/vnd.ms-excel.addin.macroEnabled",
    "application/vnd.ms-excel.sheet.binary.macroEnabled.12",
    "application/vnd.oasis.opendocument.spreadsheet",
    "application/vnd.openxmlformats-officedocument.spreadsheetml.template"};
constexpr std::array<std::string_view, 2> kDjot = {"text/djot", "text/x-djot"};
constexpr std::array<std::string_view, 1> kJupyter = {"application/x-ipynb+json"};
constexpr std::array<std::string_view, 3> kBibTex = {"application/x-bibtex", "text/x-bibtex",
                                                     "application/x-biblatex"};
constexpr std::array<std::string_view, 3> kCitation = {
    "application/x-research-info-systems", "application/x-pubmed", "application/x-endnote+xml"};
constexpr std::array<std::string_view, 3> kEpub = {"application/epub+zip",
                                                   "application/x-epub+zip",
                                                   "application/vnd.epub+zip"};
constexpr std::array<std::string_view, 3> kFictionBook = {
    "application/x-fictionbook+xml", "text/x-fictionbook", "application/x-fictionbook"};
constexpr std::array<std::string_view, 2> kRtf = {"application/rtf", "text/rtf"};
constexpr std::array<std::string_view, 2> kRst = {"text/x-rst", "text/prs.fallenstein.rst"};
constexpr std::array<std::string_view, 2> kLatex = {"application/x-latex", "text/x-tex"};
constexpr std::array<std::string_view, 3> kOrg = {"text/x-org", "text/org", "application/x-org"};
constexpr std::array<std::string_view, 3> kOpml = {"text/x-opml", "application/xml+opml",
                                                   "application/x-opml+xml"};
constexpr std::array<std::string_view, 2> kTypst = {"application/x-typst", "text/x-typst"};
constexpr std::array<std::string_view, 1> kDoc = {"application/msword"};
constexpr std::array<std::string_view, 5> kDocx = {
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
    "application/docx",
    "application/vnd.ms-word.document.macroEnabled.12",
    "application/vnd.openxmlformats-officedocument.wordprocessingml.template",
    "application/vnd.ms-word.template.macroEnabled.12"};
constexpr std::array<std::string_view, 1> kPpt = {"application/vnd.ms-powerpoint"};
constexpr std::array<std::string_view, 5> kPptx = {
    "application/vnd.openxmlformats-officedocument.presentationml.presentation",
    "application/vnd.ms-powerpoint.presentation.macroEnabled.12",
    "application/vnd.openxmlformats-officedocument.presentationml.slideshow",
    "application/vnd.openxmlformats-officedocument.presentationml.template",
    "application/vnd.ms-powerpoint.template.macroEnabled.12"};
constexpr std::array<std::string_view, 1> kOdt = {"application/vnd.oasis.opendocument.text"};
constexpr std::array<std::string_view, 1> kOdp = {
    "application/vnd.oasis.opendocument.presentation"};
constexpr std::array<std::string_view, 2> kDbf = {"application/x-dbf", "application/dbase"};
constexpr std::array<std::string_view, 2> kHtml = {"text/html", "application/xhtml+xml"};

// The excel, pptx and dbf extractors get file operations of their own with their bodies; until
// then they read like the others.
constexpr std::array<BuiltinExtractorSpec, 28> kBuiltins = {{
    {"plain-text-extractor", "Extracts content from plain text files", 50, kPlainText,
     File::Default, extract_plain_text},
    {"asciidoc-extractor", "Extracts structured content from AsciiDoc documents", 50, kAsciiDoc,
     File::Default, nullptr},
    {"webvtt-extractor", "Extracts cue text and timings from WebVTT subtitle tracks", 50, kWebVtt,
     File::Default, nullptr},
    {"markdown-extractor",
     "Extracts content from Markdown files with YAML frontmatter and table support", 50,
     kMarkdown, File::WithLocalReferences, nullptr},
    {"structured-extractor", "", 50, kStructured, File::ReadFile, nullptr},
    {"csv-extractor", "CSV/TSV text extraction with table structure", 60, kCsv, File::Default,
     nullptr},
    {"doctags-extractor",
     "Extracts content from Docling DocTags documents, including OTSL tables", 50, kDocTags,
     File::Default, extract_doctags},
    {"excel-extractor", "", 50, kExcel, File::Default, nullptr},
    {"djot-extractor",
     "Extracts content from Djot markup files with YAML frontmatter and table support", 50, kDjot,
     File::WithLocalReferences, nullptr},
    {"jupyter-extractor", "Extracts content from Jupyter notebooks (.ipynb files)", 50, kJupyter,
     File::Default, nullptr},
    {"bibtex-extractor",
     "Extracts and parses BibTeX bibliography files with structured metadata", 50, kBibTex,
     File::Default, nullptr},
    {"citation-extractor",
     "Extracts and parses citation files (RIS, PubMed/MEDLINE, EndNote XML) with structured "
     "metadata",
     60, kCitation, File::Default, nullptr},
    {"epub-extractor",
     "Extracts content and metadata from EPUB documents (native C++ implementation with "
     "permissive licenses)",
     60, kEpub, File::Default, nullptr},
    {"fictionbook-extractor",
     "Extracts content and metadata from FictionBook documents (FB2 format)", 50, kFictionBook,
     File::Default, nullptr},
    {"rtf-extractor", "Extracts content from RTF (Rich Text Format) files with native C++ parsing",
     50, kRtf, File::Default, nullptr},
    {"rst-extractor", "Native C++ extractor for reStructuredText (RST) documents", 50, kRst,
     File::WithLocalReferences, nullptr},
    {"latex-extractor", "Native C++ LaTeX document extractor with metadata and table support", 50,
     kLatex, File::WithLocalReferences, nullptr},
    {"orgmode-extractor",
     "Native C++ extractor for Org Mode documents with comprehensive metadata extraction", 50,
     kOrg, File::WithLocalReferences, nullptr},
    {"opml-extractor",
     "Extracts content and metadata from OPML (Outline Processor Markup Language) documents", 55,
     kOpml, File::Default, nullptr},
    {"typst-extractor", "Native C++ Typst document extractor with metadata support", 50, kTypst,
     File::WithLocalReferences, nullptr},
    {"doc-extractor", "Native DOC text extraction via OLE/CFB parsing", 60, kDoc, File::Default,
     nullptr},
    {"docx-extractor", "High-performance DOCX text extraction with metadata support", 50, kDocx,
     File::Default, extract_docx},
    {"ppt-extractor", "Native PPT text extraction via OLE/CFB parsing", 60, kPpt, File::Default,
     nullptr},
    {"pptx-extractor", "", 50, kPptx, File::Default, nullptr},
    {"odt-extractor",
     "Native C++ ODT (OpenDocument Text) extractor with metadata and table support", 60, kOdt,
     File::Default, nullptr},
    {"odp-extractor",
     "Native C++ ODP (OpenDocument Presentation) extractor with slide, table, and image support",
     60, kOdp, File::Default, nullptr},
    {"dbf-extractor", "dBASE (.dbf) table extraction", 50, kDbf, File::Default, nullptr},
    {"html-extractor", "", 50, kHtml, File::ReadFile, nullptr},
}};

}  // namespace

std::span<const BuiltinExtractorSpec> builtin_extractor_specs() { return kBuiltins; }

std::string_view BuiltinExtractor::author() const {
  return spec_->description.empty() ? std::string_view() : kAuthor;
}

Result<InternalDocument> BuiltinExtractor::extract_bytes(std::span<const std::uint8_t> content,
                                                         std::string_view mime_type,
                                                         const ExtractionConfig& config) const {
  if (spec_->body == nullptr) {
    return std::unexpected(ExtractionError::unsupported_format(std::string(mime_type)));
  }
  return spec_->body(content, mime_type, config);
}

Result<InternalDocument> BuiltinExtractor::extract_file(const std::filesystem::path& path,
                                                        std::string_view mime_type,
                                                        const ExtractionConfig& config) const {
  switch (spec_->file_operation) {
    case File::WithLocalReferences:
      return extract_file_with_base_dir(*this, path, mime_type, config);
    case File::ReadFile: {
      auto bytes = read_file_async(path, max_file_bytes(config));
      if (!bytes) return std::unexpected(std::move(bytes.error()));
      return extract_bytes(*bytes, mime_type, config);
    }
    case File::Default:
      break;
  }
  return DocumentExtractor::extract_file(path, mime_type, config);
}

Result<void> register_default_extractors() {
  const auto shared = global_extractor_registry();
  std::unique_lock lock(shared->mutex);
  for (const BuiltinExtractorSpec& spec : kBuiltins) {
    auto registered =
        register_extractor(shared->registry,
                           registered_extractor(std::make_shared<BuiltinExtractor>(spec)));
    if (!registered) return registered;
  }
  return {};
}

Result<void> ensure_default_extractors() {
  static std::atomic<bool> registered{false};
  static std::mutex first_attempt;
  if (!registered.load(std::memory_order_acquire)) {
    std::lock_guard lock(first_attempt);
    if (!registered.load(std::memory_order_relaxed)) {
      if (auto first = register_default_extractors(); !first) return first;
      registered.store(true, std::memory_order_release);
      return {};
    }
  }
  bool empty = false;
  {
    const auto shared = global_extractor_registry();
    std::shared_lock lock(shared->mutex);
    empty = shared->registry.by_name.empty();
  }
  if (empty) return register_default_extractors();
  return {};
}

}  // namespace morvane
