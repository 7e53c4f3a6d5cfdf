#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/json/typescript_declarations.h"
#include "command_types.h"
#include "command_wiring.h"

namespace tamrel {
namespace {

// A small family of records covering every shape the generator writes.
enum class Colour : std::uint8_t { red, dark_blue };
constexpr auto describe_json(json::For<Colour>) {
  return json::enumeration<Colour>("Colour", {{Colour::red, "red"}, {Colour::dark_blue, "dark-blue"}});
}

struct Swatch {
  std::string name;
  std::optional<std::int64_t> weight;
  std::vector<Colour> colours;
  std::map<std::string, double> mix;
  std::optional<std::vector<std::string>> tags;
  std::uint64_t size = 0;
  bool shown = true;
};
constexpr auto describe_json(json::For<Swatch>) {
  return json::record<Swatch>("Swatch", json::required("name", &Swatch::name),
                              json::optional("weight", &Swatch::weight), json::required("colours", &Swatch::colours),
                              json::required("mix", &Swatch::mix), json::optional("tags", &Swatch::tags),
                              json::required<json::Usize>("size", &Swatch::size),
                              json::defaulted("shown", &Swatch::shown));
}

struct Circle {
  double radius = 0;
};
constexpr auto describe_json(json::For<Circle>) {
  return json::record<Circle>("Circle", json::required("radius", &Circle::radius));
}
struct Empty {};
using Shape = std::variant<Circle, Empty>;

// A record that refers to itself through a list.
struct Outline {
  std::string title;
  std::vector<Outline> children;
};
constexpr auto describe_json(json::For<Outline>) {
  return json::record<Outline>("Outline", json::required("title", &Outline::title),
                               json::defaulted("children", &Outline::children));
}

}  // namespace
}  // namespace tamrel

template <>
struct tamrel::json::Description<tamrel::Shape> {
  static constexpr auto value = json::tagged<tamrel::Shape>(
      "Shape", "kind", json::variant<tamrel::Circle>("circle"), json::unit_variant<tamrel::Empty>("empty"));
};

namespace tamrel {
namespace {

TEST(TypeScriptRecords, DeclaresEachShapeFromItsDescription) {
  json::TypeScriptDeclarations declarations;
  EXPECT_EQ(declarations.type_of<Swatch>(), "Swatch");
  EXPECT_EQ(declarations.type_of<std::optional<Shape>>(), "Shape | null");
  EXPECT_EQ(declarations.type_of<std::vector<std::optional<Colour>>>(), "(Colour | null)[]");
  EXPECT_EQ((declarations.type_of<std::tuple<bool, std::string>>()), "[boolean, string]");
  EXPECT_EQ(declarations.type_of<json::Value>(), "JsonValue");
  EXPECT_EQ(declarations.text(),
            "export interface Swatch {\n"
            "  name: string;\n"
            "  weight?: number | null;\n"
            "  colours: Colour[];\n"
            "  mix: Record<string, number>;\n"
            "  tags?: string[] | null;\n"
            "  size: number;\n"
            "  shown?: boolean;\n"
            "}\n\n"
            "export type Colour =\n"
            "  | \"red\"\n"
            "  | \"dark-blue\";\n\n"
            "export type Shape =\n"
            "  | ({ kind: \"circle\" } & Circle)\n"
            "  | { kind: \"empty\" };\n\n"
            "export interface Circle {\n"
            "  radius: number;\n"
            "}\n\n");
}

TEST(TypeScriptRecords, DeclaresEveryTypeOnceAndEndsOnSelfReference) {
  json::TypeScriptDeclarations declarations;
  EXPECT_EQ(declarations.type_of<Outline>(), "Outline");
  EXPECT_EQ(declarations.type_of<std::vector<Outline>>(), "Outline[]");
  EXPECT_EQ(declarations.size(), 1u);
  EXPECT_EQ(declarations.text(), "export interface Outline {\n  title: string;\n  children?: Outline[];\n}\n\n");
}

TEST(TypeScriptRecords, EveryDecodeCapableCommandIsInTheCommandsMap) {
  const CommandArmRegistry registry = wire_native_command_arms();
  const std::string text = typescript_command_types(registry);
  std::size_t capable = 0;
  for (const CommandRow& row : registry.table().rows()) {
    const bool listed = text.find("\n  \"" + std::string(row.name) + "\": { input: ") != std::string::npos;
    if (registry.status_of(row.name) == CommandStatus::unavailable) {
      EXPECT_FALSE(listed) << row.name;
      continue;
    }
    ++capable;
    EXPECT_TRUE(listed) << row.name;
  }
  EXPECT_GT(capable, 100u);
}

// Each input record the arms declare has an interface with its keys, in declaration order, and
// each command that takes it names it under `input`.
TEST(TypeScriptRecords, EveryCatalogedInputRecordIsDeclaredWithItsKeys) {
  const CommandArmRegistry registry = wire_native_command_arms();
  const std::string text = typescript_command_types(registry);
  std::size_t records = 0;
  for (const CommandRow& row : registry.table().rows()) {
    const InputRecordDeclaration* record = registry.input_records().of_command(row.name);
    if (record == nullptr) continue;
    ++records;
    const std::size_t at = text.find("export interface " + record->name + " {\n");
    ASSERT_NE(at, std::string::npos) << record->name;
    const std::size_t end = text.find("\n}\n", at);
    std::size_t cursor = at;
    for (const std::string& key : record->keys) {
      const std::size_t found = text.find("\n  " + key, cursor);
      EXPECT_TRUE(found != std::string::npos && found < end) << record->name << "." << key;
      cursor = found == std::string::npos ? cursor : found;
    }
    EXPECT_NE(text.find("\n  \"" + std::string(row.name) + "\": { input: { input: " + record->name),
              std::string::npos)
        << row.name;
  }
  EXPECT_GT(records, 50u);
}

TEST(TypeScriptRecords, KnownCommandsHaveTheirArgumentsAndResults) {
  const std::string text = typescript_command_types(wire_native_command_arms());
  for (const std::string line : {
           "  \"get_settings\": { input: Record<string, never>; result: AppSettingsDto };",
           "  \"save_settings\": { input: { input: AppSettingsDto }; result: AppSettingsDto };",
           "  \"cancel_learning_task\": { input: { operationId: string }; result: null };",
           "  \"get_ui_checkpoint\": { input: Record<string, never>; result: UiCheckpointDto | null };",
       }) {
    EXPECT_NE(text.find("\n" + line), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace tamrel
