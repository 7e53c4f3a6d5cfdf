// Whether a PDF text layer can be trusted, judged from the text alone: private-use code points,
// replacement characters, control characters, or mostly accented Latin-1 letters where a
// substituted font mapped glyphs to the wrong characters. plan_page_recovery decides which pages
// need rescue (renderer text, then OCR) and which fall back to page text; check_final_text_layer
// stops a document whose text is still unreliable before it reaches an AI provider. Counting is
// saturating, one pass per text. Pure; any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/command_error.h"
#include "pdf_document_ingestion/extraction_records.h"

namespace tamrel::pdf {

inline constexpr std::string_view kPrivateUseReason = "private_use_unicode";
inline constexpr std::string_view kReplacementCharacterReason = "unicode_replacement_character";
inline constexpr std::string_view kControlCharactersReason = "invalid_control_characters";
inline constexpr std::string_view kFontSubstitutionReason = "probable_font_substitution";
inline constexpr std::string_view kNativeExtractionFailedReason = "native_extraction_failed";
inline constexpr std::string_view kNativeTextEmptyReason = "native_text_empty";

struct TextLayerAssessment {
  std::vector<std::string> reasons;
  bool unreliable = false;
  bool substantial = false;  // at least 24 non-white-space characters and 8 letters
  friend bool operator==(const TextLayerAssessment&, const TextLayerAssessment&) = default;
};

TextLayerAssessment assess_text_layer_reliability(std::string_view text);

bool page_text_needs_ocr(std::string_view text, const TextLayerAssessment& assessment);

// The pages whose chunks are badly fragmented; the layout stage supplies it.
using FragmentedPagesFinder = std::function<std::set<std::uint64_t>(std::span<const PdfSemanticChunk> chunks)>;

PageRecoveryPlan plan_page_recovery(const PdfExtractionState& state, const FragmentedPagesFinder& find_fragmented_pages);

// "document_text_layer_unreliable" at the first chunk whose content is unreliable.
Result<void> check_final_text_layer(std::span<const PdfSemanticChunk> chunks);

}  // namespace tamrel::pdf
