#include "logging/diagnostic_log.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "base/named_thread.h"
#include "base/utf8.h"
#include "logging/diagnostic_errors.h"
#include "logging/diagnostic_record.h"
#include "logging/diagnostic_sanitizer.h"
#include "logging/standard_error.h"
#include "platform/wall_clock.h"

namespace tamrel {

namespace {

constexpr std::string_view kFallbackTarget = "tamrel.app";
constexpr std::string_view kUninitializedSession = "uninitialized";
constexpr std::uint64_t kMinimumTemporarySeconds = 60;
constexpr std::uint64_t kMaximumTemporarySeconds = 3'600;

// The log whose writer runs on the calling thread, if any.
thread_local const DiagnosticLog* writer_log_of_thread = nullptr;

std::atomic<DiagnosticLog*> process_log{nullptr};
std::mutex process_log_mutex;

std::int64_t timestamp_or_zero() { return platform::platform_now_unix_ms().value_or(0); }

std::chrono::steady_clock::time_point deadline_after(std::chrono::nanoseconds limit) {
  const auto now = std::chrono::steady_clock::now();
  if (limit > std::chrono::steady_clock::time_point::max() - now) {
    return std::chrono::steady_clock::time_point::max();
  }
  return now + limit;
}

const std::string& uninitialized_session() {
  static const std::string text(kUninitializedSession);
  return text;
}

}  // namespace

DiagnosticLog::DiagnosticLog() : DiagnosticLog(Options{}) {}

DiagnosticLog::DiagnosticLog(Options options)
    : options_(std::move(options)), session_id_(&uninitialized_session()) {}

DiagnosticLog::~DiagnosticLog() {
  expiry_.reset();  // joins the timer thread, which may still be logging through this object
  if (writer_thread_.joinable()) {
    // With its last sender gone the writer drains the queue and ends.
    sender_.store(nullptr, std::memory_order_release);
    sender_storage_.reset();
    writer_thread_.join();
  }
}

DiagnosticLog& DiagnosticLog::process() {
  if (DiagnosticLog* log = process_log.load(std::memory_order_acquire)) return *log;
  std::lock_guard lock(process_log_mutex);
  if (DiagnosticLog* log = process_log.load(std::memory_order_acquire)) return *log;
  auto* log = new DiagnosticLog();
  log->detach_threads_ = true;
  process_log.store(log, std::memory_order_release);
  return *log;
}

bool DiagnosticLog::create_process_log(Options options) {
  std::lock_guard lock(process_log_mutex);
  if (process_log.load(std::memory_order_acquire) != nullptr) return false;
  auto* log = new DiagnosticLog(std::move(options));
  log->detach_threads_ = true;
  process_log.store(log, std::memory_order_release);
  return true;
}

void DiagnosticLog::emit(DiagnosticLevel level, std::string_view target, std::string_view event,
                         std::string_view message, json::Value fields) {
  if (!filters_.may_admit(level)) return;
  DiagnosticTargetBuffer buffer;
  const std::string_view normalized =
      normalize_diagnostic_target_into(target, buffer).value_or(kFallbackTarget);
  // A refused event costs nothing more: no record, no echo.
  if (!filters_.allows(level, normalized)) return;
  std::string line = build_diagnostic_event_line(
      level, normalized, event, message, fields,
      {timestamp_or_zero(), *session_id_.load(std::memory_order_acquire), current_thread_name()});
  if (level <= DiagnosticLevel::warn) write_standard_error_line(line);
  (void)offer_line(level, std::move(line));
}

bool DiagnosticLog::offer_line(DiagnosticLevel level, std::string line) {
  QueueSender<DiagnosticWriterMessage>* sender = sender_.load(std::memory_order_acquire);
  if (sender == nullptr) return false;  // no writer: the line was only echoed
  switch (sender->try_send(DiagnosticWriterLine{std::move(line)})) {
    case TrySendResult::full:
      dropped_events_.fetch_add(1);
      return false;
    case TrySendResult::closed:
      if (level == DiagnosticLevel::error) {
        write_standard_error_line("tamrel diagnostic writer is unavailable");
      }
      return false;
    case TrySendResult::accepted:
      break;
  }
  const std::uint64_t dropped = dropped_events_.exchange(0);
  if (dropped > 0 &&
      sender->try_send(DiagnosticWriterLine{build_dropped_events_line(dropped, timestamp_or_zero())}) !=
          TrySendResult::accepted) {
    dropped_events_.fetch_add(dropped);
  }
  return true;
}

void DiagnosticLog::init(const std::filesystem::path& data_directory) {
  std::lock_guard lock(init_mutex_);

  DiagnosticFilter filter;
  if (const char* variable = std::getenv("TAMREL_LOG"); variable != nullptr && utf8::is_valid(variable)) {
    if (auto parsed = parse_diagnostic_filter(variable)) filter = std::move(*parsed);
  }
  filters_.install_if_absent(std::move(filter));

  if (!session_id_storage_) {
    const std::int64_t started_ms = std::max<std::int64_t>(timestamp_or_zero(), 0);
    session_id_storage_ = std::make_unique<const std::string>(fmt::format("{}-{}", started_ms, ::getpid()));
    session_id_.store(session_id_storage_.get(), std::memory_order_release);
  }

  const std::filesystem::path folder = data_directory / "diagnostics";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    write_standard_error_line("tamrel diagnostic directory could not be created: " + error.message());
    return;
  }

  const std::filesystem::path log_path = folder / "tamrel.jsonl";
  if (!log_path_storage_) {
    log_path_storage_ = std::make_unique<const std::string>(to_valid_diagnostic_text(log_path.native()));
    log_path_.store(log_path_storage_.get(), std::memory_order_release);
  }
  if (sender_storage_) return;

  std::error_code size_error;
  std::uint64_t starting_size = std::filesystem::file_size(log_path, size_error);
  if (size_error) starting_size = 0;
  auto file = BufferedAppendFile::open(log_path);
  if (!file) {
    write_standard_error_line("tamrel diagnostic log could not be opened");
    return;
  }

  auto [sender, receiver] = make_bounded_queue<DiagnosticWriterMessage>(kDiagnosticQueueCapacity);
  auto started = start_named_thread(
      "tamrel-diagnostics",
      [this, receiver = std::move(receiver),
       writer = DiagnosticLogWriter(log_path, folder / "tamrel.previous.jsonl", std::move(*file),
                                    starting_size)]() mutable { run_writer(receiver, writer); });
  if (!started) return;
  writer_thread_ = std::move(*started);
  if (detach_threads_) writer_thread_.detach();
  sender_storage_ = std::make_unique<QueueSender<DiagnosticWriterMessage>>(std::move(sender));
  sender_.store(sender_storage_.get(), std::memory_order_release);
}

void DiagnosticLog::run_writer(QueueReceiver<DiagnosticWriterMessage>& receiver,
                               DiagnosticLogWriter& writer) {
  writer_log_of_thread = this;
  for (;;) {
    std::optional<DiagnosticWriterMessage> message = receiver.try_receive();
    if (!message) {
      // The queue has drained: push what is buffered to the file before waiting, so that a line
      // recorded while the application is idle, or just before it is killed, is on disk.
      writer.flush();
      auto received = receiver.receive();
      if (!received) return;
      message = std::move(*received);
    }
    if (options_.before_writer_message) options_.before_writer_message();
    if (auto* line = std::get_if<DiagnosticWriterLine>(&*message)) {
      if (auto written = writer.write_line(line->text()); !written) {
        write_standard_error_line("tamrel diagnostic event could not be written: " + written.error());
      }
    } else if (auto* flush = std::get_if<DiagnosticWriterFlush>(&*message)) {
      writer.flush();
      (void)flush->reply.try_send(DiagnosticFlushDone{});  // the requester may have gone
    } else {
      writer.flush();
      return;
    }
  }
}

bool DiagnosticLog::flush(std::chrono::nanoseconds limit) {
  QueueSender<DiagnosticWriterMessage>* sender = sender_.load(std::memory_order_acquire);
  if (sender == nullptr) return true;
  if (writer_log_of_thread == this) return false;
  const auto deadline = deadline_after(limit);
  auto [reply, confirmation] = make_bounded_queue<DiagnosticFlushDone>(1);
  if (sender->send_until(DiagnosticWriterFlush{std::move(reply)}, deadline) != SendResult::accepted) {
    return false;
  }
  return confirmation.receive_until(deadline).has_value();
}

void DiagnosticLog::shutdown(std::chrono::nanoseconds limit) {
  flush(limit);
  QueueSender<DiagnosticWriterMessage>* sender = sender_.load(std::memory_order_acquire);
  if (sender == nullptr || writer_log_of_thread == this) return;
  (void)sender->send_until(DiagnosticWriterShutdown{}, deadline_after(limit));
}

DiagnosticConfiguration DiagnosticLog::configuration() const {
  DiagnosticConfiguration configuration;
  configuration.filter = filters_.current_text();
  if (const std::string* path = log_path_.load(std::memory_order_acquire)) configuration.log_path = *path;
  configuration.dropped_events = dropped_events_.load();
  return configuration;
}

std::uint64_t DiagnosticLog::dropped_events() const { return dropped_events_.load(); }

std::string DiagnosticLog::session_id() const { return *session_id_.load(std::memory_order_acquire); }

std::uint64_t DiagnosticLog::expiry_generation() const { return expiry_generation_.load(); }

bool DiagnosticLog::has_pending_filter_restore() const {
  std::lock_guard lock(expiry_mutex_);
  return expiry_ && expiry_->has_pending_restore();
}

DiagnosticFilterExpiry& DiagnosticLog::expiry() {
  std::lock_guard lock(expiry_mutex_);
  if (!expiry_) {
    ExpiryTimeSource* time = options_.expiry_time;
    if (time == nullptr) {
      steady_time_ = std::make_unique<SteadyExpiryTimeSource>();
      time = steady_time_.get();
    }
    expiry_ = std::make_unique<DiagnosticFilterExpiry>(
        *time, [this](const std::string& previous_text, std::uint64_t seconds, std::uint64_t generation) {
          restore_expired_filter(previous_text, seconds, generation);
        });
  }
  return *expiry_;
}

Result<DiagnosticConfiguration> DiagnosticLog::change_filter(
    std::string_view text, std::optional<std::uint64_t> expires_in_seconds) {
  const std::string previous_text = filters_.current_text();
  auto filter = parse_diagnostic_filter(text);
  if (!filter) return std::unexpected(diagnostic_error::invalid_filter(filter.error()));
  const std::string installed_text = filter->text;
  if (expires_in_seconds && (*expires_in_seconds < kMinimumTemporarySeconds ||
                             *expires_in_seconds > kMaximumTemporarySeconds)) {
    return std::unexpected(diagnostic_error::invalid_filter_expiry());
  }
  // The generation moves under the write lock together with the filter, so an expiry that
  // compares it under the same lock sees either both or neither. A temporary filter replacing a
  // temporary one goes back to what the first one would have gone back to.
  std::uint64_t generation = 0;
  std::string restore_text = previous_text;
  auto installed = filters_.replace_if(std::move(*filter), [&] {
    const std::uint64_t replaced = expiry_generation_.load();
    if (pending_restore_ && pending_restore_->generation == replaced) {
      restore_text = pending_restore_->text;
    }
    generation = expiry_generation_.fetch_add(1) + 1;
    if (expires_in_seconds) {
      pending_restore_ = PendingRestore{generation, restore_text};
    } else {
      pending_restore_.reset();
    }
    return true;
  });
  if (!installed) return std::unexpected(diagnostic_error::invalid_filter(installed.error()));

  if (expires_in_seconds) {
    const std::uint64_t seconds = *expires_in_seconds;
    if (!expiry().schedule(restore_text, seconds, generation)) {
      roll_back_filter(previous_text);
      return std::unexpected(diagnostic_error::filter_timer_failed());
    }
  }

  json::Object fields;
  fields.append_unchecked("filter", installed_text);
  fields.append_unchecked("temporary", expires_in_seconds.has_value());
  fields.append_unchecked("expiresInSeconds",
                          expires_in_seconds ? json::Value(*expires_in_seconds) : json::Value());
  emit(DiagnosticLevel::info, "diagnostics.config", "diagnostic_filter_changed",
       "The diagnostic filter was changed for this application process.", json::Value(std::move(fields)));
  return configuration();
}

void DiagnosticLog::roll_back_filter(const std::string& previous_text) {
  bool advanced = false;
  if (auto filter = parse_diagnostic_filter(previous_text)) {
    (void)filters_.replace_if(std::move(*filter), [&] {
      expiry_generation_.fetch_add(1);
      advanced = true;
      return true;
    });
  }
  if (!advanced) expiry_generation_.fetch_add(1);
}

void DiagnosticLog::restore_expired_filter(const std::string& previous_text, std::uint64_t seconds,
                                           std::uint64_t generation) {
  auto filter = parse_diagnostic_filter(previous_text);
  if (!filter) return;
  // Checked and restored in one step under the write lock: a change that arrives in between
  // is never overwritten.
  auto restored = filters_.replace_if(std::move(*filter), [&] {
    if (expiry_generation_.load() != generation) return false;
    pending_restore_.reset();
    return true;
  });
  if (!restored || !*restored) return;
  json::Object fields;
  fields.append_unchecked("durationSeconds", seconds);
  emit(DiagnosticLevel::info, "diagnostics.config", "diagnostic_filter_expired",
       "The temporary diagnostic filter expired and the previous filter was restored.",
       json::Value(std::move(fields)));
}

// ---------------------------------------------------------------------------------------------
// The process log

void emit_diagnostic_event(DiagnosticLevel level, std::string_view target, std::string_view event,
                           std::string_view message, json::Value fields) {
  try {
    DiagnosticLog::process().emit(level, target, event, message, std::move(fields));
  } catch (...) {
    // Logging never fails its caller, not even when memory runs out.
  }
}

void log_app_info(std::string_view event, std::string message) {
  emit_diagnostic_event(DiagnosticLevel::info, "app", event, message, json::Value());
}

void log_app_error(std::string_view event, std::string message) {
  emit_diagnostic_event(DiagnosticLevel::error, "app", event, message, json::Value());
}

bool diagnostic_filter_allows(DiagnosticLevel level, std::string_view target) {
  return DiagnosticLog::process().filters().allows(level, target);
}

std::expected<void, std::string> apply_diagnostic_filter(std::string_view text) {
  return DiagnosticLog::process().filters().apply(text);
}

std::string current_diagnostic_filter_text() { return DiagnosticLog::process().filters().current_text(); }

void init_diagnostics(const std::filesystem::path& data_directory) {
  DiagnosticLog::process().init(data_directory);
}

bool flush_diagnostic_log(std::chrono::nanoseconds limit) { return DiagnosticLog::process().flush(limit); }

void shutdown_diagnostics() { DiagnosticLog::process().shutdown(); }

DiagnosticConfiguration read_diagnostic_configuration() {
  return DiagnosticLog::process().configuration();
}

}  // namespace tamrel
