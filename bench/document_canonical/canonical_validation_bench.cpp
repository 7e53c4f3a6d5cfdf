// canonical_validation_bench: how close validate_canonical_document comes to the cost of the
// digests it must compute. It builds two seeded records — one large (20,000 pages of about 8 KB,
// 400,000 blocks, 40,000 assets, 40,000 chunks of about 4 KB, one character in five Greek or
// CJK) and one at the list limits with short texts — writes the bytes validation digests (every
// unit's text and every block's and chunk's content-hash text) to a temporary file, times
// `openssl dgst -sha256` on that file (once to warm the cache, then timed) and the validation
// (median of five), and prints the ratio, ours over the peer's.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "base/hash.h"
#include "base/json/number_format.h"
#include "bench_text.h"
#include "document_canonical/canonical_validation.h"
#include "document_canonical/content_hashes.h"
#include "bench/ratio_line.h"

extern char** environ;

namespace tamrel::document_canonical {
namespace {

struct Shape {
  std::size_t units = 0;
  std::size_t unit_bytes = 0;
  std::size_t blocks_per_unit = 0;
  std::size_t block_bytes = 0;
  std::size_t table_every = 0;  // every n-th block is a 10 × 10 table; 0 for none
  std::size_t headings = 0;
  std::size_t attributes = 0;
  std::size_t chunks_per_unit = 0;
  std::size_t chunk_bytes = 0;
  std::size_t chunk_short_bytes = 0;
};

void append_joined(std::string& out, const std::vector<std::string>& values, std::string_view separator) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out.append(separator);
    out.append(values[i]);
  }
}

// The text each content hash covers, as the record's own hash functions define it.
void append_block_hash_text(std::string& out, const CanonicalBlock& block) {
  out.append("unit=");
  json::append_i64(out, block.source_unit_number);
  out.append("|ordinal=");
  json::append_i64(out, block.block_ordinal);
  out.append("|role=");
  out.append(canonical_block_role_word(block.role));
  out.append("|headings=");
  append_joined(out, block.heading_path, " > ");
  out.append("|assets=");
  append_joined(out, block.asset_ids, ",");
  out.append("|text=");
  out.append(block.text);
}

void append_chunk_hash_text(std::string& out, const CanonicalSemanticChunk& chunk) {
  out.append("locator=");
  append_generation_window_source(out, chunk.source_locator);
  out.append("|types=");
  append_joined(out, chunk.element_types, ",");
  out.append("|heading=");
  out.append(chunk.heading_context.value_or(""));
  out.append("|text=");
  out.append(chunk.full_text);
}

TableStructure table_of_words(bench::MixedText& text) {
  TableStructure table;
  table.rows = 10;
  table.columns = 10;
  for (std::uint64_t row = 0; row < 10; ++row) {
    for (std::uint64_t column = 0; column < 10; ++column) {
      table.cells.push_back(TableCell{row, column, 1, 1, row == 0, text.word(), std::nullopt});
    }
  }
  return table;
}

CanonicalDocument build_record(const Shape& shape, std::uint64_t seed) {
  bench::MixedText text(seed);
  CanonicalDocument document;
  document.descriptor = DocumentDescriptor{DocumentFormat::Pdf, SourceUnitKind::Page, shape.units};
  document.adapter_backend = "native-pdf-adapter 1.0";
  document.extraction_backend = "pdf-text 2.1";
  document.extraction_mode = "native";
  document.source_files.push_back(
      CanonicalSourceFile{1, "Lecture.pdf", "application/pdf", "documents/d1/source.pdf", 1 << 20, sha256_hex("pdf")});
  document.metadata.title = "Benchmark record";
  const std::vector<std::string> element_types = {"heading", "paragraph", "list_item"};
  for (std::size_t u = 1; u <= shape.units; ++u) {
    CanonicalSourceUnit unit;
    unit.unit_number = u;
    unit.label = "Page " + std::to_string(u);
    unit.plain_text = text.slice(shape.unit_bytes);
    unit.text_sha256 = sha256_hex(unit.plain_text);
    unit.source_file_ordinal = 1;
    document.units.push_back(std::move(unit));

    CanonicalAsset render;
    render.asset_id = unit_render_asset_id(u);
    render.role = CanonicalAssetRole::UnitRender;
    render.source_unit_number = static_cast<std::int64_t>(u);
    render.media_type = "image/png";
    render.relative_path = "documents/d1/renders/" + std::to_string(u) + ".png";
    render.byte_size = 4096;
    render.sha256 = sha256_hex(render.asset_id);
    render.width = 1240;
    render.height = 1754;
    CanonicalAsset figure = render;
    figure.asset_id = "fig-" + std::to_string(u);
    figure.role = CanonicalAssetRole::Diagram;
    figure.relative_path = "documents/d1/figures/" + std::to_string(u) + ".png";
    figure.sha256 = sha256_hex(figure.asset_id);
    document.assets.push_back(std::move(render));
    document.assets.push_back(std::move(figure));

    const std::vector<std::string> headings = [&] {
      std::vector<std::string> path;
      for (std::size_t h = 0; h < shape.headings; ++h) path.push_back("Heading " + text.word());
      return path;
    }();
    for (std::size_t b = 0; b < shape.blocks_per_unit; ++b) {
      CanonicalBlock block;
      block.block_index = document.blocks.size();
      block.block_ordinal = static_cast<std::int64_t>(b);
      block.source_unit_number = static_cast<std::int64_t>(u);
      block.heading_path = headings;
      if (!headings.empty()) block.parent_heading = headings.back();
      block.geometry = BlockGeometry{0.1, 0.05 * static_cast<double>(b % 20), 0.8, 0.04};
      block.confidence = 0.97;
      for (std::size_t a = 0; a < shape.attributes; ++a) {
        block.attributes["attribute" + std::to_string(a)] = text.word();
      }
      if (shape.table_every != 0 && block.block_index % shape.table_every == 0) {
        block.role = CanonicalBlockRole::Table;
        BlockStructure structure;
        structure.table = table_of_words(text);
        block.text = check_table_text_budget(*structure.table).value();
        block.structure = std::move(structure);
      } else {
        block.role = b == 0 ? CanonicalBlockRole::Heading : CanonicalBlockRole::Paragraph;
        block.text = text.slice(shape.block_bytes);
      }
      if (b % 10 == 1) block.asset_ids.push_back(document.assets[2 * (u - 1)].asset_id);
      block.content_sha256 = canonical_block_content_hash(block.source_unit_number, block.block_ordinal, block.role,
                                                          block.text, block.heading_path, block.asset_ids);
      document.blocks.push_back(std::move(block));
    }
    for (std::size_t c = 0; c < shape.chunks_per_unit; ++c) {
      CanonicalSemanticChunk chunk;
      chunk.chunk_index = document.semantic_chunks.size();
      const auto first = static_cast<std::int64_t>(u);
      const std::int64_t second = u < shape.units ? first + 1 : first - (shape.units > 1 ? 1 : 0);
      std::vector<std::int64_t> units = {std::min(first, second), std::max(first, second)};
      units.erase(std::unique(units.begin(), units.end()), units.end());
      std::vector<std::string> assets = {document.assets[2 * (u - 1)].asset_id};
      if (c % 2 == 1) assets.push_back(document.assets[2 * (u - 1) + 1].asset_id);
      std::sort(assets.begin(), assets.end());
      chunk.source_locator = SourceLocator{SourceUnitKind::Page, units, std::nullopt, assets, std::nullopt};
      chunk.full_text = text.slice(shape.chunk_bytes);
      chunk.text = std::string(utf8::cut_at_boundary(chunk.full_text, shape.chunk_short_bytes));
      chunk.element_types = element_types;
      chunk.heading_context = headings.empty() ? "Chapter" : "Chapter > " + headings.front();
      chunk.token_estimate = chunk.full_text.size() / 4;
      chunk.content_sha256 = canonical_unit_fingerprint(chunk.source_locator, chunk.full_text, chunk.element_types,
                                                        std::string_view(*chunk.heading_context));
      document.semantic_chunks.push_back(std::move(chunk));
    }
  }
  return document;
}

// Writes every byte validation digests to a fresh temporary file; answers its path and size.
std::pair<std::string, std::size_t> write_digested_bytes(const CanonicalDocument& document) {
  const char* directory = std::getenv("TMPDIR");
  std::string path = std::string(directory != nullptr ? directory : "/tmp") + "/canonical-digest-XXXXXX";
  const int descriptor = ::mkstemp(path.data());
  if (descriptor < 0) throw std::runtime_error("cannot create a temporary file");
  std::FILE* file = ::fdopen(descriptor, "wb");
  std::size_t size = 0;
  std::string buffer;
  const auto flush = [&](bool force) {
    if (!force && buffer.size() < (std::size_t{8} << 20)) return;
    size += std::fwrite(buffer.data(), 1, buffer.size(), file);
    buffer.clear();
  };
  for (const CanonicalSourceUnit& unit : document.units) {
    buffer.append(unit.plain_text);
    flush(false);
  }
  for (const CanonicalBlock& block : document.blocks) {
    append_block_hash_text(buffer, block);
    flush(false);
  }
  for (const CanonicalSemanticChunk& chunk : document.semantic_chunks) {
    append_chunk_hash_text(buffer, chunk);
    flush(false);
  }
  flush(true);
  std::fclose(file);
  return {path, size};
}

double time_openssl(const std::string& path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const char* const arguments[] = {"openssl", "dgst", "-sha256", path.c_str(), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawnp(&child, "openssl", &actions, nullptr, const_cast<char* const*>(arguments), environ) != 0) {
    throw std::runtime_error("cannot start openssl");
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  const double seconds = bench::seconds_since(start);
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("openssl failed");
  return seconds;
}

void compare(const char* label, const Shape& shape, std::uint64_t seed) {
  const CanonicalDocument document = build_record(shape, seed);
  const auto [path, size] = write_digested_bytes(document);
  time_openssl(path);  // warms the page cache
  const double peer = time_openssl(path);
  std::vector<double> runs;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const auto result = validate_canonical_document(document);
    runs.push_back(bench::seconds_since(start));
    if (!result) {
      std::fprintf(stderr, "the benchmark record is invalid: %s\n", result.error().message.c_str());
      std::exit(1);
    }
  }
  ::unlink(path.c_str());
  const double ours = bench::median(runs);
  std::printf("  validation %.3f s, openssl %.3f s, %zu units, %zu blocks, %zu assets, %zu chunks\n", ours, peer,
              document.units.size(), document.blocks.size(), document.assets.size(), document.semantic_chunks.size());
  tamrel::bench::print_ratio_line(label, ours, peer,
                                  fmt::format("openssl dgst -sha256, {:.0f} MB", static_cast<double>(size) / 1e6));
  std::fflush(stdout);
}

}  // namespace
}  // namespace tamrel::document_canonical

int main() {
  using tamrel::document_canonical::Shape;
  // At the list limits: 100,000 units, 1,000,000 blocks, 200,000 assets, 200,000 chunks.
  const Shape limits{100'000, 40, 10, 30, 0, 1, 0, 2, 60, 30};
  tamrel::document_canonical::compare("validate_canonical_document (list limits)", limits, 7);
  // Large: 20,000 pages of about 8 KB, 20 blocks each (every 200th a table), 2 chunks each.
  const Shape large{20'000, 8'000, 20, 400, 200, 2, 2, 2, 4'000, 1'000};
  tamrel::document_canonical::compare("validate_canonical_document", large, 11);
  return 0;
}
