// TextReader is the JSON text scanner under both the value parser and the record decoders
// that read straight from text. It keeps a byte index, a nesting budget (at most 127 arrays
// and objects open at once) and the first failure, which carries the line and column where
// the reader stopped. A reader belongs to one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "base/json/decode_error.h"
#include "base/json/value.h"

namespace tamrel::json {

// A number literal as read: exactly one of the three forms is meaningful.
struct Number {
  enum class Kind : std::uint8_t { Unsigned, Signed, Float };
  Kind kind = Kind::Unsigned;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0.0;
};

class TextReader {
 public:
  static constexpr int kDepthBudget = 128;

  explicit TextReader(std::string_view text) : text_(text) {}

  // Where the reader is, and a way back (used where a value is read more than once).
  struct Mark {
    std::size_t index;
    int depth;
  };
  [[nodiscard]] Mark mark() const { return {index_, depth_}; }
  void reset(Mark m) {
    index_ = m.index;
    depth_ = m.depth;
  }
  [[nodiscard]] std::size_t index() const { return index_; }
  [[nodiscard]] std::string_view text() const { return text_; }

  // The first failure. Functions return false once one is recorded.
  [[nodiscard]] bool failed() const { return failed_; }
  [[nodiscard]] const JsonDecodeError& error() const { return error_; }
  JsonDecodeError take_error() { return std::move(error_); }
  void clear_error() {
    failed_ = false;
    error_ = {};
  }
  // Records a failure at the reader's position (after the last consumed byte).
  bool fail(std::string reason) { return fail_at(std::move(reason), index_); }
  // Records a failure at the byte the reader is looking at.
  bool fail_peeked(std::string_view reason) {
    return fail_at(std::string(reason), index_ < text_.size() ? index_ + 1 : text_.size());
  }
  bool fail_at(std::string reason, std::size_t index);
  // Moves an existing failure to another position (used for values read from a buffer).
  void restamp(std::size_t index);

  // Skips white space and returns the next byte, or -1 at the end of the text.
  int peek_non_ws() {
    while (index_ < text_.size()) {
      const char c = text_[index_];
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return static_cast<unsigned char>(c);
      ++index_;
    }
    return -1;
  }
  void eat() { ++index_; }

  // Scalars. parse_ident expects the first letter consumed; parse_number starts at '-' or a
  // digit; parse_string and skip_string expect the opening quote consumed. parse_string
  // gives a view into the text when the string has no escapes, else into `scratch`.
  bool parse_ident(std::string_view rest);
  bool parse_number(Number& out);
  bool parse_string(std::string& scratch, std::string_view& out);

  // Whole values.
  bool parse_value(Value& out);
  bool skip_value();

  // Containers. enter() checks the nesting budget and consumes the bracket.
  bool enter();
  void leave() { ++depth_; }
  bool array_has_next(bool& first, bool& has);
  bool object_next_key(bool& first, bool& has, std::string& scratch, std::string_view& key);
  bool object_colon();
  // Closing checks after a container's elements were read.
  bool end_seq();
  bool end_map();
  // After the top-level value: only white space may follow.
  bool finish();

  // Fails with "invalid type: U, expected W", reading a scalar first to describe it.
  bool fail_invalid_type(std::string_view expected);
  // Caps how many values parse_value() may read in total (every scalar, array and object
  // counts, members included); reading fails once the text holds more. Unlimited by default.
  void set_value_budget(std::uint64_t values) { values_left_ = values; }

  // The word for null in those texts (the decoding family's choice; "null" by default).
  void set_null_word(NullWord word) { null_word_ = word; }

  // Skips white space and consumes `closing` when it is next. Used before reporting a
  // record-level failure so that its position matches the reader's other failures.
  void settle_before(char closing);

 private:
  bool skip_string();
  bool parse_escape(std::string& scratch);
  bool decode_hex_escape(std::uint16_t& out);

  std::string_view text_;
  std::size_t index_ = 0;
  int depth_ = kDepthBudget;
  bool failed_ = false;
  NullWord null_word_ = NullWord::null;
  std::uint64_t values_left_ = UINT64_MAX;
  JsonDecodeError error_;
};

// Parses one JSON text into a value (repeated keys: first position, last value).
std::expected<Value, JsonDecodeError> parse(std::string_view text);

// The same, refusing a text that holds more than `max_values` values, so that a short text of
// many small values cannot cost memory out of proportion to a caller's real inputs.
std::expected<Value, JsonDecodeError> parse(std::string_view text, std::uint64_t max_values);

}  // namespace tamrel::json
