#include "morvane/extraction/derive/derive.h"

#include <unicode/uchar.h>

#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "base/utf8.h"
#include "morvane/core/log/log.h"
#include "morvane/extraction/derive/output_format.h"
#include "morvane/extraction/derive/relationships.h"
#include "morvane/extraction/derive/structure.h"
#include "morvane/rendering/plain.h"
#include "morvane/text/math_delimiters.h"

namespace morvane {

namespace {

constexpr std::string_view kLogTarget = "morvane::extraction::derive";
constexpr std::string_view kOctetStream = "application/octet-stream";

using PageIndex = std::map<std::uint32_t, std::vector<std::uint32_t>>;

// Element indices of the elements that carry a page, by page number.
PageIndex group_elements_by_page(const InternalDocument& document) {
  PageIndex index;
  for (std::size_t i = 0; i < document.elements.size(); ++i) {
    if (const auto page = document.elements[i].page) {
      index[*page].push_back(static_cast<std::uint32_t>(i));
    }
  }
  return index;
}

std::vector<PageContent> pages_from_elements(const InternalDocument& document,
                                             const PageIndex& page_index,
                                             const std::vector<SharedTable>& shared_tables) {
  std::vector<PageContent> pages;
  pages.reserve(page_index.size());
  for (const auto& [page_number, element_indices] : page_index) {
    PageContent page;
    page.page_number = page_number;
    for (const std::uint32_t i : element_indices) {
      const InternalElement& element = document.elements[i];
      if (element.content_layer != ContentLayer::Body || is_container_marker(element.kind.code)) {
        continue;
      }
      if (element.kind.code == InternalElementKind::Table &&
          element.kind.index < shared_tables.size()) {
        page.tables.push_back(shared_tables[element.kind.index]);
      } else if (element.kind.code == InternalElementKind::Image &&
                 element.kind.index < document.images.size()) {
        page.image_indices.push_back(element.kind.index);
      }
      if (element.text.empty()) continue;
      if (!page.content.empty()) page.content.append("\n\n");
      page.content.append(element.text);
    }
    pages.push_back(std::move(page));
  }
  return pages;
}

std::vector<OcrElement> ocr_elements_from_elements(const InternalDocument& document) {
  std::vector<OcrElement> result;
  for (const auto& element : document.elements) {
    if (element.kind.code != InternalElementKind::OcrText) continue;
    OcrElement ocr;
    ocr.text = element.text;
    if (element.ocr_geometry) ocr.geometry = *element.ocr_geometry;
    ocr.confidence = element.ocr_confidence.value_or(OcrConfidence{0.0, 0.0});
    ocr.level = element.kind.ocr_level();
    ocr.page_number = element.page.value_or(1);
    result.push_back(std::move(ocr));
  }
  return result;
}

// The first occurrence of each (url, kind) pair, in order, compacted in place.
std::vector<ExtractedUri> distinct_uris(std::vector<ExtractedUri> uris) {
  struct KeyHash {
    std::size_t operator()(const std::pair<std::string_view, UriKind>& key) const {
      return std::hash<std::string_view>{}(key.first) * 31 + static_cast<std::size_t>(key.second);
    }
  };
  std::vector<bool> keep(uris.size(), false);
  {
    std::unordered_set<std::pair<std::string_view, UriKind>, KeyHash> seen;
    seen.reserve(uris.size());
    for (std::size_t i = 0; i < uris.size(); ++i) {
      keep[i] = seen.emplace(std::string_view(uris[i].url), uris[i].kind).second;
    }
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < uris.size(); ++i) {
    if (!keep[i]) continue;
    if (kept != i) uris[kept] = std::move(uris[i]);
    ++kept;
  }
  uris.resize(kept);
  return uris;
}

std::optional<ExtractionMethod> extraction_method_of(const Metadata& metadata) {
  const auto found = metadata.additional.find("extraction_method");
  if (found == metadata.additional.end()) return std::nullopt;
  const std::string* value = found->second.if_string();
  if (value == nullptr) return std::nullopt;
  if (*value == "native") return ExtractionMethod::Native;
  if (*value == "ocr") return ExtractionMethod::Ocr;
  if (*value == "mixed") return ExtractionMethod::Mixed;
  return std::nullopt;
}

// The comparison key of a formula: delimiters stripped, then every white-space character removed.
std::string formula_key(std::string_view latex) {
  const std::string_view stripped = strip_math_delimiters(latex);
  std::string key;
  key.reserve(stripped.size());
  std::size_t offset = 0;
  while (offset < stripped.size()) {
    const std::size_t start = offset;
    const auto scalar = tamrel::utf8::decode_next(stripped, offset);
    if (scalar && u_isUWhiteSpace(static_cast<UChar32>(*scalar))) continue;
    key.append(stripped.substr(start, offset - start));
  }
  return key;
}

std::vector<Formula> merge_formulas(std::vector<Formula> formulas,
                                    const std::vector<InternalElement>& elements,
                                    std::vector<Formula> table_formulas) {
  std::unordered_set<std::string> keys;
  std::set<std::pair<std::string, std::uint32_t>> page_keys;
  for (const auto& formula : formulas) {
    std::string key = formula_key(formula.latex);
    if (formula.page) page_keys.emplace(key, *formula.page);
    keys.insert(std::move(key));
  }
  // The key sets stay as the extractor's list made them: equal new formulas are all appended.
  for (const auto& element : elements) {
    if (element.kind.code != InternalElementKind::Formula) continue;
    const std::string_view stripped = strip_math_delimiters(element.text);
    if (stripped.empty()) continue;
    std::string key = formula_key(element.text);
    if (element.page) {
      if (page_keys.contains({key, *element.page})) continue;
    } else if (!element.bbox && keys.contains(key)) {
      continue;
    }
    formulas.push_back(Formula{std::string(stripped), element.bbox, element.page});
  }
  for (auto& formula : table_formulas) formulas.push_back(std::move(formula));
  return formulas;
}

void render_pages(std::vector<PageContent>& pages, const InternalDocument& document,
                  const OutputFormat& output_format) {
  const auto kind = output_format.kind();
  if (kind != OutputFormat::Kind::Markdown && kind != OutputFormat::Kind::Djot &&
      kind != OutputFormat::Kind::Html && kind != OutputFormat::Kind::Doctags) {
    return;
  }
  const auto render = builtin_render_function(kind);
  const auto render_page_contents = builtin_renderers().page_contents;
  if (render == nullptr || render_page_contents == nullptr) return;
  const PageIndex page_index = group_elements_by_page(document);
  if (page_index.empty()) return;
  render_page_contents(pages, document, page_index, render);
}

}  // namespace

std::string_view mime_type_for_source_format(std::string_view source_format) {
  static const std::map<std::string_view, std::string_view, std::less<>> kTable = {
      {"md", "text/markdown"},
      {"markdown", "text/markdown"},
      {"txt", "text/plain"},
      {"text", "text/plain"},
      {"djot", "text/djot"},
      {"html", "text/html"},
      {"pdf", "application/pdf"},
      {"doc", "application/msword"},
      {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"ppt", "application/vnd.ms-powerpoint"},
      {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
      {"xls", "application/vnd.ms-excel"},
      {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"json", "application/json"},
      {"yaml", "application/yaml"},
      {"yml", "application/yaml"},
      {"toml", "application/toml"},
      {"xml", "application/xml"},
      {"csv", "text/csv"},
      {"eml", "message/rfc822"},
      {"msg", "message/rfc822"},
      {"pst", "application/vnd.ms-outlook-pst"},
      {"rtf", "application/rtf"},
  };
  const auto found = kTable.find(source_format);
  return found == kTable.end() ? kOctetStream : found->second;
}

ExtractedDocument derive_document(InternalDocument document, bool include_document_structure,
                                  OutputFormat output_format) {
  log::emit(log::Level::Debug, kLogTarget, "derivation pipeline starting",
            {log::field("element_count", document.elements.size()),
             log::field("source_format", std::string_view(document.source_format)),
             log::field("include_document_structure", include_document_structure)});

  resolve_relationships(document);

  ExtractedDocument result;
  result.content = render_plain_text(document);
  if (result.content.empty() && document.pre_rendered_content) {
    result.content = *document.pre_rendered_content;
  }
  result.mime_type = document.mime_type == kOctetStream
                         ? std::string(mime_type_for_source_format(document.source_format))
                         : std::move(document.mime_type);

  result.formatted_content =
      render_formatted_content(document, output_format, document.processing_warnings);

  if (document.pages) {
    result.pages = std::move(document.pages);
  } else {
    const PageIndex page_index = group_elements_by_page(document);
    if (!page_index.empty()) {
      result.pages = pages_from_elements(document, page_index, share_tables(document.tables));
    }
  }
  if (result.pages) render_pages(*result.pages, document, output_format);

  if (document.ocr_elements) {
    result.ocr_elements = std::move(document.ocr_elements);
  } else if (auto ocr = ocr_elements_from_elements(document); !ocr.empty()) {
    result.ocr_elements = std::move(ocr);
  }

  if (include_document_structure) result.document = build_structure_from_elements(document);

  if (document.dropped_uri_count != 0) {
    push_processing_warning_once(
        document.processing_warnings,
        ProcessingWarning{"uris", fmt::format("Collected the first {} of {} URIs; {} were dropped "
                                              "at the per-document limit and are missing from "
                                              "the result",
                                              kMaxUrisPerDocument,
                                              document.dropped_uri_count + kMaxUrisPerDocument,
                                              document.dropped_uri_count)});
  }
  if (auto uris = distinct_uris(std::move(document.uris)); !uris.empty()) {
    result.uris = std::move(uris);
  }

  result.extraction_method = extraction_method_of(document.metadata);
  result.formulas = merge_formulas(std::move(document.formulas), document.elements,
                                   std::move(document.table_formulas));

  log::emit(log::Level::Debug, kLogTarget, "derivation pipeline complete",
            {log::field("content_length", result.content.size()),
             log::field("has_document_structure", result.document.has_value())});

  result.metadata = std::move(document.metadata);
  result.tables = std::move(document.tables);
  if (!document.images.empty()) result.images = std::move(document.images);
  result.processing_warnings = std::move(document.processing_warnings);
  result.form_fields = std::move(document.form_fields);
  result.annotations = std::move(document.annotations);
  result.children = std::move(document.children);
  result.revisions = std::move(document.revisions);
  result.llm_usage = std::move(document.llm_usage);
  return result;
}

}  // namespace morvane
