// Feeds arbitrary bytes to the JSON text reader and to the record codec on both of its roads
// (straight from text, and from a parsed value). Besides finding crashes and sanitizer
// reports it aborts when one of these properties breaks:
//   - a parsed value written compactly (and pretty) parses back to an equal value, and the
//     compact text of that value is byte for byte the text it was read from;
//   - a record decoded from text decodes the same from the parsed value (the text road is the
//     stricter one: it refuses repeated keys that the value road merges, so only this direction
//     holds);
//   - an encoded record decodes back to an equal record.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json/json.h"

namespace tamrel::json_fuzz {
namespace {

namespace json = tamrel::json;

struct Item {
  std::string label;
  std::optional<std::int32_t> weight;
  friend bool operator==(const Item&, const Item&) = default;
};
constexpr auto describe_json(json::For<Item>) {
  return json::record<Item>("Item", json::required("label", &Item::label),
                            json::optional("weight", &Item::weight));
}

enum class Mode { Plain, Strict, Lenient };
constexpr auto describe_json(json::For<Mode>) {
  return json::enumeration<Mode>("Mode", {{Mode::Plain, "plain"}, {Mode::Strict, "strict"}, {Mode::Lenient, "lenient"}});
}

struct TextBlock {
  std::string text;
  friend bool operator==(const TextBlock&, const TextBlock&) = default;
};
constexpr auto describe_json(json::For<TextBlock>) {
  return json::record<TextBlock>("TextBlock", json::required("text", &TextBlock::text));
}
struct CheckBlock {
  std::string prompt;
  std::uint8_t points = 0;
  friend bool operator==(const CheckBlock&, const CheckBlock&) = default;
};
constexpr auto describe_json(json::For<CheckBlock>) {
  return json::record<CheckBlock>("CheckBlock", json::required("prompt", &CheckBlock::prompt),
                                  json::defaulted("points", &CheckBlock::points));
}
struct Divider {
  friend bool operator==(const Divider&, const Divider&) = default;
};
using Block = std::variant<TextBlock, CheckBlock, Divider>;
constexpr auto describe_json(json::For<Block>) {
  return json::tagged<Block>("Block", "kind", json::variant<TextBlock>("text", "Text"),
                             json::variant<CheckBlock>("check", "Check"),
                             json::unit_variant<Divider>("divider", "Divider"));
}

struct Sample {
  std::string name;
  std::optional<double> score;
  std::uint64_t count = 0;
  std::int64_t shift = 0;
  bool flag = false;
  std::vector<Item> items;
  Mode mode = Mode::Plain;
  Block block;
  friend bool operator==(const Sample&, const Sample&) = default;
};
constexpr auto describe_json(json::For<Sample>) {
  return json::record<Sample>("Sample", json::required("name", &Sample::name),
                              json::optional("score", &Sample::score), json::defaulted("count", &Sample::count),
                              json::defaulted("shift", &Sample::shift), json::defaulted("flag", &Sample::flag),
                              json::defaulted("items", &Sample::items), json::defaulted("mode", &Sample::mode),
                              json::required("block", &Sample::block));
}

[[noreturn]] void broken(const char* property, std::string_view detail) {
  std::fprintf(stderr, "json_reader_fuzz: %s\n%.*s\n", property, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

void check_value_round_trip(const json::Value& value) {
  const std::string compact = json::write(value);
  auto again = json::parse(compact);
  if (!again) broken("written text does not parse", again.error().message() + "\n" + compact);
  if (!(*again == value)) broken("written text parses to another value", compact);
  const std::string rewritten = json::write(*again);
  if (rewritten != compact) broken("writing is not byte-stable", compact + "\n" + rewritten);

  const std::string pretty = json::write_pretty(value);
  auto from_pretty = json::parse(pretty);
  if (!from_pretty || !(*from_pretty == value)) broken("pretty text does not read back", pretty);
}

void check_record(std::string_view text, const std::optional<json::Value>& parsed) {
  auto from_text = json::decode_text<Sample>(text);
  std::optional<Sample> from_value;
  if (parsed) {
    auto decoded = json::decode<Sample>(*parsed);
    if (decoded) {
      from_value = std::move(*decoded);
    } else {
      (void)decoded.error().message();
    }
  }
  if (!from_text) {
    (void)from_text.error().message();
    return;
  }
  if (!parsed) broken("a record decodes from text that does not parse", text);
  if (!from_value) broken("a record decodes from text but not from its value", text);
  if (!(*from_value == *from_text)) broken("the two roads decode different records", text);

  const std::string encoded = json::encode(*from_text);
  auto back = json::decode_text<Sample>(encoded);
  if (!back) broken("an encoded record does not decode", back.error().message() + "\n" + encoded);
  if (!(*back == *from_text)) broken("an encoded record decodes to another record", encoded);
}

}  // namespace
}  // namespace tamrel::json_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tamrel::json_fuzz;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<tamrel::json::Value> parsed;
  if (auto value = tamrel::json::parse(text)) {
    parsed = std::move(*value);
    check_value_round_trip(*parsed);
  } else {
    (void)value.error().message();
  }
  check_record(text, parsed);
  return 0;
}
