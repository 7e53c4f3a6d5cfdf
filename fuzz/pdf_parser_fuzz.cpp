// Opens arbitrary bytes as a PDF with the parser layer (under a small allocation cap) and reads
// the page count, the segments and the text of every page, at most 16 pages. Crashes, hangs and
// sanitizer reports are the findings; failures are ordinary answers.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "pdf_backend/parser/pdf_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/tamrel-pdf-parser-fuzz-" + std::to_string(::getpid()) + ".pdf";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  auto document = tamrel::pdf::PdfParser(tamrel::pdf::PdfOpenLimits{32u << 20}).open(path);
  if (!document) return 0;
  const std::uint32_t pages = std::min<std::uint32_t>(document->page_count(), 16);
  for (std::uint32_t page = 0; page < pages; ++page) {
    (void)document->page_segments(page, 10'000);
    (void)document->page_text(page);
  }
  return 0;
}
