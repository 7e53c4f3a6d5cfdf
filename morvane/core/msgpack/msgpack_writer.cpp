#include "morvane/core/msgpack/msgpack_writer.h"

#include <bit>
#include <cstring>
#include <new>

namespace morvane {

MessagePackWriter::MessagePackWriter(bool named, std::size_t initial_capacity) : named_(named) {
  try {
    data_.resize(initial_capacity == 0 ? 16 : initial_capacity);
  } catch (const std::bad_alloc&) {
    error_ = "I/O error: out of memory while growing the MessagePack buffer";
  }
}

bool MessagePackWriter::reserve_more(std::size_t extra) {
  if (error_) return false;
  if (data_.size() - size_ >= extra) return true;
  std::size_t capacity = data_.empty() ? 16 : data_.size();
  while (capacity - size_ < extra) {
    if (capacity > data_.max_size() / 2) {
      error_ = "I/O error: out of memory while growing the MessagePack buffer";
      return false;
    }
    capacity *= 2;
  }
  try {
    data_.resize(capacity);
  } catch (const std::bad_alloc&) {
    error_ = "I/O error: out of memory while growing the MessagePack buffer";
    return false;
  }
  return true;
}

bool MessagePackWriter::put_byte(std::uint8_t byte) {
  if (!reserve_more(1)) return false;
  data_[size_++] = byte;
  return true;
}

bool MessagePackWriter::put_be(std::uint8_t marker, std::uint64_t value, int width) {
  if (!reserve_more(1 + static_cast<std::size_t>(width))) return false;
  data_[size_++] = marker;
  for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) {
    data_[size_++] = static_cast<std::uint8_t>(value >> shift);
  }
  return true;
}

bool MessagePackWriter::put_header(std::uint64_t count, std::uint8_t fix_base,
                                   std::size_t fix_limit, std::uint8_t marker16,
                                   std::uint8_t marker32) {
  if (count < fix_limit) return put_byte(static_cast<std::uint8_t>(fix_base | count));
  if (count < 65'536) return put_be(marker16, count, 2);
  return put_be(marker32, count, 4);
}

bool MessagePackWriter::write_nil() { return put_byte(0xC0); }

bool MessagePackWriter::write_bool(bool value) { return put_byte(value ? 0xC3 : 0xC2); }

bool MessagePackWriter::write_uint(std::uint64_t value) {
  if (value < 128) return put_byte(static_cast<std::uint8_t>(value));
  if (value < 256) return put_be(0xCC, value, 1);
  if (value < 65'536) return put_be(0xCD, value, 2);
  if (value <= 0xFFFF'FFFFULL) return put_be(0xCE, value, 4);
  return put_be(0xCF, value, 8);
}

bool MessagePackWriter::write_int(std::int64_t value) {
  if (value >= 0) return write_uint(static_cast<std::uint64_t>(value));
  const auto bits = static_cast<std::uint64_t>(value);
  if (value >= -32) return put_byte(static_cast<std::uint8_t>(bits));
  if (value >= -128) return put_be(0xD0, bits, 1);
  if (value >= -32'768) return put_be(0xD1, bits, 2);
  if (value >= -2'147'483'648LL) return put_be(0xD2, bits, 4);
  return put_be(0xD3, bits, 8);
}

bool MessagePackWriter::write_f32(float value) {
  return put_be(0xCA, std::bit_cast<std::uint32_t>(value), 4);
}

bool MessagePackWriter::write_f64(double value) {
  return put_be(0xCB, std::bit_cast<std::uint64_t>(value), 8);
}

bool MessagePackWriter::write_str(std::string_view text) {
  const std::uint64_t n = text.size();
  bool header_ok = false;
  if (n < 32) {
    header_ok = put_byte(static_cast<std::uint8_t>(0xA0 | n));
  } else if (n < 256) {
    header_ok = put_be(0xD9, n, 1);
  } else if (n < 65'536) {
    header_ok = put_be(0xDA, n, 2);
  } else {
    header_ok = put_be(0xDB, n, 4);
  }
  if (!header_ok || !reserve_more(text.size())) return false;
  if (!text.empty()) std::memcpy(data_.data() + size_, text.data(), text.size());
  size_ += text.size();
  return true;
}

bool MessagePackWriter::write_array_header(std::uint64_t count) {
  return put_header(count, 0x90, 16, 0xDC, 0xDD);
}

bool MessagePackWriter::write_map_header(std::uint64_t count) {
  return put_header(count, 0x80, 16, 0xDE, 0xDF);
}

std::vector<std::uint8_t> MessagePackWriter::take() {
  data_.resize(size_);
  std::vector<std::uint8_t> out = std::move(data_);
  data_.clear();
  size_ = 0;
  return out;
}

}  // namespace morvane
