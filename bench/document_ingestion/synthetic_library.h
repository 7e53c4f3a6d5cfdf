// Fixed-seed synthetic inputs of the ingestion benchmarks: a PDF canonical record of many pages
// with blocks (every 200th a 10 x 10 table, two headings and two attributes each), assets and
// chunks, its page derivatives, fresh library files, and the helpers that run the sqlite3
// program and time a step. Benchmark thread only.
#pragma once

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/hash.h"
#include "database/library_open.h"
#include "document_canonical/block_structure.h"
#include "document_canonical/canonical_document.h"
#include "document_canonical/content_hashes.h"
#include "document_ingestion/persistence/page_derivatives.h"

namespace tamrel::bench {

using namespace tamrel::document_canonical;

struct SyntheticShape {
  std::uint64_t units = 2'000;
  std::uint64_t blocks = 100'000;
  std::uint64_t assets = 4'000;
  std::uint64_t chunks = 10'000;
};

inline std::string source_sha256_of(std::string_view document_id) { return sha256_hex(document_id); }
inline constexpr std::int64_t kSourceBytes = 1'000'000;

inline CanonicalDocument synthetic_record(std::string_view document_id, const SyntheticShape& shape,
                                          std::uint32_t seed = 7) {
  std::mt19937 random(seed);
  auto word = [&random] {
    static const char* words[] = {"cell", "membrane", "protein", "energy", "signal", "gene", "enzyme", "tissue"};
    return std::string(words[random() % 8]);
  };
  CanonicalDocument document;
  document.descriptor = DocumentDescriptor{DocumentFormat::Pdf, SourceUnitKind::Page, shape.units};
  document.adapter_backend = "pdf-canonical-adapter-v1";
  document.extraction_backend = "bench-parser";
  document.extraction_mode = "native";
  document.source_files = {CanonicalSourceFile{1, "bench.pdf", "application/pdf", "documents/bench/source.pdf",
                                               kSourceBytes, source_sha256_of(document_id)}};
  const std::string folder = "documents/" + std::string(document_id) + "/";
  for (std::uint64_t n = 1; n <= shape.units; ++n) {
    CanonicalSourceUnit unit;
    unit.unit_number = n;
    unit.unit_kind = SourceUnitKind::Page;
    unit.label = fmt::format("Page {}", n);
    unit.plain_text = fmt::format("Page {} about the {} and the {}.", n, word(), word());
    unit.text_sha256 = sha256_hex(unit.plain_text);
    unit.source_file_ordinal = 1;
    document.units.push_back(std::move(unit));
  }
  const std::uint64_t per_unit_assets = std::max<std::uint64_t>(1, shape.assets / shape.units);
  for (std::uint64_t n = 1; n <= shape.units; ++n) {
    for (std::uint64_t a = 0; a < per_unit_assets; ++a) {
      CanonicalAsset asset;
      asset.asset_id = a == 0 ? unit_render_asset_id(n) : fmt::format("figure-{}-{}", n, a);
      asset.role = a == 0 ? CanonicalAssetRole::UnitRender : CanonicalAssetRole::Diagram;
      asset.source_unit_number = static_cast<std::int64_t>(n);
      asset.media_type = "image/png";
      asset.relative_path = folder + asset.asset_id + ".png";
      asset.byte_size = 4096;
      asset.sha256 = sha256_hex(asset.relative_path);
      asset.width = 1240;
      asset.height = 1754;
      document.assets.push_back(std::move(asset));
    }
  }
  ContentDigester digester;
  const std::uint64_t per_unit_blocks = std::max<std::uint64_t>(1, shape.blocks / shape.units);
  for (std::uint64_t i = 0; i < shape.blocks; ++i) {
    CanonicalBlock block;
    block.block_index = i;
    block.source_unit_number = static_cast<std::int64_t>(std::min(shape.units, i / per_unit_blocks + 1));
    block.block_ordinal = static_cast<std::int64_t>(i % per_unit_blocks);
    block.heading_path = {fmt::format("Chapter {}", i / 5000 + 1), fmt::format("Section {}", i / 250 + 1)};
    block.attributes = {{"fontName", "Serif"}, {"fontSize", std::to_string(9 + i % 4)}};
    block.geometry = BlockGeometry{0.1, 0.01 * static_cast<double>(block.block_ordinal % 90), 0.8, 0.01};
    if (i % 200 == 199) {
      TableStructure table;
      table.rows = 10;
      table.columns = 10;
      for (std::uint64_t r = 0; r < 10; ++r) {
        for (std::uint64_t c = 0; c < 10; ++c) {
          table.cells.push_back(TableCell{r, c, 1, 1, r == 0, fmt::format("{}{}", word(), r * 10 + c),
                                          SourceBounds{double(c), double(r), double(c) + 1, double(r) + 1}});
        }
      }
      block.role = CanonicalBlockRole::Table;
      block.text = check_table_text_budget(table).value();
      BlockStructure structure;
      structure.table = std::move(table);
      block.structure = std::move(structure);
    } else {
      block.role = CanonicalBlockRole::Paragraph;
      block.text = fmt::format("Block {} says the {} moves the {} in step {}.", i, word(), word(), random() % 1000);
    }
    block.content_sha256 = to_hex(digester.block(block.source_unit_number, block.block_ordinal, block.role, block.text,
                                                 block.heading_path, block.asset_ids));
    document.blocks.push_back(std::move(block));
  }
  const std::uint64_t per_unit_chunks = std::max<std::uint64_t>(1, shape.chunks / shape.units);
  for (std::uint64_t i = 0; i < shape.chunks; ++i) {
    CanonicalSemanticChunk chunk;
    chunk.chunk_index = i;
    const auto unit = static_cast<std::int64_t>(std::min(shape.units, i / per_unit_chunks + 1));
    chunk.source_locator = SourceLocator{SourceUnitKind::Page, {unit}, std::nullopt, {}, std::nullopt};
    chunk.text = fmt::format("Chunk {} on the {}.", i, word());
    chunk.full_text = chunk.text;
    chunk.element_types = {"paragraph"};
    chunk.token_estimate = 8;
    chunk.content_sha256 = to_hex(digester.chunk(chunk.source_locator, chunk.full_text, chunk.element_types, std::nullopt));
    document.semantic_chunks.push_back(std::move(chunk));
  }
  return document;
}

inline document_ingestion::PageDerivatives synthetic_pages(std::string_view document_id, std::uint64_t pages) {
  document_ingestion::PageDerivatives derivatives;
  for (std::uint64_t page = 1; page <= pages; ++page) {
    const std::string text = fmt::format("Page {} text.", page);
    derivatives.pages.push_back({page, text, sha256_hex(text),
                                 fmt::format("documents/{}/pages/{}.png", document_id, page), std::string(64, 'b'),
                                 4096});
    document_ingestion::DerivedSemanticElement element;
    element.element_index = page - 1;
    element.page_number = page;
    element.element_type = "paragraph";
    element.text = text;
    element.heading_path = {"Chapter"};
    element.bounding_box = {0.1, 0.1, 0.8, 0.1};
    element.confidence = 0.9;
    derivatives.elements.push_back(std::move(element));
    document_ingestion::DerivedSemanticChunk chunk;
    chunk.chunk_index = page - 1;
    chunk.text = text;
    chunk.full_text = text;
    chunk.page_numbers = {page};
    chunk.bounding_boxes = {{0.1, 0.1, 0.8, 0.1}};
    chunk.element_types = {"paragraph"};
    chunk.token_estimate = 4;
    derivatives.chunks.push_back(std::move(chunk));
  }
  return derivatives;
}

// A fresh library file in `directory`, opened as the application opens it.
inline database::Database fresh_library(const std::filesystem::path& path) {
  std::filesystem::remove(path);
  std::filesystem::remove(path.string() + "-wal");
  std::filesystem::remove(path.string() + "-shm");
  auto database = database::open_library_database(path, sqlite::ConnectionOrigin::own);
  if (!database) throw std::runtime_error(database.error());
  return std::move(*database);
}

inline void run_on(const database::Database& database, const std::string& sql) {
  auto done = database::with_connection(database, [&](sqlite::Connection& connection) -> Result<void> {
    if (auto ran = connection.exec_batch(sql); !ran) return fail("sql", ran.error().display_text());
    return {};
  });
  if (!done) throw std::runtime_error(done.error().message);
}

inline void insert_document(const database::Database& database, std::string_view id) {
  run_on(database, fmt::format("INSERT INTO documents (id, title, original_filename, byte_size, sha256, "
                               "source_relative_path, lifecycle_state, created_at, updated_at) VALUES ('{0}', "
                               "'Bench', 'bench.pdf', {1}, '{2}', 'documents/{0}/source.pdf', 'processing', 1, 1)",
                               id, kSourceBytes, source_sha256_of(id)));
}

using Clock = std::chrono::steady_clock;
inline double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Runs a program with `arguments`, standard input from `input` (or /dev/null) and standard
// output to /dev/null; answers the seconds it took.
inline double time_program(const std::vector<std::string>& arguments, const std::filesystem::path& input = {}) {
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    const int in_fd = ::open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
    const int null_fd = ::open("/dev/null", O_WRONLY);
    if (in_fd >= 0) dup2(in_fd, 0);
    if (null_fd >= 0) dup2(null_fd, 1);
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(arguments[0] + " failed");
  return seconds_since(start);
}

}  // namespace tamrel::bench
