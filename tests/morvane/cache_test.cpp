// The extraction cache: content and configuration keys, the engine's key, entries with their
// sidecars, namespaces, the cleanup throttle, scanning and cleanup, and file extraction through
// the cache.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "base/hash.h"
#include "morvane/cache/cleanup/cache_cleanup.h"
#include "morvane/cache/core/document_codec.h"
#include "morvane/cache/core/extraction_cache.h"
#include "morvane/cache/utilities/cache_utilities.h"
#include "morvane/core/config/config_defaults.h"
#include "morvane/core/config/config_encoding.h"
#include "morvane/core/extractor/cache_key.h"
#include "morvane/core/extractor/extract.h"
#include "morvane/engine/engine.h"
#include "test_support.h"

namespace morvane {
namespace {

using testing::TempFolder;
using testing::WithRecordedEvents;

// Sets a file's modification time `offset` from now (negative: in the past), without following
// a symbolic link.
void set_mtime(const std::filesystem::path& path, std::chrono::seconds offset) {
  const auto when = std::chrono::system_clock::now() + offset;
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch());
  const timespec times[2] = {{secs.count(), 0}, {secs.count(), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

void set_mtime_epoch(const std::filesystem::path& path, std::int64_t secs) {
  const timespec times[2] = {{secs, 0}, {secs, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

std::string hex16(const std::array<std::uint8_t, 32>& digest) {
  return tamrel::to_hex(std::span<const std::uint8_t>(digest.data(), 16));
}

// ---- Keys ----

TEST(MorvaneCacheKey, ContentHashAndItsErrors) {
  TempFolder dir;
  const auto file = dir.write("hello.txt", "hello\n");
  EXPECT_EQ(hash_file_contents(file).value(), "8e4c7c1b99dbfd50e7a95185fead5ee1");
  // Larger than one 64 KiB read: the pieces hash as the whole.
  const std::string big(200'000, 'z');
  EXPECT_EQ(hash_file_contents(dir.write("big", big)).value(), hex16(tamrel::blake3(big)));
  auto missing = hash_file_contents(dir.path() / "absent");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().to_string(),
            "Cache error: Failed to open file for hashing: No such file or directory");
  auto directory = hash_file_contents(dir.path());
  ASSERT_FALSE(directory.has_value());
  EXPECT_EQ(directory.error().to_string(), "Cache error: Failed to read file for hashing: Is a directory");
  EXPECT_EQ(library_source_revision().size(), 40U);
  EXPECT_EQ(cache_build_identity().size(), 8U);
}

TEST(MorvaneCacheKey, ConfigurationHashOfTheDefaultRecord) {
  const ExtractionConfig config = default_extraction_config();
  EXPECT_EQ(compute_cache_key(config, "text/plain"), "5cb807d73f4d9479c83996bcd2a9e1f8");
  // By hand: MIME, positional encoding, then the two separators.
  auto encoded = encode_config_msgpack(config, false).value();
  EXPECT_EQ(encoded.size(), 76U);
  tamrel::Blake3 hasher;
  hasher.update(std::string_view("text/plain"));
  hasher.update(std::span<const std::uint8_t>(encoded));
  hasher.update(std::string_view("\0source_name\0\0tessdata\0", 23));
  EXPECT_EQ(compute_cache_key(config, "text/plain"), hex16(hasher.finish()));
}

TEST(MorvaneCacheKey, CacheOnlySettingsShareAKeyOthersDoNot) {
  LlmConfig llm{.model = "m"};
  ExtractionConfig base = default_extraction_config();
  base.ocr = OcrConfig{.tesseract_config = TesseractConfig{}, .vlm_config = llm};
  base.ocr->pipeline = OcrPipelineConfig{.stages = {OcrPipelineStage{.vlm_config = llm}}};
  base.summarization = SummarizationConfig{.llm = llm};
  base.captioning = CaptioningConfig{.llm = llm};
  base.chunking = ChunkingConfig{.embedding = DenseEmbeddingConfig{.model = {DenseModelSource::Llm{llm}}}};
  const std::string key = compute_cache_key(base, "text/plain");

  using Change = std::function<void(ExtractionConfig&)>;
  const std::vector<std::pair<std::string, Change>> same = {
      {"use_cache", [](auto& c) { c.use_cache = false; }},
      {"cache_namespace", [](auto& c) { c.cache_namespace = "ns"; }},
      {"cache_ttl_secs", [](auto& c) { c.cache_ttl_secs = 5; }},
      {"tesseract use_cache", [](auto& c) { c.ocr->tesseract_config->use_cache = true; }},
      {"ocr vlm cache", [](auto& c) { c.ocr->vlm_config->cache = LlmCacheConfig{.max_entries = 1}; }},
      {"stage vlm cache",
       [](auto& c) { c.ocr->pipeline->stages[0].vlm_config->cache = LlmCacheConfig{}; }},
      {"summary cache", [](auto& c) { c.summarization->llm->cache = LlmCacheConfig{}; }},
      {"caption cache", [](auto& c) { c.captioning->llm.cache = LlmCacheConfig{}; }},
      {"embedding cache",
       [](auto& c) {
         std::get<DenseModelSource::Llm>(c.chunking->embedding->model.kind).llm.cache =
             LlmCacheConfig{};
       }},
  };
  for (const auto& [name, change] : same) {
    ExtractionConfig changed = base;
    change(changed);
    EXPECT_EQ(compute_cache_key(changed, "text/plain"), key) << name;
  }
  const std::vector<std::pair<std::string, Change>> different = {
      {"api_key", [](auto& c) { c.summarization->llm->api_key = "sk-1"; }},
      {"jupyter", [](auto& c) { c.jupyter_cell_rendering = JupyterCellRendering::Source; }},
      {"source_name", [](auto& c) { c.source_name = "a.txt"; }},
      {"tessdata", [](auto& c) { c.ocr->tessdata = std::map<std::string, std::vector<std::uint8_t>>{{"eng", {1}}}; }},
  };
  for (const auto& [name, change] : different) {
    ExtractionConfig changed = base;
    change(changed);
    EXPECT_NE(compute_cache_key(changed, "text/plain"), key) << name;
  }
  EXPECT_NE(compute_cache_key(base, "text/html"), key);

  // Language data: names in byte order, each with a little-endian u64 length.
  ExtractionConfig data = default_extraction_config();
  data.ocr = OcrConfig{};
  data.ocr->tessdata = std::map<std::string, std::vector<std::uint8_t>>{{"engb", {7}}, {"eng", {1, 2}}};
  tamrel::Blake3 hasher;
  hasher.update(std::string_view("t"));
  auto encoded = encode_config_msgpack(normalise_config_for_cache_key(data), false).value();
  hasher.update(std::span<const std::uint8_t>(encoded));
  hasher.update(std::string_view("\0source_name\0\0tessdata\0", 23));
  hasher.update(std::string_view("eng\x02\0\0\0\0\0\0\0\x01\x02", 13));
  hasher.update(std::string_view("engb\x01\0\0\0\0\0\0\0\x07", 13));
  EXPECT_EQ(compute_cache_key(data, "t"), hex16(hasher.finish()));
}

TEST(MorvaneCacheKey, UnencodableConfigurationIsLeftOutOfTheKey) {
  ExtractionConfig config = default_extraction_config();
  config.html_output = HtmlOutputConfig{.css_file = std::filesystem::path(std::string("\xff"))};
  tamrel::Blake3 hasher;
  hasher.update(std::string_view("text/plain\0source_name\0\0tessdata\0", 33));
  EXPECT_EQ(compute_cache_key(config, "text/plain"), hex16(hasher.finish()));
}

TEST(MorvaneEngineKey, PartsAndSeparators) {
  const ExtractionConfig config = default_extraction_config();
  DocumentExtractorInput input;
  input.bytes = bytes_of("hello\n");
  input.mime_type = "text/plain";
  const auto key = engine_cache_key(input, config);
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(*key, "0fa627b7d9c31d91ceb617d9a3008ae215a1e814c6d335b97427fe33a7b3b487");

  // The zero bytes keep the MIME type and the name apart.
  DocumentExtractorInput a = input;
  a.mime_type = "ab";
  DocumentExtractorInput b = input;
  b.mime_type = "a";
  b.source_name = "b";
  EXPECT_NE(engine_cache_key(a, config), engine_cache_key(b, config));

  DocumentExtractorInput empty;
  empty.bytes = std::vector<std::uint8_t>{};
  EXPECT_TRUE(engine_cache_key(empty, config).has_value());
  DocumentExtractorInput no_bytes;
  EXPECT_FALSE(engine_cache_key(no_bytes, config).has_value());
  DocumentExtractorInput uri;
  uri.kind = ExtractorInputKind::Uri;
  uri.uri = "file:///tmp/x";
  uri.bytes = bytes_of("x");
  EXPECT_FALSE(engine_cache_key(uri, config).has_value());
  ExtractionConfig bad = config;
  bad.ocr = OcrConfig{.tessdata_path = std::filesystem::path(std::string("\xfe"))};
  EXPECT_FALSE(engine_cache_key(input, bad).has_value());
}

// ---- Entries ----

class MorvaneCache : public WithRecordedEvents {
 protected:
  ExtractionCache make_cache(double max_age_days = 30.0, double max_size_mb = 2000.0) {
    return ExtractionCache::create("extraction", dir_.path(), max_age_days, max_size_mb, 500.0).value();
  }
  std::filesystem::path entry_path(const ExtractionCache& cache, std::string_view key,
                                   std::string_view extension = ".msgpack") {
    return cache.directory() / (ExtractionCache::stem(key) + std::string(extension));
  }
  std::optional<std::vector<std::uint8_t>> lookup(const ExtractionCache& cache, std::string_view key,
                                                  std::optional<std::string> source = std::nullopt,
                                                  std::optional<std::uint64_t> ttl = std::nullopt) {
    auto found = cache.lookup(key, source, std::nullopt, ttl);
    EXPECT_TRUE(found.has_value());
    return found ? *found : std::nullopt;
  }

  TempFolder dir_;
};

TEST_F(MorvaneCache, NamespaceRules) {
  struct Case {
    std::string name;
    std::string message;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {"", "Validation error: Cache namespace must not be empty"},
      {std::string(128, 'a'), ""},
      {std::string(129, 'a'), "Validation error: Cache namespace must be at most 128 bytes, got 129"},
      {"a/b", "Validation error: Cache namespace contains the disallowed byte '/'; allowed "
              "characters are ASCII letters, ASCII digits, '-', '_' and '.'"},
      {"a\nb", "Validation error: Cache namespace contains the disallowed byte '\\n'; allowed "
               "characters are ASCII letters, ASCII digits, '-', '_' and '.'"},
      {"..", "Validation error: Cache namespace must not start with '.' (reserved for relative path components)"},
      {".x/", "Validation error: Cache namespace contains the disallowed byte '/'; allowed "
              "characters are ASCII letters, ASCII digits, '-', '_' and '.'"},
      {"Team-a_1.v2", ""},
  };
  for (const auto& c : cases) {
    auto result = validate_cache_namespace(c.name);
    EXPECT_EQ(result ? std::string() : result.error().to_string(), c.message) << c.name;
  }
  const ExtractionCache cache = make_cache();
  auto written = cache.write("k", bytes_of("x"), std::nullopt, std::string("a/b"), std::nullopt);
  ASSERT_FALSE(written.has_value());
  EXPECT_FALSE(std::filesystem::exists(cache.directory() / "a"));
  EXPECT_EQ(sink_->with_message("Rejected cache namespace").size(), 1U);
}

TEST_F(MorvaneCache, WriteLookupSidecarAndPermissions) {
  const ExtractionCache cache = make_cache();
  const auto source = dir_.write("source.txt", "hello\n");
  set_mtime_epoch(source, 1'700'000'000);
  ASSERT_TRUE(cache.write("k", bytes_of("payload"), source.string(), std::nullopt, 60).has_value());
  EXPECT_EQ(lookup(cache, "k", source.string()), bytes_of("payload"));

  std::ifstream meta(entry_path(cache, "k", ".meta"), std::ios::binary);
  std::vector<char> sidecar((std::istreambuf_iterator<char>(meta)), {});
  EXPECT_EQ(std::vector<std::uint8_t>(sidecar.begin(), sidecar.end()),
            encode_cache_sidecar({6, 1'700'000'000, 60}));
  struct stat st {};
  ASSERT_EQ(::stat(cache.directory().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700U);
  ASSERT_EQ(::stat(entry_path(cache, "k").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600U);

  // Only whole seconds count; a changed second or size misses and keeps the entry.
  const timespec sub_second[2] = {{1'700'000'000, 5000}, {1'700'000'000, 5000}};
  ::utimensat(AT_FDCWD, source.c_str(), sub_second, 0);
  EXPECT_TRUE(lookup(cache, "k", source.string()).has_value());
  set_mtime_epoch(source, 1'700'000'002);
  EXPECT_FALSE(lookup(cache, "k", source.string()).has_value());
  EXPECT_TRUE(std::filesystem::exists(entry_path(cache, "k")));
  EXPECT_TRUE(lookup(cache, "k").has_value());  // no source given: no source check

  const auto hits = sink_->with_message("Cache lookup");
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.front().field("morvane.cache.key")->text, ExtractionCache::stem("k"));
}

TEST_F(MorvaneCache, TimeToLivePrecedenceAndOddTimes) {
  const ExtractionCache cache = make_cache(/*max_age_days=*/1.0);
  ASSERT_TRUE(cache.write("k", bytes_of("p"), std::nullopt, std::nullopt, 60).has_value());
  set_mtime(entry_path(cache, "k"), std::chrono::seconds(-61));
  EXPECT_FALSE(lookup(cache, "k").has_value());                    // the sidecar's 60 s
  EXPECT_TRUE(lookup(cache, "k", std::nullopt, 3600).has_value());  // the argument wins
  std::filesystem::remove(entry_path(cache, "k", ".meta"));
  EXPECT_TRUE(lookup(cache, "k").has_value());  // the cache's one day
  set_mtime(entry_path(cache, "k"), std::chrono::hours(-25));
  EXPECT_FALSE(lookup(cache, "k").has_value());
  set_mtime(entry_path(cache, "k"), std::chrono::hours(24 * 365));  // future: age 0
  EXPECT_TRUE(lookup(cache, "k").has_value());
  set_mtime_epoch(entry_path(cache, "k"), -86'400);  // before 1970: very old
  EXPECT_FALSE(lookup(cache, "k").has_value());
}

TEST_F(MorvaneCache, DamagedSidecarsRandomEntriesAndLinks) {
  const ExtractionCache cache = make_cache();
  const auto source = dir_.write("s", "x");
  ASSERT_TRUE(cache.write("k", bytes_of("\x93\xff\x00garbage"), source.string(), std::nullopt,
                          std::nullopt).has_value());
  // The cache never decodes: random bytes come back as they were.
  EXPECT_EQ(lookup(cache, "k", source.string()), bytes_of("\x93\xff\x00garbage"));
  // A 10-byte sidecar fails the source check, but without a source the entry still hits.
  std::ofstream(entry_path(cache, "k", ".meta"), std::ios::binary | std::ios::trunc) << "0123456789";
  EXPECT_FALSE(lookup(cache, "k", source.string()).has_value());
  EXPECT_TRUE(lookup(cache, "k").has_value());

  // A symbolic link at an entry path is a miss; a write replaces the link, not its target.
  const auto outside = dir_.write("outside", "secret");
  const auto link = entry_path(cache, "k9");
  std::filesystem::create_symlink(outside, link);
  EXPECT_FALSE(lookup(cache, "k9").has_value());
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  ASSERT_TRUE(cache.write("k9", bytes_of("new"), std::nullopt, std::nullopt, std::nullopt).has_value());
  EXPECT_FALSE(std::filesystem::is_symlink(link));
  EXPECT_EQ(lookup(cache, "k9"), bytes_of("new"));
  std::ifstream in(outside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "secret");
}

TEST_F(MorvaneCache, ConcurrentWritersNeverShowAPartialEntry) {
  const ExtractionCache cache = make_cache();
  std::vector<std::thread> threads;
  std::atomic<bool> partial{false};
  for (int w = 0; w < 8; ++w) {
    threads.emplace_back([&, w] {
      const std::vector<std::uint8_t> payload(100'000, static_cast<std::uint8_t>('a' + w));
      for (int round = 0; round < 10; ++round) {
        (void)cache.write("shared", payload, std::nullopt, std::nullopt, std::nullopt);
        auto found = cache.lookup("shared", std::nullopt, std::nullopt, std::nullopt);
        if (found && *found) {
          const auto& bytes = **found;
          if (bytes.size() != payload.size() ||
              std::count(bytes.begin(), bytes.end(), bytes.front()) != static_cast<long>(bytes.size())) {
            partial = true;
          }
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_FALSE(partial);
  for (const auto& item : std::filesystem::directory_iterator(cache.directory())) {
    EXPECT_FALSE(item.path().filename().string().starts_with(".tmp-")) << item.path();
  }
}

TEST_F(MorvaneCache, CleanupThrottle) {
  struct Case {
    int marker_age_secs;
    bool cleaned;
  };
  for (const Case c : {Case{200, false}, Case{301, true}, Case{-1000, false}}) {
    TempFolder root;
    const ExtractionCache cache =
        ExtractionCache::create("extraction", root.path(), 1.0, 2000.0, 500.0).value();
    const auto stale = cache.directory() / "stale.msgpack";
    std::ofstream(stale) << "old";
    set_mtime(stale, std::chrono::hours(-48));
    const auto marker = cache.directory() / ".last_cleanup";
    std::ofstream(marker).flush();
    set_mtime(marker, std::chrono::seconds(-c.marker_age_secs));
    ASSERT_TRUE(cache.write("k", bytes_of("x"), std::nullopt, std::nullopt, std::nullopt).has_value());
    EXPECT_EQ(!std::filesystem::exists(stale), c.cleaned) << c.marker_age_secs;
    struct stat st {};
    ASSERT_EQ(::stat(marker.c_str(), &st), 0);
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    EXPECT_EQ(std::abs(now - st.st_mtim.tv_sec) < 5, c.cleaned) << "marker rewritten";
  }
}

// ---- Scan and cleanup ----

class MorvaneCacheCleanup : public WithRecordedEvents {
 protected:
  std::filesystem::path entry(const std::filesystem::path& where, std::string_view name,
                              std::size_t size, std::chrono::seconds age) {
    std::filesystem::create_directories(where);
    const auto path = where / name;
    std::filesystem::resize_file(dir_.write(std::filesystem::relative(path, dir_.path()).string(), ""), size);
    set_mtime(path, -age);
    return path;
  }

  TempFolder dir_;
};

TEST_F(MorvaneCacheCleanup, ScanCountsEntriesOfTheRootAndOfValidNamespaces) {
  const auto root = dir_.path();
  entry(root, "a.msgpack", 1'048'576, std::chrono::hours(48));
  entry(root, "a.meta", 24, std::chrono::hours(1));
  entry(root, "b.MSGPACK", 10, std::chrono::hours(1));
  entry(root / "ns1", "c.msgpack", 1'048'576, std::chrono::hours(24));
  entry(root / ".hidden", "d.msgpack", 10, std::chrono::hours(1));
  entry(root / "ns1" / "deeper", "e.msgpack", 10, std::chrono::hours(1));
  entry(root, "future.msgpack", 0, std::chrono::hours(-100));
  std::filesystem::create_symlink(root / "a.msgpack", root / "link.msgpack");
  auto stats = scan_cache_directory(root).value();
  EXPECT_EQ(stats.total_files, 3U);
  EXPECT_DOUBLE_EQ(stats.total_size_mb, 2.0);
  EXPECT_NEAR(stats.oldest_file_age_days, 2.0, 0.01);
  EXPECT_NEAR(stats.newest_file_age_days, 0.0, 0.01);  // the future entry counts as now
  EXPECT_EQ(scan_cache_directory(root / "absent").value().total_files, 0U);
}

TEST_F(MorvaneCacheCleanup, AgeThenSizePassesOldestFirstWithSidecars) {
  const auto root = dir_.path();
  const std::size_t mb = 1'048'576;
  entry(root, "old.msgpack", mb, std::chrono::hours(24 * 40));
  entry(root, "old.meta", 24, std::chrono::hours(1));
  // Equal times keep listing order; the walk stops once at most 4 MiB remain (5 * 0.8).
  for (int i = 0; i < 6; ++i) {
    entry(root / (i % 2 ? "ns" : ""), "e" + std::to_string(i) + ".msgpack", mb,
          std::chrono::hours(10 - i));
  }
  const auto ancient = root / "ancient.msgpack";
  std::filesystem::resize_file(dir_.write("ancient.msgpack", ""), 50 * mb);
  set_mtime_epoch(ancient, -1000);
  auto outcome = cache_cleanup(root, 30.0, 5.0, 0.8).value();
  EXPECT_EQ(outcome.removed_count, 3U);
  EXPECT_DOUBLE_EQ(outcome.freed_mb, 3.0);
  EXPECT_FALSE(std::filesystem::exists(root / "old.msgpack"));
  EXPECT_FALSE(std::filesystem::exists(root / "old.meta"));
  EXPECT_FALSE(std::filesystem::exists(root / "e0.msgpack"));
  EXPECT_FALSE(std::filesystem::exists(root / "ns" / "e1.msgpack"));
  EXPECT_TRUE(std::filesystem::exists(root / "e2.msgpack"));
  EXPECT_TRUE(std::filesystem::exists(ancient));  // before 1970: never deleted, never counted
  // Under both limits: no cleanup.
  EXPECT_EQ(maybe_cleanup_cache(root, 30.0, 100.0, 500.0).value().removed_count, 0U);
}

// ---- File extraction through the cache ----

TEST_F(MorvaneCache, HitsThroughTheCodecAndKeepsSecretsOutOfEvents) {
  static TempFolder cache_dir;  // the process-wide cache lives for the whole run
  ::setenv("MORVANE_CACHE_DIR", cache_dir.path().c_str(), 1);
  TempFolder dir;
  const auto file = dir.write("hello.txt", "hello\n");
  ExtractionConfig config = default_extraction_config();
  config.summarization = SummarizationConfig{.llm = LlmConfig{.model = "m", .api_key = "sk-SECRET-42"}};

  // Without a codec nothing is stored and every lookup misses.
  auto first = extract_file(file, std::string("text/plain"), config);
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(sink_->with_message("Extraction cache hit").empty());

  set_document_cache_codec({
      [](const ExtractedDocument& d) { return std::optional(bytes_of(d.content)); },
      [](std::span<const std::uint8_t> b) {
        ExtractedDocument d;
        d.content = "from cache: " + std::string(b.begin(), b.end());
        return std::optional(d);
      }});
  ASSERT_TRUE(extract_file(file, std::string("text/plain"), config).has_value());
  auto cached = extract_file(file, std::string("text/plain"), config);
  ASSERT_TRUE(cached.has_value());
  EXPECT_EQ(cached->content, "from cache: " + first->content);
  const auto hits = sink_->with_message("Extraction cache hit");
  ASSERT_EQ(hits.size(), 1U);
  EXPECT_EQ(hits[0].target, "morvane::core::extractor::file");

  // A file rewritten after it was hashed is not stored under the old content's key.
  const auto changing = dir.write("changing.txt", "first\n");
  set_document_cache_codec({
      [&](const ExtractedDocument& d) {
        std::ofstream(changing, std::ios::trunc) << "second, longer\n";
        return std::optional(bytes_of(d.content));
      },
      [](std::span<const std::uint8_t> b) {
        ExtractedDocument d;
        d.content = std::string(b.begin(), b.end());
        return std::optional(d);
      }});
  ASSERT_TRUE(extract_file(changing, std::string("text/plain"), config).has_value());
  const auto stats = scan_cache_directory(process_extraction_cache()->directory()).value();
  EXPECT_EQ(stats.total_files, 1U);  // only hello.txt's entry

  // A time-to-live of 0 skips the cache entirely.
  ExtractionConfig no_ttl = config;
  no_ttl.cache_ttl_secs = 0;
  EXPECT_EQ(extract_file(file, std::string("text/plain"), no_ttl)->content, first->content);
  set_document_cache_codec({});

  for (const auto& event : sink_->events()) {
    EXPECT_EQ(event.message.find("SECRET"), std::string::npos);
    for (const auto& field : event.fields) EXPECT_EQ(field.text.find("SECRET"), std::string::npos);
  }
}

}  // namespace
}  // namespace morvane
