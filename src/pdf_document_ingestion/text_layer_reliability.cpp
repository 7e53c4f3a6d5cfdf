#include "pdf_document_ingestion/text_layer_reliability.h"

#include <algorithm>
#include <limits>

#include "base/character_classes.h"
#include "base/utf8.h"

namespace tamrel::pdf {
namespace {

struct Counter {
  std::uint64_t value = 0;
  void add() {
    if (value != std::numeric_limits<std::uint64_t>::max()) ++value;
  }
};

std::uint64_t times(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) return std::numeric_limits<std::uint64_t>::max();
  return product;
}

bool is_private_use(char32_t c) {
  return (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xF0000 && c <= 0xFFFFD) || (c >= 0x100000 && c <= 0x10FFFD);
}

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

bool is_noncharacter(char32_t c) { return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE; }

bool is_ascii_letter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

// Calls `visit` with every scalar of `text`; ill-formed bytes read as U+FFFD.
template <class Visit>
void for_each_scalar(std::string_view text, Visit visit) {
  std::size_t offset = 0;
  while (offset < text.size()) visit(utf8::decode_next(text, offset).value_or(U'\uFFFD'));
}

}  // namespace

TextLayerAssessment assess_text_layer_reliability(std::string_view text) {
  Counter non_white, letters, ascii_letters, latin1_letters, private_use, replacement, control;
  for_each_scalar(text, [&](char32_t c) {
    if (!unicode::is_white_space(c)) non_white.add();
    const bool alphabetic = unicode::is_alphabetic(c);
    if (is_ascii_letter(c)) {
      letters.add();
      ascii_letters.add();
    } else if (alphabetic && c >= 0xAA) {
      letters.add();
    }
    if (alphabetic && c >= 0xC0 && c <= 0xFF) latin1_letters.add();
    if (is_private_use(c)) private_use.add();
    if (c == 0xFFFD) replacement.add();
    if (is_control(c) && c != U'\t' && c != U'\n' && c != U'\r') control.add();
  });
  const std::uint64_t n = non_white.value;
  const std::uint64_t w = std::max<std::uint64_t>(n, 1);
  const std::uint64_t l = letters.value;
  TextLayerAssessment assessment;
  if (private_use.value >= 2 && (n < 50 || times(private_use.value, 100) >= n)) {
    assessment.reasons.emplace_back(kPrivateUseReason);
  }
  if (replacement.value >= 3 && times(replacement.value, 100) >= w) {
    assessment.reasons.emplace_back(kReplacementCharacterReason);
  }
  if (control.value >= 8 && times(control.value, 100) >= times(w, 5)) {
    assessment.reasons.emplace_back(kControlCharactersReason);
  }
  if (l >= 48 && times(latin1_letters.value, 100) >= times(l, 55) && times(ascii_letters.value, 100) <= times(l, 25)) {
    assessment.reasons.emplace_back(kFontSubstitutionReason);
  }
  assessment.unreliable = !assessment.reasons.empty();
  assessment.substantial = n >= 24 && l >= 8;
  return assessment;
}

bool page_text_needs_ocr(std::string_view text, const TextLayerAssessment& assessment) {
  if (!assessment.unreliable) return false;
  if (std::find(assessment.reasons.begin(), assessment.reasons.end(), kFontSubstitutionReason) !=
      assessment.reasons.end()) {
    return true;
  }
  Counter bad, non_white;
  for_each_scalar(text, [&](char32_t c) {
    if (unicode::is_white_space(c)) return;
    non_white.add();
    if ((is_control(c) && c != U'\t' && c != U'\n') || c == 0xFFFD || is_private_use(c) || is_noncharacter(c)) bad.add();
  });
  const std::uint64_t m = std::max<std::uint64_t>(non_white.value, 1);
  return bad.value >= 24 && times(bad.value, 100) >= times(m, 30);
}

PageRecoveryPlan plan_page_recovery(const PdfExtractionState& state, const FragmentedPagesFinder& find_fragmented_pages) {
  const std::set<std::uint64_t> failed(state.failed_pages.begin(), state.failed_pages.end());
  std::set<std::uint64_t> unreliable;
  std::set<std::uint64_t> substantial;
  for (const PdfBlock& block : state.blocks) {
    const TextLayerAssessment a = assess_text_layer_reliability(block.text);
    if (a.unreliable) unreliable.insert(block.page_number);
    else if (a.substantial) substantial.insert(block.page_number);
    if (block.heading && assess_text_layer_reliability(*block.heading).unreliable) {
      unreliable.insert(block.page_number);
    } else {
      for (const std::string& item : block.text_items) {
        if (assess_text_layer_reliability(item).unreliable) {
          unreliable.insert(block.page_number);
          break;
        }
      }
    }
  }
  for (const PdfSemanticChunk& chunk : state.chunks) {
    const bool bad = assess_text_layer_reliability(chunk.text).unreliable ||
                     assess_text_layer_reliability(chunk.content).unreliable ||
                     (chunk.heading && assess_text_layer_reliability(*chunk.heading).unreliable);
    if (bad) unreliable.insert(chunk.page_numbers.begin(), chunk.page_numbers.end());
  }
  const std::set<std::uint64_t> fragmented =
      find_fragmented_pages ? find_fragmented_pages(state.chunks) : std::set<std::uint64_t>{};

  PageRecoveryPlan plan;
  std::set<std::uint64_t> fallback;
  for (const PdfPageText& page : state.page_texts) {
    const std::uint64_t p = page.page_number;
    const TextLayerAssessment a = assess_text_layer_reliability(page.text);
    if (failed.contains(p)) {
      std::vector<std::string> reasons = a.reasons;
      reasons.emplace_back(kNativeExtractionFailedReason);
      std::sort(reasons.begin(), reasons.end());
      reasons.erase(std::unique(reasons.begin(), reasons.end()), reasons.end());
      plan.items.push_back({std::move(reasons), p, true});
    } else if (utf8::trim_white_space(page.text).empty() && !substantial.contains(p)) {
      plan.items.push_back({{std::string(kNativeTextEmptyReason)}, p, false});
    } else if (page_text_needs_ocr(page.text, a)) {
      plan.items.push_back({a.reasons, p, true});
    } else {
      const bool sound = a.substantial && !a.unreliable;
      if (unreliable.contains(p) || state.semantic_fallback || (!substantial.contains(p) && !sound) ||
          (fragmented.contains(p) && sound)) {
        fallback.insert(p);
      }
    }
  }
  plan.semantic_fallback_pages.assign(fallback.begin(), fallback.end());
  return plan;
}

Result<void> check_final_text_layer(std::span<const PdfSemanticChunk> chunks) {
  for (const PdfSemanticChunk& chunk : chunks) {
    if (!assess_text_layer_reliability(chunk.content).unreliable) continue;
    const std::uint64_t page = chunk.page_numbers.empty() ? 0 : chunk.page_numbers.front();
    return std::unexpected(CommandError{
        "document_text_layer_unreliable",
        "The PDF still contains an unreliable text mapping around source page " + std::to_string(page) +
            " after native/OCR recovery. tamrel stopped before sending corrupted text to the AI provider."});
  }
  return {};
}

}  // namespace tamrel::pdf
