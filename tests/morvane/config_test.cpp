#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "morvane/core/config/adapter_config.h"
#include "morvane/core/config/concurrency.h"
#include "morvane/core/config/extraction_config.h"
#include "morvane/core/config/page.h"
#include "morvane/core/config/worker_pool.h"
#include "test_support.h"

namespace morvane {
namespace {

using testing::WithRecordedEvents;

class MorvaneConfig : public WithRecordedEvents {
 protected:
  std::vector<testing::RecordedEvent> events_at(log::Level level) const {
    std::vector<testing::RecordedEvent> found;
    for (auto& event : sink_->events()) {
      if (event.level == level) found.push_back(event);
    }
    return found;
  }
};

// --- OCR switches ---

struct OcrSwitchCase {
  std::string name;
  bool force_ocr;
  bool disable_ocr;
  std::optional<bool> ocr_enabled;  // absent: no OcrConfig
  bool scanned_pages;
  std::optional<std::string> failure;
};

TEST_F(MorvaneConfig, OcrSwitchValidationFirstCheckWins) {
  const std::string force = "force_ocr and disable_ocr cannot both be true";
  const std::string scanned = "ocr_strategy selects scanned pages for OCR, but disable_ocr is true";
  const std::vector<OcrSwitchCase> cases = {
      {"force with disable", true, true, std::nullopt, false, force},
      {"force with ocr record disabled", true, false, false, false, force},
      {"scanned pages with disable", false, true, std::nullopt, true, scanned},
      {"scanned pages with ocr record disabled", false, false, false, true, scanned},
      {"auto with disable", false, true, std::nullopt, false, std::nullopt},
      {"force and scanned with OCR off", true, true, std::nullopt, true, force},
      {"force with OCR on", true, false, true, true, std::nullopt},
      {"no ocr record, not disabled", true, false, std::nullopt, true, std::nullopt},
  };
  for (const auto& c : cases) {
    ExtractionConfig config;
    config.force_ocr = c.force_ocr;
    config.disable_ocr = c.disable_ocr;
    if (c.ocr_enabled) {
      config.ocr = OcrConfig{};
      config.ocr->enabled = *c.ocr_enabled;
    }
    if (c.scanned_pages) config.ocr_strategy.mode = OcrStrategy::ScannedPages{0.5};
    const auto result = validate_ocr_switches(config);
    if (c.failure) {
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error().kind(), ExtractionError::Kind::Validation) << c.name;
      EXPECT_EQ(result.error().message(), *c.failure) << c.name;
    } else {
      EXPECT_TRUE(result) << c.name;
    }
  }
}

// --- Thread budget ---

struct FakeHost {
  std::uint64_t cpus;
  std::optional<std::uint64_t> quota;
  std::shared_ptr<std::atomic<int>> quota_reads = std::make_shared<std::atomic<int>>(0);

  ThreadBudgetHost host() const {
    auto reads = quota_reads;
    auto q = quota;
    auto c = cpus;
    return ThreadBudgetHost{[c] { return c; }, [reads, q] {
                              ++*reads;
                              return q;
                            }};
  }
};

TEST_F(MorvaneConfig, ExplicitMaxThreadsWinsAndZeroBecomesOne) {
  const FakeHost host{4, 2};
  ThreadBudgetResolver resolver(host.host());
  EXPECT_EQ(resolver.resolve(ConcurrencyConfig{0}), 1u);
  EXPECT_EQ(resolver.resolve(ConcurrencyConfig{64}), 64u);
  // An empty record is as good as none.
  EXPECT_EQ(resolver.resolve(ConcurrencyConfig{std::nullopt}), 2u);
}

TEST_F(MorvaneConfig, ThreadBudgetWithoutQuotaIsCappedAtEightAndWarnsOnce) {
  struct Case {
    std::uint64_t cpus;
    std::optional<std::uint64_t> quota;
    std::uint64_t budget;
    std::size_t warnings;
  };
  const std::vector<Case> cases = {
      {16, std::nullopt, 8, 1}, {6, std::nullopt, 6, 0}, {8, std::nullopt, 8, 0},
      {0, std::nullopt, 1, 0},  {16, 3, 3, 0},           {16, 0, 1, 0},
      {2, 12, 2, 0},            {0, 4, 1, 0},
  };
  for (const auto& c : cases) {
    auto sink = std::make_shared<testing::RecordingSink>();
    log::install_sink(sink, log::Level::Trace);
    const FakeHost host{c.cpus, c.quota};
    ThreadBudgetResolver resolver(host.host());
    EXPECT_EQ(resolver.resolve(std::nullopt), c.budget) << c.cpus;
    EXPECT_EQ(resolver.resolve(std::nullopt), c.budget) << c.cpus;
    EXPECT_EQ(*host.quota_reads, 1) << "the quota is read once per resolver";
    const auto warnings = sink->events();
    ASSERT_EQ(warnings.size(), c.warnings) << c.cpus;
    if (c.warnings == 1) {
      const auto& event = warnings[0];
      EXPECT_EQ(event.level, log::Level::Warn);
      EXPECT_EQ(event.target, "morvane::core::config::concurrency");
      EXPECT_EQ(event.message,
                "detected 16 CPU cores but no `max_threads` is configured and no cgroup CPU quota "
                "was found; capping the thread budget at 8 (min(cpu_cores, 8)). Set "
                "`ConcurrencyConfig::max_threads` above 8 to use the remaining cores.");
      ASSERT_NE(event.field("host_cpus"), nullptr);
      EXPECT_EQ(std::get<std::uint64_t>(event.field("host_cpus")->value), 16u);
      EXPECT_EQ(std::get<std::uint64_t>(event.field("thread_cap")->value), 8u);
    }
    log::install_sink(nullptr, log::Level::Trace);
  }
}

TEST_F(MorvaneConfig, CgroupCpuMaxParsing) {
  const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> cases = {
      {"max 100000\n", std::nullopt}, {"200000 100000\n", 2}, {"150000 100000", 2},
      {"50000 100000\n", 1},          {"0 100000", 0},        {"100000 0", std::nullopt},
      {"", std::nullopt},             {"abc 100", std::nullopt}, {"100", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(parse_cgroup_cpu_max(text), expected) << text;
  }
}

TEST_F(MorvaneConfig, SystemThreadBudgetStaysWithinTheHost) {
  const std::uint64_t budget = resolve_thread_budget(std::nullopt);
  EXPECT_GE(budget, 1u);
  EXPECT_LE(budget, std::max<std::uint64_t>(std::thread::hardware_concurrency(), 1));
  EXPECT_LE(budget, ThreadBudgetResolver::kDefaultThreadCap);
}

// --- Worker pool ---

std::string name_of_current_thread() {
  char name[32] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

TEST_F(MorvaneConfig, WorkerPoolCellBuildsOnceWithExactlyTheBudget) {
  WorkerPoolCell cell;
  EXPECT_EQ(cell.pool(), nullptr);
  cell.init(3);
  WorkerPool* pool = cell.pool();
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->thread_count(), 3u);

  cell.init(5);
  EXPECT_EQ(cell.pool(), pool);
  EXPECT_EQ(pool->thread_count(), 3u);

  // Tasks run on the named workers.
  std::vector<std::future<std::string>> names;
  for (int i = 0; i < 12; ++i) {
    auto task = std::make_shared<std::packaged_task<std::string()>>(name_of_current_thread);
    names.push_back(task->get_future());
    pool->submit([task] { (*task)(); });
  }
  std::set<std::string> seen;
  for (auto& name : names) seen.insert(name.get());
  for (const auto& name : seen) {
    EXPECT_TRUE(name == "morvane-w0" || name == "morvane-w1" || name == "morvane-w2") << name;
  }
}

TEST_F(MorvaneConfig, InstalledPoolIsReusedAndTheBudgetIsNotApplied) {
  WorkerPoolCell cell;
  auto host_pool = std::make_shared<WorkerPool>(2, "host-w");
  ASSERT_TRUE(cell.install(host_pool));
  EXPECT_FALSE(cell.install(std::make_shared<WorkerPool>(1, "other-w")));
  cell.init(6);
  EXPECT_EQ(cell.pool(), host_pool.get());
  EXPECT_EQ(cell.pool()->thread_count(), 2u);

  const auto events = events_at(log::Level::Debug);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].level, log::Level::Debug);
  EXPECT_EQ(events[0].target, "morvane::core::config::concurrency");
  ASSERT_NE(events[0].field("budget"), nullptr);
  EXPECT_EQ(std::get<std::uint64_t>(events[0].field("budget")->value), 6u);
}

TEST_F(MorvaneConfig, GlobalWorkerPoolIsCreatedOnce) {
  init_global_worker_pool(2);
  WorkerPool* pool = global_worker_pool();
  ASSERT_NE(pool, nullptr);
  const std::size_t threads = pool->thread_count();
  init_global_worker_pool(7);
  EXPECT_EQ(global_worker_pool(), pool);
  EXPECT_EQ(global_worker_pool()->thread_count(), threads);
  EXPECT_FALSE(install_global_worker_pool(std::make_shared<WorkerPool>(1, "late-w")));
}

TEST_F(MorvaneConfig, ThreadNamesAreCutToFifteenBytes) {
  std::string seen;
  std::thread([&seen] {
    set_current_thread_name("morvane-worker-with-a-long-name");
    seen = name_of_current_thread();
  }).join();
  EXPECT_EQ(seen, "morvane-worker-");
}

// --- Page markers ---

struct MarkerCase {
  std::string format;
  std::string text;
  bool matches;
};

TEST_F(MorvaneConfig, PageMarkerPatternMatchesWholeMarkers) {
  const std::string standard(PageConfig::kDefaultMarkerFormat);
  const std::vector<MarkerCase> cases = {
      {standard, "<!-- PAGE 12 -->", true},
      {standard, "<!-- PAGE 1 -->", true},
      {standard, "<!-- PAGE ab -->", false},
      {standard, "<!-- PAGE  -->", false},
      {standard, "<!-- PAGE 12 -->\n", false},  // "$" does not accept a trailing line feed
      {standard, "x<!-- PAGE 12 -->", false},
      {standard, "\n\n<!-- PAGE 12 -->\n\n", false},
      {standard, "<!-- PAGE \xD9\xA1\xD9\xA2 -->", true},  // Arabic-Indic digits one and two
      {"End of page", "End of page", true},
      {"End of page", "End of page 3", false},
      {"--- Page {page_num} ---", "--- Page 7 ---", true},
      {"--- Page {page_num} ---", "--- Page 123456 ---", true},
      {"--- Page {page_num} ---", "--- Page x ---", false},
      {"(p.{page_num}) [*] ^$ | ~#&", "(p.4) [*] ^$ | ~#&", true},
      {"(p.{page_num}) [*] ^$ | ~#&", "(pX4) [*] ^$ | ~#&", false},
      {"{page_num}/{page_num}", "3/10", true},
  };
  for (const auto& c : cases) {
    const PageMarkerPattern pattern = page_marker_pattern(c.format);
    EXPECT_FALSE(pattern.matches_nothing()) << c.format;
    EXPECT_EQ(pattern.matches(c.text), c.matches) << c.format << " / " << c.text;
  }
}

TEST_F(MorvaneConfig, PageMarkerPatternLeavesOutTrimmedWhiteSpace) {
  EXPECT_EQ(page_marker_pattern(std::string(PageConfig::kDefaultMarkerFormat)).source(),
            "^<!\\-\\- PAGE \\d+ \\-\\->$");
  // Unicode white space (here NO-BREAK SPACE and IDEOGRAPHIC SPACE) is trimmed too.
  EXPECT_EQ(page_marker_pattern("\xC2\xA0page {page_num}\xE3\x80\x80").source(), "^page \\d+$");
}

TEST_F(MorvaneConfig, UncompilableMarkerFormatMatchesNothingWithOneWarning) {
  const PageMarkerPattern pattern = page_marker_pattern("page \xFF {page_num}");
  EXPECT_TRUE(pattern.matches_nothing());
  EXPECT_FALSE(pattern.matches("page \xFF 1"));
  EXPECT_FALSE(pattern.matches(""));
  const auto events = events_at(log::Level::Warn);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].level, log::Level::Warn);
}

// --- Records ---

TEST_F(MorvaneConfig, DefaultsOfPagesAndSecurityLimits) {
  const PageConfig pages;
  EXPECT_FALSE(pages.extract_pages);
  EXPECT_FALSE(pages.insert_page_markers);
  EXPECT_EQ(pages.marker_format, "\n\n<!-- PAGE {page_num} -->\n\n");
  EXPECT_EQ(pages.marker_format.size(), 28u);

  const SecurityLimits limits;
  EXPECT_EQ(limits.max_archive_size, 524'288'000u);
  EXPECT_EQ(limits.max_compression_ratio, 100u);
  EXPECT_EQ(limits.max_files_in_archive, 10'000u);
  EXPECT_EQ(limits.max_nesting_depth, 1'024u);
  EXPECT_EQ(limits.max_entity_length, 1'048'576u);
  EXPECT_EQ(limits.max_content_size, 104'857'600u);
  EXPECT_EQ(limits.max_iterations, 10'000'000u);
  EXPECT_EQ(limits.max_xml_depth, 1'024u);
  EXPECT_EQ(limits.max_table_cells, 100'000u);
  EXPECT_FALSE(limits.max_pages);
}

TEST_F(MorvaneConfig, CopiesShareTheCancelFlagAndNothingElse) {
  ExtractionConfig original = build_adapter_extraction_config();
  original.cancel_token = std::make_shared<CancellationFlag>();
  original.ner = NerConfig{};
  original.ner->custom_labels = {"drug"};
  original.chunking = ChunkingConfig{};
  original.chunking->embedding = DenseEmbeddingConfig{};
  original.chunking->embedding->model.kind = DenseModelSource::Llm{LlmConfig{"model-a"}};

  ExtractionConfig copy = clone_extraction_config(original);
  ExtractionConfig second = copy;
  EXPECT_EQ(copy, original);
  copy.cancel_token->cancel();
  EXPECT_TRUE(original.cancel_token->is_cancelled());
  EXPECT_TRUE(second.cancel_token->is_cancelled());

  copy.ner->custom_labels.push_back("dose");
  std::get<DenseModelSource::Llm>(copy.chunking->embedding->model.kind).llm.model = "model-b";
  copy.pages->marker_format = "---";
  EXPECT_EQ(original.ner->custom_labels, std::vector<std::string>{"drug"});
  EXPECT_EQ(std::get<DenseModelSource::Llm>(original.chunking->embedding->model.kind).llm.model,
            "model-a");
  EXPECT_EQ(original.pages->marker_format, PageConfig::kDefaultMarkerFormat);
  EXPECT_NE(copy, original);
}

TEST_F(MorvaneConfig, AdapterConfigurationFieldByField) {
  const ExtractionConfig config = build_adapter_extraction_config();
  EXPECT_FALSE(config.use_cache);
  EXPECT_FALSE(config.enable_quality_processing);
  EXPECT_FALSE(config.ocr);
  EXPECT_FALSE(config.force_ocr);
  EXPECT_FALSE(config.ocr_strategy.is_scanned_pages());
  EXPECT_FALSE(config.force_ocr_pages);
  EXPECT_TRUE(config.disable_ocr);
  EXPECT_FALSE(config.chunking);
  EXPECT_FALSE(config.content_filter);

  ASSERT_TRUE(config.images);
  const ImageExtractionConfig& images = *config.images;
  EXPECT_TRUE(images.extract_images);
  EXPECT_EQ(images.target_dpi, 300);
  EXPECT_EQ(images.max_image_dimension, 4096);
  EXPECT_FALSE(images.inject_placeholders);
  EXPECT_TRUE(images.auto_adjust_dpi);
  EXPECT_EQ(images.min_dpi, 72);
  EXPECT_EQ(images.max_dpi, 600);
  EXPECT_FALSE(images.max_images_per_page);
  EXPECT_FALSE(images.classify);
  EXPECT_FALSE(images.include_page_rasters);
  EXPECT_FALSE(images.run_ocr_on_images);
  EXPECT_FALSE(images.ocr_text_only);
  EXPECT_FALSE(images.append_ocr_text);
  EXPECT_EQ(images.output_format.type, ImageOutputFormat::Type::Native);
  EXPECT_FALSE(images.include_data_base64);

  EXPECT_FALSE(config.token_reduction);
  EXPECT_FALSE(config.language_detection);
  ASSERT_TRUE(config.pages);
  EXPECT_TRUE(config.pages->extract_pages);
  EXPECT_FALSE(config.pages->insert_page_markers);
  EXPECT_EQ(config.pages->marker_format, PageConfig::kDefaultMarkerFormat);
  EXPECT_FALSE(config.postprocessor);
  EXPECT_FALSE(config.html_options);
  EXPECT_FALSE(config.html_output);
  EXPECT_EQ(config.extraction_timeout_secs, 600u);
  EXPECT_FALSE(config.max_concurrent_extractions);
  EXPECT_EQ(config.result_format, ResultFormat::ElementBased);
  ASSERT_TRUE(config.security_limits);
  EXPECT_EQ(*config.security_limits, SecurityLimits{});
  EXPECT_EQ(config.max_embedded_file_bytes, 52'428'800u);
  EXPECT_EQ(config.output_format.name(), "plain");
  EXPECT_TRUE(config.escape_markdown);
  EXPECT_FALSE(config.table_anchors);
  EXPECT_EQ(config.jupyter_cell_rendering, JupyterCellRendering::Both);
  EXPECT_FALSE(config.use_layout_for_markdown);
  EXPECT_TRUE(config.include_document_structure);
  EXPECT_FALSE(config.acceleration);
  EXPECT_FALSE(config.cache_namespace);
  EXPECT_FALSE(config.cache_ttl_secs);
  EXPECT_FALSE(config.email);
  EXPECT_FALSE(config.csv);
  EXPECT_FALSE(config.concurrency);

  EXPECT_EQ(config.url.mode, UrlConfig::Mode::Auto);
  EXPECT_FALSE(config.url.document_url_pattern);
  EXPECT_EQ(config.url.max_document_urls_per_result, 100u);
  EXPECT_EQ(config.url.max_total_urls, 1000u);
  EXPECT_TRUE(config.url.allow_local_file_inputs);
  EXPECT_TRUE(config.url.allow_file_uris);

  EXPECT_EQ(config.max_archive_depth, 3u);
  EXPECT_FALSE(config.structured_extraction);
  EXPECT_FALSE(config.ner);
  EXPECT_FALSE(config.redaction);
  EXPECT_FALSE(config.summarization);
  EXPECT_FALSE(config.translation);
  EXPECT_FALSE(config.page_classification);
  EXPECT_FALSE(config.chunk_classification);
  EXPECT_FALSE(config.captioning);
  EXPECT_FALSE(config.qr_codes);
  EXPECT_FALSE(config.source_name);
  EXPECT_EQ(config.cancel_token, nullptr);

  EXPECT_TRUE(validate_ocr_switches(config));
  EXPECT_EQ(build_adapter_extraction_config(), build_adapter_extraction_config());
}

TEST_F(MorvaneConfig, OutputFormatNamesAndCustomFormats) {
  for (const std::string_view name :
       {"plain", "markdown", "djot", "html", "json", "structured", "doctags"}) {
    const OutputFormat format = OutputFormat::from_name(name);
    EXPECT_NE(format.kind(), OutputFormat::Kind::Custom) << name;
    EXPECT_EQ(format.name(), name);
  }
  const OutputFormat custom = OutputFormat::from_name("asciidoc-x");
  EXPECT_EQ(custom.kind(), OutputFormat::Kind::Custom);
  EXPECT_EQ(custom.name(), "asciidoc-x");
  EXPECT_NE(OutputFormat::from_name("Plain"), OutputFormat::plain());
}

}  // namespace
}  // namespace morvane
