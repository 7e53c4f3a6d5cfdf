// The IPC wire contract: the fixed, ordered table of the JSON records that the back end writes
// for the web front end, each under its `Native…` interface name, and its TypeScript form.
// The build-time tool bridgeprint prints it; the front end takes the text in as it stands.
// Everything here is constant data and pure functions; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tamrel::wire_contract {

// The TypeScript type of one field. Custom types carry their own text, printed verbatim
// (a nullable string, an array, a nested interface, a union of string literals, an open record).
class WireFieldType {
 public:
  enum class Kind : std::uint8_t { String, Number, Boolean, NumberOrNull, Custom };

  static constexpr WireFieldType string() { return WireFieldType(Kind::String, "string"); }
  static constexpr WireFieldType number() { return WireFieldType(Kind::Number, "number"); }
  static constexpr WireFieldType boolean() { return WireFieldType(Kind::Boolean, "boolean"); }
  static constexpr WireFieldType number_or_null() { return WireFieldType(Kind::NumberOrNull, "number | null"); }
  static constexpr WireFieldType custom(std::string_view typescript) {
    return WireFieldType(Kind::Custom, typescript);
  }

  [[nodiscard]] constexpr Kind kind() const { return kind_; }
  // The text printed after the field name.
  [[nodiscard]] constexpr std::string_view typescript() const { return typescript_; }

 private:
  constexpr WireFieldType(Kind kind, std::string_view typescript) : kind_(kind), typescript_(typescript) {}

  Kind kind_;
  std::string_view typescript_;
};

struct WireField {
  std::string_view name;
  WireFieldType type;
};

// One interface: its name and its fields in the order the record's encoder writes them.
struct WireInterface {
  std::string_view name;
  std::span<const WireField> fields;
};

// The repository path of the source file that holds the contract table, named in the header
// comment of the TypeScript text.
inline constexpr std::string_view kContractSourcePath = "src/ipc_wire_contract/wire_contract.cpp";

// The fifteen interfaces, in their fixed order (never sorted).
std::span<const WireInterface> wire_interfaces();

// The whole TypeScript text: the header comment, every interface in table order, then the
// fixed `NativeWireEncodingFixture` alias. Line feeds only; ends with a line feed.
std::string typescript_declarations();

}  // namespace tamrel::wire_contract
