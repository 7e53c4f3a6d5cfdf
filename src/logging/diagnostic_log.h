// DiagnosticLog is the whole diagnostic log of one process: the filter store, the dropped-events
// counter, the run identifier, the writer queue and thread, the log path, and the expiry of
// temporary filters. The process has one, DiagnosticLog::process(), which the free functions of
// this header and of diagnostic_event.h use and which lives until the process ends. Tests build
// their own instances; an instance's destructor stops its threads.
//
// Start-up calls init_diagnostics(data_dir) once; the exit path calls shutdown_diagnostics().
// Every member function may be called from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "base/bounded_queue.h"
#include "base/command_error.h"
#include "logging/diagnostic_event.h"
#include "logging/diagnostic_filter.h"
#include "logging/diagnostic_filter_expiry.h"
#include "logging/diagnostic_log_writer.h"

namespace tamrel {

inline constexpr std::size_t kDiagnosticQueueCapacity = 2'048;

// How long each caller of flush() waits for the writer before it goes on without it. The
// request itself waits for room in a full queue within the same limit, so a stalled writer
// never holds a caller longer than its limit.
inline constexpr std::chrono::milliseconds kCommandFlushLimit{1'000};   // `flush_diagnostics`
inline constexpr std::chrono::milliseconds kExitFlushLimit{1'000};      // the run function's exit
inline constexpr std::chrono::milliseconds kPanicFlushLimit{250};       // the panic hook
inline constexpr std::chrono::milliseconds kStartupFlushLimit{500};     // start-up and its failure report

// What get_diagnostic_configuration reports.
struct DiagnosticConfiguration {
  std::string filter;
  std::optional<std::string> log_path;  // null until start-up determined it
  std::uint64_t dropped_events = 0;
  std::uint64_t queue_capacity = kDiagnosticQueueCapacity;
  std::uint64_t maximum_file_bytes = kMaximumDiagnosticFileBytes;
  friend bool operator==(const DiagnosticConfiguration&, const DiagnosticConfiguration&) = default;
};

class DiagnosticLog {
 public:
  struct Options {
    // The time line of temporary filters; null for the steady clock.
    ExpiryTimeSource* expiry_time = nullptr;
    // Runs on the writer thread before each message it takes; lets tests hold the writer.
    std::function<void()> before_writer_message;
  };

  DiagnosticLog();
  explicit DiagnosticLog(Options options);
  DiagnosticLog(const DiagnosticLog&) = delete;
  DiagnosticLog& operator=(const DiagnosticLog&) = delete;
  ~DiagnosticLog();

  // The process's log, created on first use and never destroyed.
  static DiagnosticLog& process();
  // Creates the process's log with `options`; false when it exists already. For tests that
  // need to reach the process log's writer thread.
  static bool create_process_log(Options options);

  void emit(DiagnosticLevel level, std::string_view target, std::string_view event,
            std::string_view message, json::Value fields);

  // Offers a finished line to the writer queue without waiting, counting it as dropped when the
  // queue is full (the last step of emit). True when the queue took it.
  bool offer_line(DiagnosticLevel level, std::string line);

  // Starts the log in `data_directory`/diagnostics. Later calls change nothing already set.
  void init(const std::filesystem::path& data_directory);

  // True once every line queued before the call is in the file, or at once when there is no
  // writer; false when `limit` passes first, when the writer has gone, or on the writer thread
  // itself (which would wait for its own queue).
  bool flush(std::chrono::nanoseconds limit);

  // The exit path: flush for up to `limit`, then ask the writer to end, waiting for room in the
  // queue at most `limit` as well.
  void shutdown(std::chrono::nanoseconds limit = kExitFlushLimit);

  DiagnosticFilterStore& filters() { return filters_; }
  [[nodiscard]] const DiagnosticFilterStore& filters() const { return filters_; }

  [[nodiscard]] DiagnosticConfiguration configuration() const;
  [[nodiscard]] std::uint64_t dropped_events() const;
  [[nodiscard]] std::string session_id() const;
  [[nodiscard]] std::uint64_t expiry_generation() const;
  // True while a temporary filter's restore is armed and has not run.
  [[nodiscard]] bool has_pending_filter_restore() const;

  // Installs `text`, for good or for `expires_in_seconds` (60 to 3600), and logs the change.
  Result<DiagnosticConfiguration> change_filter(std::string_view text,
                                                std::optional<std::uint64_t> expires_in_seconds);

 private:
  void run_writer(QueueReceiver<DiagnosticWriterMessage>& receiver, DiagnosticLogWriter& writer);
  void restore_expired_filter(const std::string& previous_text, std::uint64_t seconds,
                              std::uint64_t generation);
  void roll_back_filter(const std::string& previous_text);
  DiagnosticFilterExpiry& expiry();

  Options options_;
  // The process's log is never destroyed; its writer thread is detached instead of joined.
  bool detach_threads_ = false;
  DiagnosticFilterStore filters_;
  std::atomic<std::uint64_t> dropped_events_{0};
  std::atomic<std::uint64_t> expiry_generation_{0};
  // The filter a temporary one will go back to, and the generation it was installed under. Read
  // and written only under the filter store's write lock (inside replace_if), so that a second
  // temporary filter replacing a first one inherits the first one's target, not the first one.
  struct PendingRestore {
    std::uint64_t generation = 0;
    std::string text;
  };
  std::optional<PendingRestore> pending_restore_;

  std::mutex init_mutex_;  // serialises init(); readers use the atomics below
  std::unique_ptr<const std::string> session_id_storage_;
  std::atomic<const std::string*> session_id_;
  std::unique_ptr<const std::string> log_path_storage_;
  std::atomic<const std::string*> log_path_{nullptr};
  std::unique_ptr<QueueSender<DiagnosticWriterMessage>> sender_storage_;
  std::atomic<QueueSender<DiagnosticWriterMessage>*> sender_{nullptr};
  std::thread writer_thread_;

  mutable std::mutex expiry_mutex_;
  std::unique_ptr<SteadyExpiryTimeSource> steady_time_;
  std::unique_ptr<DiagnosticFilterExpiry> expiry_;
};

// The process log.
void init_diagnostics(const std::filesystem::path& data_directory);
bool flush_diagnostic_log(std::chrono::nanoseconds limit);
void shutdown_diagnostics();
DiagnosticConfiguration read_diagnostic_configuration();

}  // namespace tamrel
