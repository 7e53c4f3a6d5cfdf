#include "pdf_document_ingestion/chunk_repair/chunk_repair.h"

#include <algorithm>
#include <limits>
#include <set>

#include "base/character_classes.h"
#include "base/utf8.h"

namespace tamrel::pdf {
namespace {

struct AlignmentWord {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string key;
};

// Maximal runs of non-white-space characters whose alphabetic characters, lower-cased, form a
// non-empty key. Digits and signs stay out of the key, so a rewritten exponent still aligns.
std::vector<AlignmentWord> alignment_words(std::string_view text) {
  std::vector<AlignmentWord> words;
  std::size_t offset = 0;
  AlignmentWord current;
  std::string letters;
  bool in_run = false;
  const auto close = [&](std::size_t end) {
    if (in_run && !letters.empty()) {
      current.end = end;
      current.key = unicode::lower_case(letters);
      words.push_back(std::move(current));
    }
    current = AlignmentWord{};
    letters.clear();
    in_run = false;
  };
  while (offset < text.size()) {
    const std::size_t start = offset;
    const char32_t c = utf8::decode_next(text, offset).value_or(U'\uFFFD');
    if (unicode::is_white_space(c)) {
      close(start);
      continue;
    }
    if (!in_run) {
      in_run = true;
      current.start = start;
    }
    const bool letter = c < 0x80 ? ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') : (c >= 0xAA && unicode::is_alphabetic(c));
    if (letter) utf8::append_scalar(letters, c);
  }
  close(text.size());
  return words;
}

}  // namespace

std::optional<std::string> repair_chunk_text(std::string_view chunk, std::string_view reference) {
  const std::vector<AlignmentWord> c = alignment_words(chunk);
  const std::vector<AlignmentWord> r = alignment_words(reference);
  const std::size_t i = c.size();
  const std::size_t n = r.size();
  if (i <= 4 || static_cast<std::uint64_t>(i) * n > kMaxAlignmentCells) return std::nullopt;

  // Longest common subsequence counts, filled from the ends; counts stop at the 16-bit maximum.
  const std::size_t width = n + 1;
  std::vector<std::uint16_t> table((i + 1) * width, 0);
  const auto at = [&](std::size_t a, std::size_t b) -> std::uint16_t& { return table[a * width + b]; };
  for (std::size_t a = i; a-- > 0;) {
    for (std::size_t b = n; b-- > 0;) {
      if (c[a].key == r[b].key) {
        const std::uint16_t next = at(a + 1, b + 1);
        at(a, b) = next == std::numeric_limits<std::uint16_t>::max() ? next : static_cast<std::uint16_t>(next + 1);
      } else {
        at(a, b) = std::max(at(a + 1, b), at(a, b + 1));
      }
    }
  }
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  for (std::size_t a = 0, b = 0; a < i && b < n;) {
    if (c[a].key == r[b].key) {
      pairs.emplace_back(a++, b++);
    } else if (at(a + 1, b) < at(a, b + 1)) {
      ++b;
    } else {
      ++a;
    }
  }
  // Runs in which both indexes advance by one; only runs of three or more pairs count.
  std::vector<std::pair<std::size_t, std::size_t>> kept;
  for (std::size_t start = 0; start < pairs.size();) {
    std::size_t end = start + 1;
    while (end < pairs.size() && pairs[end].first == pairs[end - 1].first + 1 &&
           pairs[end].second == pairs[end - 1].second + 1) {
      ++end;
    }
    if (end - start >= 3) kept.insert(kept.end(), pairs.begin() + static_cast<std::ptrdiff_t>(start),
                                      pairs.begin() + static_cast<std::ptrdiff_t>(end));
    start = end;
  }
  if (kept.empty() || static_cast<double>(kept.size()) < 0.85 * static_cast<double>(i)) return std::nullopt;
  const auto [c0, r0] = kept.front();
  const auto [c1, r1] = kept.back();
  const std::size_t first = r0 > c0 ? r0 - c0 : 0;
  const std::size_t last = std::min(i - c1 + r1, n);  // c1 < i, so this never wraps
  if (last <= first || static_cast<double>(last - first) > 1.15 * static_cast<double>(i)) return std::nullopt;
  std::string answer(reference.substr(r[first].start, r[last - 1].end - r[first].start));
  if (answer == chunk) return std::nullopt;
  return answer;
}

std::vector<std::uint64_t> expand_recovery_context_pages(std::span<const PdfSemanticChunk> chunks,
                                                         std::span<const std::uint64_t> recovery_result_pages,
                                                         std::span<const std::uint64_t> pages) {
  std::set<std::uint64_t> set(pages.begin(), pages.end());
  set.insert(recovery_result_pages.begin(), recovery_result_pages.end());
  for (bool grew = true; grew;) {
    grew = false;
    for (const PdfSemanticChunk& chunk : chunks) {
      const bool touches = std::any_of(chunk.page_numbers.begin(), chunk.page_numbers.end(),
                                       [&](std::uint64_t page) { return set.contains(page); });
      if (!touches) continue;
      for (const std::uint64_t page : chunk.page_numbers) grew |= set.insert(page).second;
    }
  }
  return {set.begin(), set.end()};
}

}  // namespace tamrel::pdf
