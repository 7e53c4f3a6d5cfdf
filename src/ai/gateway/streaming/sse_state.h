// The stream reading state of a streamed provider reply, as far as the transport reads and
// writes it: the byte count and its bound, the buffer of bytes not yet ended by a line feed, the
// done mark and the tool calls the event parser accumulates. The streaming driver owns the state
// and completes it with the fields of the event parser.
// One task at a time per state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>

namespace tamrel {

struct StreamedToolCall {
  std::string name;
  std::string arguments;
  std::optional<std::string> id;
  friend bool operator==(const StreamedToolCall&, const StreamedToolCall&) = default;
};

// Bytes received after the last line feed: lines are cut in place from one growing buffer, the
// read offset marking how far they have been consumed.
struct SseLineBuffer {
  std::string bytes;
  std::size_t offset = 0;

  [[nodiscard]] std::size_t pending() const { return bytes.size() - offset; }
};

struct SseStreamState {
  SseLineBuffer line_buffer;
  std::map<std::uint32_t, StreamedToolCall> tool_calls;  // by tool-call index, ascending
  std::uint64_t received_bytes = 0;
  std::uint64_t max_stream_bytes = std::numeric_limits<std::uint64_t>::max();
  bool done = false;
};

}  // namespace tamrel
