// The writer side of the diagnostic log: the messages producers put into the bounded writer
// queue, and the file state that only the writer thread touches. Lines are appended through an
// 8 KiB buffer with no push per line; when the current file would grow past 2 MiB it becomes
// `tamrel.previous.jsonl` (replacing the older one) and a new `tamrel.jsonl` is started. An
// existing file is never rotated at start, and an empty file takes a line of any length.
//
// A DiagnosticLogWriter belongs to one thread (the writer thread, or a test).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/bounded_queue.h"
#include "logging/buffered_append_file.h"

namespace tamrel {

inline constexpr std::uint64_t kMaximumDiagnosticFileBytes = 2'097'152;
inline constexpr std::string_view kDiagnosticWriterClosed = "The diagnostic writer is closed.";

// A reply to a flush request; the requester waits on the receiving side.
struct DiagnosticFlushDone {};

// One serialised record, without its line feed. A line of up to kInlineBytes travels inside the
// message itself, so the writer thread never frees memory that a producer allocated: with the C
// allocator such a free takes a lock that the producer's own allocations contend for, which
// halves the writer's pace under load. Longer lines keep their heap string.
class DiagnosticWriterLine {
 public:
  static constexpr std::size_t kInlineBytes = 472;

  explicit DiagnosticWriterLine(std::string text);
  DiagnosticWriterLine(DiagnosticWriterLine&& other) noexcept;
  DiagnosticWriterLine& operator=(DiagnosticWriterLine&& other) noexcept;
  DiagnosticWriterLine(const DiagnosticWriterLine&) = delete;
  DiagnosticWriterLine& operator=(const DiagnosticWriterLine&) = delete;
  ~DiagnosticWriterLine() = default;

  [[nodiscard]] std::string_view text() const {
    return on_heap_ ? std::string_view(heap_) : std::string_view(inline_bytes_, inline_size_);
  }

 private:
  void take_from(DiagnosticWriterLine& other) noexcept;

  bool on_heap_ = false;
  std::uint32_t inline_size_ = 0;
  std::string heap_;
  char inline_bytes_[kInlineBytes];
};
struct DiagnosticWriterFlush {
  QueueSender<DiagnosticFlushDone> reply;
};
struct DiagnosticWriterShutdown {};

using DiagnosticWriterMessage =
    std::variant<DiagnosticWriterLine, DiagnosticWriterFlush, DiagnosticWriterShutdown>;

class DiagnosticLogWriter {
 public:
  // A writer appending to `current` (already open) whose size is `starting_size`.
  DiagnosticLogWriter(std::filesystem::path current, std::filesystem::path previous,
                      BufferedAppendFile file, std::uint64_t starting_size);

  // Appends `line` and a line feed, rotating first when the line would carry a non-empty file
  // past the limit. Answers the error text when the line is lost.
  std::expected<void, std::string> write_line(std::string_view line);

  // Pushes buffered bytes into the file (a failure is ignored, as the log has nowhere to say it).
  void flush();

  [[nodiscard]] std::uint64_t size() const { return size_; }

 private:
  std::expected<void, std::string> rotate();

  std::filesystem::path current_;
  std::filesystem::path previous_;
  std::optional<BufferedAppendFile> file_;
  std::uint64_t size_;
};

}  // namespace tamrel
