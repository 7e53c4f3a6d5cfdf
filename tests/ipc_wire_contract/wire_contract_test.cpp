// The contract table and its TypeScript text: row order, field kinds, the exact layout of the
// text, and that every interface a field names is itself in the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ipc_wire_contract/wire_contract.h"

namespace tamrel::wire_contract {
namespace {

using Kind = WireFieldType::Kind;

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
      lines.push_back(text);
      break;
    }
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return lines;
}

const WireInterface* find_interface(std::string_view name) {
  for (const WireInterface& row : wire_interfaces()) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

TEST(WireContractTable, RowsInFixedOrder) {
  const std::vector<std::pair<std::string_view, std::size_t>> expected = {
      {"NativeCommandError", 2},         {"NativeDeckSummary", 10},
      {"NativeAppSettings", 21},         {"NativeCompletedLibraryRestore", 9},
      {"NativeLibrarySession", 5},       {"NativeSubject", 6},
      {"NativeSubjectDeckPlacement", 3}, {"NativeSubjectDocumentPlacement", 2},
      {"NativeDocumentStudyRange", 7},   {"NativeSubjectLibrary", 8},
      {"NativeSubjectFilingReview", 5},  {"NativeSubjectCover", 8},
      {"NativeHomeSubjectSummary", 14},  {"NativeHomeToday", 11},
      {"NativeHomeSummary", 4},
  };
  const auto rows = wire_interfaces();
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].name, expected[i].first) << "row " << i;
    EXPECT_EQ(rows[i].fields.size(), expected[i].second) << rows[i].name;
    std::set<std::string_view> names;
    for (const WireField& field : rows[i].fields) {
      EXPECT_TRUE(names.insert(field.name).second) << rows[i].name << "." << field.name << " repeated";
    }
  }
}

TEST(WireContractTable, FieldKindsThatCarryMeaning) {
  // archivedAt is the one number that may be null; nullable text is a Custom "string | null".
  std::vector<std::string> number_or_null;
  for (const WireInterface& row : wire_interfaces()) {
    for (const WireField& field : row.fields) {
      if (field.type.kind() == Kind::NumberOrNull) number_or_null.push_back(std::string(row.name) + "." + std::string(field.name));
    }
  }
  EXPECT_EQ(number_or_null, std::vector<std::string>{"NativeDeckSummary.archivedAt"});

  struct Case {
    std::string_view interface_name;
    std::string_view field;
    Kind kind;
    std::string_view typescript;
  };
  const Case cases[] = {
      {"NativeDeckSummary", "archivedAt", Kind::NumberOrNull, "number | null"},
      {"NativeSubjectDeckPlacement", "subjectId", Kind::Custom, "string | null"},
      {"NativeSubjectFilingReview", "detail", Kind::Custom, "Record<string, unknown>"},
      {"NativeLibrarySession", "lastRestore", Kind::Custom, "NativeCompletedLibraryRestore | null"},
      {"NativeHomeSubjectSummary", "cover", Kind::Custom, "NativeSubjectCover | null"},
      {"NativeHomeSummary", "noSubject", Kind::Custom, "NativeHomeSubjectSummary"},
      {"NativeSubjectLibrary", "subjects", Kind::Custom, "NativeSubject[]"},
      {"NativeAppSettings", "theme", Kind::Custom, R"("light" | "dark" | "console" | "synthwave")"},
      {"NativeAppSettings", "desiredRetention", Kind::Number, "number"},
      {"NativeLibrarySession", "generation", Kind::Number, "number"},
      {"NativeHomeSubjectSummary", "hasOverviewGuide", Kind::Boolean, "boolean"},
      {"NativeCommandError", "code", Kind::String, "string"},
  };
  for (const Case& c : cases) {
    const WireInterface* row = find_interface(c.interface_name);
    ASSERT_NE(row, nullptr) << c.interface_name;
    const auto field = std::find_if(row->fields.begin(), row->fields.end(),
                                    [&](const WireField& f) { return f.name == c.field; });
    ASSERT_NE(field, row->fields.end()) << c.interface_name << "." << c.field;
    EXPECT_EQ(field->type.kind(), c.kind) << c.field;
    EXPECT_EQ(field->type.typescript(), c.typescript) << c.field;
  }
}

TEST(WireContractTable, EveryNamedInterfaceIsDeclared) {
  // A Custom type may name other interfaces ("NativeSubject[]", "NativeSubjectCover | null");
  // each name must be a row, or the generated TypeScript would not compile.
  for (const WireInterface& row : wire_interfaces()) {
    for (const WireField& field : row.fields) {
      std::string_view text = field.type.typescript();
      for (std::size_t at = text.find("Native"); at != std::string_view::npos; at = text.find("Native", at)) {
        std::size_t end = at;
        while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end]))) ++end;
        const std::string_view named = text.substr(at, end - at);
        EXPECT_NE(find_interface(named), nullptr) << row.name << "." << field.name << " names " << named;
        at = end;
      }
    }
  }
}

TEST(TypescriptDeclarations, LayoutLineByLine) {
  const std::string text = typescript_declarations();
  const std::vector<std::string_view> lines = split_lines(text);
  ASSERT_FALSE(lines.empty());
  ASSERT_TRUE(text.ends_with('\n'));

  // Rebuild the expected lines from the table: any drift in spacing, blank lines or order shows.
  std::vector<std::string> expected = {
      "/* Generated from " + std::string(kContractSourcePath) + ". Do not edit by hand. */", ""};
  for (const WireInterface& row : wire_interfaces()) {
    expected.push_back("export interface " + std::string(row.name) + " {");
    for (const WireField& field : row.fields) {
      expected.push_back("  " + std::string(field.name) + ": " + std::string(field.type.typescript()) + ";");
    }
    expected.push_back("}");
    expected.push_back("");
  }
  expected.push_back("export type NativeWireEncodingFixture =");
  expected.push_back(R"(  | { kind: "ready"; bytes: number[]; optional: string | null; signed: number; unsigned: number })");
  expected.push_back(R"(  | { kind: "empty" };)");
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;

  EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string_view("export interface NativeDeckSummary {")), 1);
  EXPECT_NE(text.find("  archivedAt: number | null;\n"), std::string::npos);
}

TEST(TypescriptDeclarations, PlainAsciiWithoutStrayWhiteSpace) {
  const std::string text = typescript_declarations();
  EXPECT_EQ(text, typescript_declarations()) << "two builds differ";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte < 0x7f)) << "byte " << int(byte);
  }
  for (const std::string_view line : split_lines(text)) {
    EXPECT_FALSE(line.ends_with(' ')) << "trailing space: " << line;
    EXPECT_FALSE(line.find("?:") != std::string_view::npos) << "optional mark: " << line;
  }
}

TEST(TypescriptDeclarations, HeaderNamesTheContractSourceFile) {
  // The header must keep naming a real file when the module's files move.
  EXPECT_FALSE(kContractSourcePath.contains('\\'));
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(TAMREL_SOURCE_DIR) / kContractSourcePath))
      << kContractSourcePath;
}

}  // namespace
}  // namespace tamrel::wire_contract
