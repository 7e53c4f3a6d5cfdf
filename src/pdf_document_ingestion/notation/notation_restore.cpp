#include "pdf_document_ingestion/notation/notation_restore.h"

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "base/character_classes.h"
#include "base/utf8.h"
#include "logging/diagnostic_event.h"
#include "pdf_backend/single_line_excerpt.h"
#include "pdf_document_ingestion/chunk_repair/chunk_repair.h"

namespace tamrel::pdf {
namespace {

bool is_alphanumeric_at(std::string_view text, std::size_t offset) {
  const char32_t c = utf8::decode_next(text, offset).value_or(U'\uFFFD');
  return unicode::is_alphanumeric(c);
}

}  // namespace

std::pair<std::string, std::size_t> apply_notation_map(std::string_view text, const PageNotationMap& map) {
  std::string out;
  out.reserve(text.size());
  std::size_t replacements = 0;
  std::size_t offset = 0;
  bool after_boundary = true;  // at the start or right after a character that is not alphanumeric
  while (offset < text.size()) {
    if (after_boundary) {
      bool replaced = false;
      for (auto entry = map.rbegin(); entry != map.rend(); ++entry) {
        const std::string& plain = entry->first;
        if (plain.empty() || !text.substr(offset).starts_with(plain)) continue;
        const std::size_t end = offset + plain.size();
        if (end < text.size() && is_alphanumeric_at(text, end)) continue;
        out += entry->second;
        ++replacements;
        std::size_t last = offset;
        std::size_t scan = offset;
        while (scan < end) {
          last = scan;
          utf8::decode_next(text, scan);
        }
        after_boundary = !is_alphanumeric_at(text, last);
        offset = end;
        replaced = true;
        break;
      }
      if (replaced) continue;
    }
    const std::size_t start = offset;
    const char32_t c = utf8::decode_next(text, offset).value_or(U'\uFFFD');
    out.append(text.substr(start, offset - start));
    after_boundary = !unicode::is_alphanumeric(c);
  }
  return {std::move(out), replacements};
}

void restore_document_notation(const PdfRenderRuntime& runtime, std::string_view document_key,
                               const std::filesystem::path& pdf, PdfExtractionState& state) {
  auto scanned = scan_pdf_notation_glyphs(runtime, pdf);
  if (!scanned) {
    log_app_info("document_notation_unavailable",
                 fmt::format("document={} detail={}", document_key, single_line_excerpt(scanned.error().message)));
    return;
  }
  const std::map<std::uint32_t, PageNotationMap>& maps = *scanned;
  if (maps.empty()) return;
  const auto map_of = [&](std::uint64_t page) -> const PageNotationMap* {
    const auto found = page <= 0xFFFFFFFFu ? maps.find(static_cast<std::uint32_t>(page)) : maps.end();
    return found == maps.end() ? nullptr : &found->second;
  };

  std::map<std::uint64_t, std::string> before;
  for (const PdfPageText& page : state.page_texts) before.emplace(page.page_number, page.text);

  std::size_t words = 0;
  for (PdfPageText& page : state.page_texts) {
    if (const PageNotationMap* map = map_of(page.page_number)) {
      auto [text, count] = apply_notation_map(page.text, *map);
      page.text = std::move(text);
      words += count;
    }
  }
  for (PdfBlock& block : state.blocks) {
    if (const PageNotationMap* map = map_of(block.page_number)) block.text = apply_notation_map(block.text, *map).first;
  }
  std::size_t rebuilt = 0;
  for (PdfSemanticChunk& chunk : state.chunks) {
    PageNotationMap merged;
    for (const std::uint64_t page : chunk.page_numbers) {
      if (const PageNotationMap* map = map_of(page)) {
        for (const auto& [plain, notation] : *map) merged.insert_or_assign(plain, notation);
      }
    }
    if (merged.empty()) continue;
    const auto rewrite_in_place = [&] {
      chunk.text = apply_notation_map(chunk.text, merged).first;
      chunk.content = apply_notation_map(chunk.content, merged).first;
    };
    bool verbatim = false;
    for (const std::uint64_t page : chunk.page_numbers) {
      const auto found = before.find(page);
      if (found != before.end() && found->second.find(chunk.text) != std::string::npos) verbatim = true;
    }
    if (verbatim) {
      rewrite_in_place();
      continue;
    }
    std::string reference;
    bool first = true;
    for (const PdfPageText& page : state.page_texts) {
      if (std::find(chunk.page_numbers.begin(), chunk.page_numbers.end(), page.page_number) == chunk.page_numbers.end()) {
        continue;
      }
      if (!first) reference += '\n';
      reference += page.text;
      first = false;
    }
    auto repaired = repair_chunk_text(chunk.text, reference);
    if (!repaired) {
      rewrite_in_place();
      continue;
    }
    if (chunk.content.ends_with(chunk.text)) {
      chunk.content = chunk.content.substr(0, chunk.content.size() - chunk.text.size()) + *repaired;
    } else {
      chunk.content = apply_notation_map(chunk.content, merged).first;
    }
    chunk.text = std::move(*repaired);
    ++rebuilt;
  }
  log_app_info("document_notation_restored", fmt::format("document={} pages={} words={} chunks_rebuilt={}",
                                                         document_key, maps.size(), words, rebuilt));
}

}  // namespace tamrel::pdf
