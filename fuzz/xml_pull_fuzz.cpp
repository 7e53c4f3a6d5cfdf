// libFuzzer target over the XML pull reader: every input is read to the end, skipping errors.
// The reader must always move on (the loop ends within a bound set by the input's size), and
// every event's byte range must lie inside the input, after the previous one.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "morvane/core/xml/xml_pull_reader.h"

namespace {
void require(bool condition) {
  if (!condition) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  morvane::xml::XmlPullReader reader(source);
  std::size_t previous_end = 0;
  for (std::size_t steps = 0;; ++steps) {
    require(steps <= 2 * size + 8);
    const auto event = reader.next();
    if (!event) {
      require(event.error().offset <= size);
      continue;
    }
    require(event->begin <= event->end && event->end <= size);
    require(event->begin >= previous_end || event->kind == morvane::xml::XmlEventKind::EndOfInput);
    previous_end = event->end;
    if (event->kind == morvane::xml::XmlEventKind::EndOfInput) break;
  }
  return 0;
}
