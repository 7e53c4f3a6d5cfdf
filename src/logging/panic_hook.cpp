#include "logging/panic_hook.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <optional>

#include <fmt/format.h>

#include "base/named_thread.h"
#include "logging/diagnostic_event.h"
#include "logging/diagnostic_log.h"
#include "logging/standard_error.h"

namespace tamrel {

namespace {

constexpr std::string_view kPanicSentence = "A panic reached the application's panic hook.";

std::atomic<bool> hook_installed{false};
std::atomic<std::terminate_handler> previous_terminate_handler{nullptr};
// A failure inside the hook itself must not enter it again.
thread_local bool inside_panic_hook = false;

struct PanicFacts {
  std::optional<std::source_location> raised_at;
  std::string what;
};

PanicFacts facts_of(const std::exception_ptr& exception) {
  if (!exception) return {std::nullopt, "no exception"};
  try {
    std::rethrow_exception(exception);
  } catch (const Panic& raised) {
    return {raised.raised_at(), raised.what()};
  } catch (const std::exception& other) {
    return {std::nullopt, other.what()};
  } catch (...) {
    return {std::nullopt, "unknown exception"};
  }
}

void record_panic(const std::string& location) {
  json::Object fields;
  fields.append_unchecked("location", location);
  emit_diagnostic_event(DiagnosticLevel::error, "app.panic", "panic_captured", kPanicSentence,
                        json::Value(std::move(fields)));
  (void)flush_diagnostic_log(kPanicFlushLimit);
}

[[noreturn]] void terminate_after_recording_panic() {
  if (!inside_panic_hook) {
    inside_panic_hook = true;
    try {
      const PanicFacts facts = facts_of(std::current_exception());
      record_panic(panic_location_text(facts.raised_at.value_or(std::source_location::current())));
    } catch (...) {
      // The previous handler runs whatever happened here.
    }
  }
  if (std::terminate_handler previous = previous_terminate_handler.load()) previous();
  std::abort();
}

}  // namespace

void panic(const std::string& message, std::source_location raised_at) {
  throw Panic(message, raised_at);
}

std::string panic_location_text(const std::source_location& location) {
  return fmt::format("{}:{}", location.file_name(), location.line());
}

void install_panic_hook() {
  // A second installation would chain the hook to itself.
  if (hook_installed.exchange(true)) return;
  previous_terminate_handler.store(std::get_terminate());
  std::set_terminate(terminate_after_recording_panic);
}

void log_panic(std::source_location boundary) {
  const PanicFacts facts = facts_of(std::current_exception());
  const std::string location = panic_location_text(facts.raised_at.value_or(boundary));
  record_panic(location);
  const std::string& thread = current_thread_name();
  write_standard_error_line(fmt::format("thread '{}' panicked at {}: {}",
                                        thread.empty() ? "unnamed" : thread, location, facts.what));
}

}  // namespace tamrel
