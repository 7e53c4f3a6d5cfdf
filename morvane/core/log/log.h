// The extraction library's diagnostics: structured events with a level, a target naming the
// source module ("morvane::core::mime"), a fixed message and typed named fields. Values go into
// fields, never into the message. Events never change results.
//
// One process-wide sink, installed by the host, receives the events up to the level it asked
// for. With no sink an event costs one relaxed atomic load and is dropped, so call sites test
// enabled() before they compute field values that cost anything.
//
// Fields that can carry text taken from a document or from its name (paths, previews, keys found
// in documents) are marked document_derived so that a host can drop them before anything reaches
// its own log files.
//
// Any thread may emit. install_sink() may be called at any time; an event being delivered while
// the sink is replaced goes to the old sink, which stays alive until that delivery returns.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <variant>

namespace morvane::log {

// Ordered from most to least severe; a sink that accepts a level accepts every level before it.
enum class Level : std::uint8_t { Error = 1, Warn = 2, Debug = 3, Trace = 4 };

std::string_view level_name(Level level);  // "error", "warn", "debug", "trace"

struct None {
  friend bool operator==(None, None) = default;
};
using FieldValue =
    std::variant<None, bool, std::uint64_t, std::int64_t, double, std::string_view>;

struct Field {
  std::string_view name;
  FieldValue value;
  bool document_derived = false;
};

// A field whose value the library computed (sizes, counts, MIME types from its own tables).
// Text is taken by reference and viewed, never copied: the field must not outlive the argument,
// which holds for the usual `emit(..., {field("name", text)})` where both end with the statement.
// A temporary std::string is refused at compile time: its view would dangle as soon as the field
// is kept beyond the statement (`Field f = field("x", std::string(...))`).
template <class T>
Field field(std::string_view name, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return Field{name, FieldValue(value), false};
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    return Field{name, FieldValue(static_cast<std::int64_t>(value)), false};
  } else if constexpr (std::is_integral_v<T>) {
    return Field{name, FieldValue(static_cast<std::uint64_t>(value)), false};
  } else if constexpr (std::is_floating_point_v<T>) {
    return Field{name, FieldValue(static_cast<double>(value)), false};
  } else {
    return Field{name, FieldValue(std::string_view(value)), false};
  }
}
Field field(std::string_view name, std::string&& value) = delete;
inline Field absent_field(std::string_view name) { return Field{name, FieldValue(None{}), false}; }
// A field whose text comes from a document or its name.
inline Field document_field(std::string_view name, std::string_view text) {
  return Field{name, FieldValue(text), true};
}

// One event as the sink sees it. Every view is valid only during the sink's write().
struct Event {
  Level level;
  std::string_view target;
  std::string_view message;
  std::span<const Field> fields;
};

class Sink {
 public:
  virtual ~Sink() = default;
  // Called on the emitting thread; may be called from several threads at once.
  virtual void write(const Event& event) = 0;
};

// Installs the process-wide sink receiving events up to `max_level` (replacing any earlier
// one); nullptr removes it.
void install_sink(std::shared_ptr<Sink> sink, Level max_level);

// True when an installed sink accepts `level`.
bool enabled(Level level);

void emit(Level level, std::string_view target, std::string_view message,
          std::initializer_list<Field> fields = {});

}  // namespace morvane::log
