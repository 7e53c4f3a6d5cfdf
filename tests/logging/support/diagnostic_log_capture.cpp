#include "diagnostic_log_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "base/json/text_reader.h"
#include "logging/diagnostic_log.h"

namespace tamrel::testing {

namespace {

constexpr auto kFlushLimit = std::chrono::seconds(5);

TemporaryDirectory* process_log_directory = nullptr;

void stop_process_log_and_remove_its_directory() {
  shutdown_diagnostics();
  std::error_code ignored;
  std::filesystem::remove_all(process_log_directory->path(), ignored);
}

const std::filesystem::path& process_log_path() {
  static const std::filesystem::path path = [] {
    DiagnosticConfiguration configuration = read_diagnostic_configuration();
    if (!configuration.log_path) {
      process_log_directory = new TemporaryDirectory();
      std::atexit(stop_process_log_and_remove_its_directory);
      init_diagnostics(process_log_directory->path());
      configuration = read_diagnostic_configuration();
    }
    return std::filesystem::path(configuration.log_path.value_or(std::string()));
  }();
  return path;
}

std::string read_file_from(const std::filesystem::path& file, std::uint64_t offset) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  in.seekg(static_cast<std::streamoff>(offset));
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<json::Value> parse_lines(const std::string& text, const std::filesystem::path& file) {
  std::vector<json::Value> lines;
  std::istringstream in(text);
  std::string line;
  for (std::size_t number = 1; std::getline(in, line); ++number) {
    auto parsed = json::parse(line);
    if (!parsed) {
      ADD_FAILURE() << file << " line " << number << " is not JSON (" << parsed.error().message()
                    << "): " << line;
      continue;
    }
    lines.push_back(std::move(*parsed));
  }
  return lines;
}

std::uint64_t size_or_zero(const std::filesystem::path& file) {
  std::error_code error;
  const std::uint64_t size = std::filesystem::file_size(file, error);
  return error ? 0 : size;
}

}  // namespace

std::vector<json::Value> read_json_lines(const std::filesystem::path& file) {
  return parse_lines(read_file_from(file, 0), file);
}

std::vector<json::Value> flushed_log_lines(DiagnosticLog& log) {
  EXPECT_TRUE(log.flush(kFlushLimit)) << "the diagnostic writer did not confirm a flush";
  const DiagnosticConfiguration configuration = log.configuration();
  if (!configuration.log_path) {
    ADD_FAILURE() << "the diagnostic log has no file";
    return {};
  }
  return read_json_lines(*configuration.log_path);
}

DiagnosticLogCapture::DiagnosticLogCapture() : log_path_(process_log_path()) {
  EXPECT_TRUE(flush_diagnostic_log(kFlushLimit)) << "the diagnostic writer did not confirm a flush";
  start_offset_ = size_or_zero(log_path_);
}

std::vector<json::Value> DiagnosticLogCapture::lines() const {
  EXPECT_TRUE(flush_diagnostic_log(kFlushLimit)) << "the diagnostic writer did not confirm a flush";
  std::string text;
  if (size_or_zero(log_path_) < start_offset_) {
    // The file was rotated since the capture began: its start is in the previous file.
    text = read_file_from(log_path_.parent_path() / "tamrel.previous.jsonl", start_offset_);
    text += read_file_from(log_path_, 0);
  } else {
    text = read_file_from(log_path_, start_offset_);
  }
  return parse_lines(text, log_path_);
}

std::vector<json::Value> DiagnosticLogCapture::events(std::string_view event) const {
  std::vector<json::Value> matching;
  for (json::Value& line : lines()) {
    const json::Value* code = line.find("event");
    if (code != nullptr && code->is_string() && code->as_string() == event) matching.push_back(std::move(line));
  }
  return matching;
}

}  // namespace tamrel::testing
