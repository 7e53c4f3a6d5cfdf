// Helpers shared by the extraction library's tests: an event sink that records what the library
// logs, and a temporary folder with files written from strings.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "morvane/core/log/log.h"

namespace morvane::testing {

struct RecordedField {
  std::string name;
  log::FieldValue value;  // for text values: None, and the text is in `text`
  std::string text;
  bool document_derived = false;
};

struct RecordedEvent {
  log::Level level;
  std::string target;
  std::string message;
  std::vector<RecordedField> fields;

  [[nodiscard]] const RecordedField* field(std::string_view name) const {
    for (const auto& f : fields) {
      if (f.name == name) return &f;
    }
    return nullptr;
  }
};

class RecordingSink final : public log::Sink {
 public:
  void write(const log::Event& event) override {
    RecordedEvent copy{event.level, std::string(event.target), std::string(event.message), {}};
    for (const auto& field : event.fields) {
      RecordedField f{std::string(field.name), field.value, {}, field.document_derived};
      if (const auto* text = std::get_if<std::string_view>(&field.value)) {
        f.text = std::string(*text);
        f.value = log::None{};
      }
      copy.fields.push_back(std::move(f));
    }
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(copy));
  }

  std::vector<RecordedEvent> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

  std::vector<RecordedEvent> with_message(std::string_view message) const {
    std::vector<RecordedEvent> found;
    for (auto& event : events()) {
      if (event.message == message) found.push_back(event);
    }
    return found;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedEvent> events_;
};

// Installs a recording sink for the fixture's lifetime.
class WithRecordedEvents : public ::testing::Test {
 protected:
  void SetUp() override { log::install_sink(sink_, log::Level::Trace); }
  void TearDown() override { log::install_sink(nullptr, log::Level::Trace); }

  std::shared_ptr<RecordingSink> sink_ = std::make_shared<RecordingSink>();
};

// The bytes of a text, as the extractors take them.
inline std::span<const std::uint8_t> byte_span(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A private temporary folder (mode 0700), removed with its contents at the end.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "morvane-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  std::filesystem::path write(std::string_view name, std::string_view content) const {
    const auto file = path_ / name;
    std::ofstream out(file, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return file;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace morvane::testing
