// MessagePackWriter appends MessagePack values to a growable byte buffer. Every primitive picks
// the smallest form that holds its value, so equal values always give equal bytes (the cache
// keys hash these bytes). The named-form flag tells record encoders whether a record is a map
// keyed by field name (set) or an array of its field values (clear).
//
// The buffer doubles its capacity when it runs out of room. A failed allocation does not throw:
// the writer remembers an out-of-memory error, drops every later write, and `error()` reports it.
// One writer belongs to one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

class MessagePackWriter {
 public:
  explicit MessagePackWriter(bool named = false, std::size_t initial_capacity = 256);

  [[nodiscard]] bool named() const { return named_; }

  // Success, or the out-of-memory I/O error of the first write that could not grow the buffer.
  [[nodiscard]] bool ok() const { return !error_.has_value(); }
  [[nodiscard]] const std::optional<std::string>& error() const { return error_; }

  bool write_nil();
  bool write_bool(bool value);
  bool write_uint(std::uint64_t value);
  // Negative values in the smallest signed form; others as write_uint.
  bool write_int(std::int64_t value);
  bool write_f32(float value);
  bool write_f64(double value);
  bool write_str(std::string_view text);
  bool write_array_header(std::uint64_t count);
  bool write_map_header(std::uint64_t count);

  [[nodiscard]] std::span<const std::uint8_t> bytes() const { return {data_.data(), size_}; }
  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] std::size_t capacity() const { return data_.size(); }
  // Moves the written bytes out, leaving the writer empty.
  std::vector<std::uint8_t> take();

 private:
  bool reserve_more(std::size_t extra);
  bool put_byte(std::uint8_t byte);
  bool put_be(std::uint8_t marker, std::uint64_t value, int width);
  bool put_header(std::uint64_t count, std::uint8_t fix_base, std::size_t fix_limit,
                  std::uint8_t marker16, std::uint8_t marker32);

  std::vector<std::uint8_t> data_;
  std::size_t size_ = 0;
  bool named_;
  std::optional<std::string> error_;
};

}  // namespace morvane
