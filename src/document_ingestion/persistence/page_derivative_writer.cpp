#include "document_ingestion/persistence/page_derivative_writer.h"

#include <array>
#include <cmath>
#include <utility>

#include "base/hash.h"
#include "base/json/json.h"
#include "document_canonical/text_cleaning.h"
#include "document_ingestion/persistence/sql_rows.h"

namespace tamrel::document_ingestion {
namespace {

constexpr std::size_t kElementTextLimit = 250'000;
constexpr std::size_t kChunkTextLimit = 1'000'000;
constexpr std::size_t kChunkFullTextLimit = 1'100'000;

// Widths and heights below 0, and not-a-number, are stored as 0.
double non_negative(double value) { return std::isnan(value) || value < 0 ? 0.0 : value; }

// Confidence clamped into 0..1; not-a-number is 0, since the column refuses NULL.
double unit_interval(double value) {
  if (std::isnan(value) || value < 0) return 0.0;
  return value > 1 ? 1.0 : value;
}

std::string context_with(std::string_view document_id, std::string_view key, std::uint64_t value) {
  std::string context = document_context(document_id);
  context.append(" ").append(key).append("=").append(std::to_string(value));
  return context;
}

std::string write_boxes(const std::vector<DerivedBox>& boxes) {
  std::string out = "[";
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (i > 0) out.push_back(',');
    out.append("{\"x\":");
    json::append_number_f64(out, boxes[i].x);
    out.append(",\"y\":");
    json::append_number_f64(out, boxes[i].y);
    out.append(",\"width\":");
    json::append_number_f64(out, boxes[i].width);
    out.append(",\"height\":");
    json::append_number_f64(out, boxes[i].height);
    out.push_back('}');
  }
  out.push_back(']');
  return out;
}

}  // namespace

std::optional<std::string_view> stored_semantic_element_type(std::string_view adapter_type) {
  std::string lowered(adapter_type);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '-') c = '_';
  }
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> names{{
      {"paragraph", "paragraph"},
      {"title", "title"},
      {"table", "table"},
      {"image", "image"},
      {"header", "header"},
      {"footer", "footer"},
      {"list_item", "list_item"},
      {"key_value", "key_value"},
      {"code_block", "code_block"},
      {"listitem", "list_item"},
      {"keyvalue", "key_value"},
      {"codeblock", "code_block"},
  }};
  for (const auto& [given, stored] : names) {
    if (lowered == given) return stored;
  }
  return std::nullopt;
}

CommandError semantic_element_unsupported() {
  return {"document_semantic_element_unsupported",
          "The extraction adapter returned an unsupported semantic element type."};
}

Result<void> write_page_derivatives(sqlite::Connection& connection, std::string_view document_id,
                                    const PageDerivatives& derivatives, std::int64_t now) {
  {
    constexpr std::string_view event = "document_ingestion_page_insert_failed";
    auto statement = prepare_row(connection,
                                 "INSERT INTO document_pages (document_id, page_number, plain_text, text_sha256, "
                                 "render_relative_path, render_mime_type, render_byte_size, render_sha256, created_at, "
                                 "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, 'image/png', ?6, ?7, ?8, ?9)",
                                 event, document_context(document_id));
    if (!statement) return std::unexpected(statement.error());
    for (const auto& page : derivatives.pages) {
      // Page numbers and sizes are bound as given: a value beyond the signed range wraps to a
      // negative one, which the table's checks refuse.
      auto done = execute_row(*statement, event, context_with(document_id, "unit", page.page_number), document_id,
                              static_cast<std::int64_t>(page.page_number), page.plain_text, page.text_sha256,
                              page.render_relative_path, static_cast<std::int64_t>(page.render_byte_size),
                              page.render_sha256, now, now);
      if (!done) return std::unexpected(done.error());
    }
  }
  {
    constexpr std::string_view event = "document_ingestion_element_insert_failed";
    auto statement = prepare_row(connection,
                                 "INSERT INTO document_semantic_elements (document_id, element_index, page_number, "
                                 "element_type, text, parent_heading, heading_path_json, bbox_x, bbox_y, bbox_width, "
                                 "bbox_height, confidence, font_name, font_size, is_bold, is_italic, text_sha256, "
                                 "created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, "
                                 "?16, ?17, ?18)",
                                 event, document_context(document_id));
    if (!statement) return std::unexpected(statement.error());
    for (const auto& element : derivatives.elements) {
      const std::string text = document_canonical::clean_bounded_text(element.text, kElementTextLimit);
      const auto type = stored_semantic_element_type(element.element_type);
      if (!type) return std::unexpected(semantic_element_unsupported());
      const auto& box = element.bounding_box;
      auto done = execute_row(*statement, event, context_with(document_id, "element", element.element_index),
                              document_id, clamp_to_int64(element.element_index), clamp_to_int64(element.page_number),
                              *type, text, element.parent_heading, json::encode(element.heading_path), box.x, box.y,
                              non_negative(box.width), non_negative(box.height), unit_interval(element.confidence),
                              element.font_name, element.font_size, element.is_bold, element.is_italic,
                              sha256_hex(text), now);
      if (!done) return std::unexpected(done.error());
    }
  }
  constexpr std::string_view event = "document_ingestion_chunk_insert_failed";
  auto statement = prepare_row(connection,
                               "INSERT INTO document_semantic_chunks (document_id, chunk_index, text, full_text, "
                               "page_numbers_json, bounding_boxes_json, element_types_json, heading_context, "
                               "token_estimate, is_oversized, text_sha256, created_at) "
                               "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)",
                               event, document_context(document_id));
  if (!statement) return std::unexpected(statement.error());
  for (const auto& chunk : derivatives.chunks) {
    const std::string text = document_canonical::clean_bounded_text(chunk.text, kChunkTextLimit);
    const std::string full_text = document_canonical::clean_bounded_text(chunk.full_text, kChunkFullTextLimit);
    std::vector<std::int64_t> pages;
    pages.reserve(chunk.page_numbers.size());
    for (std::uint64_t page : chunk.page_numbers) pages.push_back(clamp_to_int64(page));
    auto done = execute_row(*statement, event, context_with(document_id, "chunk", chunk.chunk_index), document_id,
                            clamp_to_int64(chunk.chunk_index), text, full_text, json::encode(pages),
                            write_boxes(chunk.bounding_boxes), json::encode(chunk.element_types),
                            chunk.heading_context, clamp_to_int64(chunk.token_estimate), chunk.is_oversized,
                            sha256_hex(text), now);
    if (!done) return std::unexpected(done.error());
  }
  return {};
}

}  // namespace tamrel::document_ingestion
