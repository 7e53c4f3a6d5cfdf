#include "logging/diagnostic_log_writer.h"

#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

namespace tamrel {

namespace {

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max()
                                                            : a + b;
}

}  // namespace

DiagnosticWriterLine::DiagnosticWriterLine(std::string text) {
  if (text.size() <= kInlineBytes) {
    inline_size_ = static_cast<std::uint32_t>(text.size());
    std::memcpy(inline_bytes_, text.data(), text.size());
  } else {
    on_heap_ = true;
    heap_ = std::move(text);
  }
}

DiagnosticWriterLine::DiagnosticWriterLine(DiagnosticWriterLine&& other) noexcept { take_from(other); }

DiagnosticWriterLine& DiagnosticWriterLine::operator=(DiagnosticWriterLine&& other) noexcept {
  if (this != &other) take_from(other);
  return *this;
}

// Copies only the bytes in use: most lines are far shorter than the inline room.
void DiagnosticWriterLine::take_from(DiagnosticWriterLine& other) noexcept {
  on_heap_ = other.on_heap_;
  inline_size_ = other.inline_size_;
  heap_ = std::move(other.heap_);
  std::memcpy(inline_bytes_, other.inline_bytes_, inline_size_);
}

DiagnosticLogWriter::DiagnosticLogWriter(std::filesystem::path current, std::filesystem::path previous,
                                         BufferedAppendFile file, std::uint64_t starting_size)
    : current_(std::move(current)),
      previous_(std::move(previous)),
      file_(std::move(file)),
      size_(starting_size) {}

std::expected<void, std::string> DiagnosticLogWriter::write_line(std::string_view line) {
  const std::uint64_t needed = static_cast<std::uint64_t>(line.size()) + 1;
  if (size_ != 0 && saturating_add(size_, needed) > kMaximumDiagnosticFileBytes) {
    if (auto rotated = rotate(); !rotated) return rotated;
  } else if (!file_) {
    return std::unexpected(std::string(kDiagnosticWriterClosed));
  }
  if (auto written = file_->write(line); !written) return written;
  if (auto written = file_->write("\n"); !written) return written;
  size_ = saturating_add(size_, needed);
  return {};
}

void DiagnosticLogWriter::flush() {
  if (file_) (void)file_->flush();
}

// After a failed step the writer has no file and the size stays as it was, so a line that fits
// fails as closed while the next line that crosses the limit tries the rotation again.
std::expected<void, std::string> DiagnosticLogWriter::rotate() {
  if (file_) {
    std::optional<BufferedAppendFile> old = std::exchange(file_, std::nullopt);
    if (auto pushed = old->flush(); !pushed) return pushed;
  }
  std::error_code ignored;
  std::filesystem::remove(previous_, ignored);
  std::error_code error;
  if (std::filesystem::exists(current_, error)) {
    std::filesystem::rename(current_, previous_, error);
    if (error) return std::unexpected(error.message());
  }
  auto reopened = BufferedAppendFile::open(current_);
  if (!reopened) return std::unexpected(std::move(reopened.error()));
  file_ = std::move(*reopened);
  size_ = 0;
  return {};
}

}  // namespace tamrel
