#include "morvane/extractors/plain_text.h"

#include <algorithm>

#include "base/utf8.h"
#include "morvane/core/extractor/interrupt.h"
#include "morvane/text/line_endings.h"
#include "morvane/text/text_decoding.h"
#include "morvane/types/internal_builder.h"

namespace morvane {
namespace {

constexpr std::size_t kReservedParagraphsAtMost = 4'096;

// The number of paragraph separators ("\n\n", not overlapping), an upper bound of the pieces.
std::size_t count_separators(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = text.find("\n\n"); at != std::string_view::npos;
       at = text.find("\n\n", at + 2)) {
    ++count;
  }
  return count;
}

}  // namespace

Result<InternalDocument> extract_plain_text(std::span<const std::uint8_t> bytes,
                                            std::string_view mime_type,
                                            const ExtractionConfig& config) {
  // Well-formed input is read where it lies; only input that needs replacements is copied.
  std::string decoded;
  bool replaced = false;
  std::string_view body = view_or_decode_utf8(bytes, decoded, replaced);
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
  while (body.ends_with('\n')) body.remove_suffix(1);
  while (body.ends_with('\r')) body.remove_suffix(1);
  const TextStatistics statistics = text_statistics(body);

  InternalDocumentBuilder builder("text");
  const NormalizedText normalized = normalize_line_endings(body);
  const std::string_view text = normalized.text();
  // Blank lines give separators but no paragraphs, so the count is only an upper bound: reserve
  // from it within a fixed bound and let a larger document grow the list as it goes.
  builder.document().elements.reserve(std::min(count_separators(text) + 1, kReservedParagraphsAtMost));
  InterruptCounter interrupts(config);
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t separator = text.find("\n\n", start);
    const std::size_t end = separator == std::string_view::npos ? text.size() : separator;
    const std::string_view piece = tamrel::utf8::trim_white_space(text.substr(start, end - start));
    if (!piece.empty()) {
      builder.push_element(ElementKind::of(InternalElementKind::Paragraph), std::string(piece),
                           std::nullopt, std::nullopt, {}, std::nullopt, std::nullopt);
    }
    if (auto go_on = interrupts.tick(); !go_on) return std::unexpected(std::move(go_on.error()));
    if (separator == std::string_view::npos) break;
    start = separator + 2;
  }

  InternalDocument document = build_internal_document(std::move(builder));
  if (replaced) {
    document.processing_warnings.push_back(utf8_replacement_warning("text", "text source"));
  }
  document.metadata = metadata_default();
  document.metadata.format = TextMetadata{statistics.line_count, statistics.word_count,
                                          statistics.character_count, std::nullopt, std::nullopt,
                                          std::nullopt};
  document.mime_type = std::string(mime_type);
  return document;
}

}  // namespace morvane
