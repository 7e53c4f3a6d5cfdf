// Stand-in extractors and post-processors for the extraction library's tests: each answers what
// the test gives it and records the lifecycle calls it receives, so that tests can check the
// order of initialize and shutdown and what configuration an extraction handed over.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "morvane/plugins/extractor.h"
#include "morvane/plugins/post_processor.h"
#include "morvane/plugins/registry/extractor_registry.h"
#include "morvane/plugins/registry/post_processor_registry.h"
#include "morvane/types/internal_builder.h"

namespace morvane::testing {

// A shared, thread-safe record of "name:call" entries.
class CallLog {
 public:
  void add(std::string entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
  }
  std::vector<std::string> entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> entries_;
};

using BytesBody = std::function<Result<InternalDocument>(
    std::span<const std::uint8_t>, std::string_view, const ExtractionConfig&)>;

// An internal document with one paragraph holding `text`.
inline InternalDocument paragraph_document(std::string text) {
  InternalDocumentBuilder builder("text");
  builder.push_element(ElementKind::of(InternalElementKind::Paragraph), std::move(text),
                       std::nullopt, std::nullopt, {}, std::nullopt, std::nullopt);
  return build_internal_document(std::move(builder));
}

class FakeExtractor final : public FormatExtractor {
 public:
  FakeExtractor(std::string name, std::vector<std::string> mime_types, std::int32_t priority,
                std::shared_ptr<CallLog> log = std::make_shared<CallLog>())
      : name_(std::move(name)),
        mime_texts_(std::move(mime_types)),
        priority_(priority),
        log_(std::move(log)) {
    for (const auto& text : mime_texts_) mime_views_.emplace_back(text);
  }

  std::string_view name() const override { return name_; }
  std::string version() const override { return "0.0.1"; }
  Result<void> initialize() override {
    log_->add(name_ + ":initialize");
    return initialize_result;
  }
  Result<void> shutdown() override {
    log_->add(name_ + ":shutdown");
    return shutdown_result;
  }
  std::string_view description() const override { return "fake"; }
  std::string_view author() const override { return "tests"; }
  MimeTypeList supported_mime_types() const override { return mime_views_; }
  std::int32_t priority() const override { return priority_; }
  bool can_handle(const std::filesystem::path&, std::string_view) const override {
    return handles;
  }
  Result<InternalDocument> extract_bytes(std::span<const std::uint8_t> content,
                                         std::string_view mime_type,
                                         const ExtractionConfig& config) const override {
    log_->add(name_ + ":extract");
    if (body) return body(content, mime_type, config);
    return paragraph_document(name_);
  }

  Result<void> initialize_result;
  Result<void> shutdown_result;
  bool handles = true;
  BytesBody body;

 private:
  std::string name_;
  std::vector<std::string> mime_texts_;
  std::vector<std::string_view> mime_views_;
  std::int32_t priority_;
  std::shared_ptr<CallLog> log_;
};

// Registers extractors in the process-wide registry for one test and removes them afterwards.
class GlobalRegistrations {
 public:
  GlobalRegistrations() = default;
  GlobalRegistrations(const GlobalRegistrations&) = delete;
  GlobalRegistrations& operator=(const GlobalRegistrations&) = delete;
  ~GlobalRegistrations() {
    const auto shared = global_extractor_registry();
    std::unique_lock lock(shared->mutex);
    for (const auto& name : names_) (void)remove_extractor(shared->registry, name);
  }

  void add(const std::shared_ptr<FormatExtractor>& extractor) {
    const auto shared = global_extractor_registry();
    std::unique_lock lock(shared->mutex);
    ASSERT_TRUE(register_extractor(shared->registry, registered_extractor(extractor)));
    names_.emplace_back(extractor->name());
  }

 private:
  std::vector<std::string> names_;
};

class FakePostProcessor final : public PostProcessor {
 public:
  using Body = std::function<Result<void>(ExtractedDocument&, const ExtractionConfig&)>;

  FakePostProcessor(std::string name, ProcessingStage stage, Body body = nullptr)
      : name_(std::move(name)), stage_(stage), body_(std::move(body)) {}

  std::string_view name() const override { return name_; }
  std::string version() const override { return "0.0.1"; }
  Result<void> initialize() override { return {}; }
  Result<void> shutdown() override { return {}; }
  std::string_view description() const override { return ""; }
  std::string_view author() const override { return ""; }
  ProcessingStage stage() const override { return stage_; }
  bool should_process(const ExtractedDocument&, const ExtractionConfig&) const override {
    return wants;
  }
  Result<void> process(ExtractedDocument& result, const ExtractionConfig& config) const override {
    ++calls;
    if (body_) return body_(result, config);
    return {};
  }

  bool wants = true;
  mutable int calls = 0;

 private:
  std::string name_;
  ProcessingStage stage_;
  Body body_;
};

// Registers post-processors in the process-wide registry for one test and removes them afterwards.
class PostProcessorRegistrations {
 public:
  PostProcessorRegistrations() = default;
  PostProcessorRegistrations(const PostProcessorRegistrations&) = delete;
  PostProcessorRegistrations& operator=(const PostProcessorRegistrations&) = delete;
  ~PostProcessorRegistrations() {
    for (const auto& name : names_) (void)global_post_processor_registry().remove_processor(name);
  }

  void add(const std::shared_ptr<PostProcessor>& processor) {
    ASSERT_TRUE(global_post_processor_registry().register_processor(processor));
    names_.emplace_back(processor->name());
  }

 private:
  std::vector<std::string> names_;
};

}  // namespace morvane::testing
