#include "pdf_document_ingestion/chunk_repair/chunk_repair.h"

#include <gtest/gtest.h>

namespace tamrel::pdf {
namespace {

TEST(ChunkRepair, FindsTheChunkStretchInTheRewrittenPage) {
  const std::string page = "Intro words here. The energy equals mc\u00b2 for a body at rest in space. Outro text.";
  struct Case {
    const char* name;
    std::string chunk;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"digits differ, words align", "The energy equals mc2 for a body at rest in space.",
       "The energy equals mc\u00b2 for a body at rest in space."},
      {"four words are never repaired", "The energy equals mc2", std::nullopt},
      {"already verbatim", "The energy equals mc\u00b2 for a body at rest in space.", std::nullopt},
      {"too little agreement", "Completely different words that never appear on the page at all", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(repair_chunk_text(c.chunk, page), c.expected) << c.name;
}

TEST(ChunkRepair, TheAlignmentTableIsBounded) {
  std::string chunk;
  for (int i = 0; i < 2001; ++i) chunk += "word ";
  std::string reference;
  for (int i = 0; i < 2000; ++i) reference += "word ";
  // 2001 × 2000 cells is above the bound, so no answer even though every word matches.
  EXPECT_EQ(repair_chunk_text(chunk, reference + " tail"), std::nullopt);
}

TEST(ChunkRepair, PagesExpandThroughSharedChunks) {
  PdfSemanticChunk a;
  a.page_numbers = {3, 4};
  PdfSemanticChunk b;
  b.page_numbers = {4, 5};
  PdfSemanticChunk c;
  c.page_numbers = {8};
  const std::vector<PdfSemanticChunk> chunks = {b, a, c};
  const std::vector<std::uint64_t> pages = {3};
  EXPECT_EQ(expand_recovery_context_pages(chunks, {}, pages), (std::vector<std::uint64_t>{3, 4, 5}));
  const std::vector<std::uint64_t> results = {8, 1};
  EXPECT_EQ(expand_recovery_context_pages(chunks, results, {}), (std::vector<std::uint64_t>{1, 8}));
}

}  // namespace
}  // namespace tamrel::pdf
