#include "morvane/core/log/log.h"

#include <atomic>
#include <mutex>

namespace morvane::log {
namespace {

// 0 while no sink is installed, so that the disabled path is a single load and compare.
std::atomic<std::uint8_t> g_max_level{0};

std::mutex& sink_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<Sink>& sink_slot() {
  static std::shared_ptr<Sink> sink;
  return sink;
}

}  // namespace

std::string_view level_name(Level level) {
  switch (level) {
    case Level::Error:
      return "error";
    case Level::Warn:
      return "warn";
    case Level::Debug:
      return "debug";
    case Level::Trace:
      return "trace";
  }
  return "trace";
}

void install_sink(std::shared_ptr<Sink> sink, Level max_level) {
  std::lock_guard lock(sink_mutex());
  const bool present = sink != nullptr;
  sink_slot() = std::move(sink);
  g_max_level.store(present ? static_cast<std::uint8_t>(max_level) : 0, std::memory_order_release);
}

bool enabled(Level level) {
  return static_cast<std::uint8_t>(level) <= g_max_level.load(std::memory_order_relaxed);
}

void emit(Level level, std::string_view target, std::string_view message,
          std::initializer_list<Field> fields) {
  if (!enabled(level)) return;
  std::shared_ptr<Sink> sink;
  {
    std::lock_guard lock(sink_mutex());
    sink = sink_slot();
  }
  if (!sink) return;
  sink->write(Event{level, target, message, std::span<const Field>(fields.begin(), fields.size())});
}

}  // namespace morvane::log
