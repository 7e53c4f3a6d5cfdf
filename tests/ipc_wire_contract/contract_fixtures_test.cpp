// The fixture document against the contract table: member order, value forms per field kind,
// the number forms of the printed text, and the shared restore record.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/json/json.h"
#include "ipc_wire_contract/contract_fixtures.h"
#include "ipc_wire_contract/wire_contract.h"

namespace tamrel::wire_contract {
namespace {

std::vector<std::string> keys_of(const json::Value& value) {
  std::vector<std::string> keys;
  if (!value.is_object()) return keys;
  for (const auto& [key, member] : value.as_object()) keys.push_back(key);
  return keys;
}

// Whether `value` has the JSON form that a field of this type promises the front end.
bool matches_type(const json::Value& value, const WireFieldType& type) {
  using Kind = WireFieldType::Kind;
  const bool number = value.is_number();
  switch (type.kind()) {
    case Kind::String:
      return value.is_string();
    case Kind::Number:
      return number;
    case Kind::Boolean:
      return value.is_bool();
    case Kind::NumberOrNull:
      return number || value.is_null();
    case Kind::Custom:
      break;
  }
  std::string_view text = type.typescript();
  const bool nullable = text.ends_with(" | null");
  if (nullable) {
    if (value.is_null()) return true;
    text.remove_suffix(7);
  }
  if (text == "string") return value.is_string();
  if (text.ends_with("[]")) return value.is_array();
  if (text.starts_with('"')) return value.is_string();  // a union of string literals
  return value.is_object();                             // a nested interface or an open record
}

const json::Value& at(const json::Value& value, std::string_view key) {
  static const json::Value missing;
  const json::Value* found = value.is_object() ? value.as_object().find(key) : nullptr;
  return found != nullptr ? *found : missing;
}

const json::Value& element(const json::Value& value, std::size_t index) {
  static const json::Value missing;
  return value.is_array() && index < value.as_array().size() ? value.as_array()[index] : missing;
}

TEST(ContractFixtures, TopLevelMembersInOrder) {
  EXPECT_EQ(keys_of(fixture_document()),
            (std::vector<std::string>{"commandError", "deckSummary", "appSettings", "completedRestore",
                                      "librarySession", "subjectLibrary", "subjectFilingReview", "homeSummary",
                                      "encoding", "emptyEncoding"}));
}

TEST(ContractFixtures, EveryRecordFollowsItsInterface) {
  const json::Value document = fixture_document();
  const json::Value& library = at(document, "subjectLibrary");
  const json::Value& home = at(document, "homeSummary");
  const json::Value& first_subject = element(at(home, "subjects"), 0);
  // Every interface with each fixture value that shows it; both variants of nullable members
  // (a filed and an unfiled deck, a subject block with and without a cover) are covered.
  const std::vector<std::pair<std::string_view, std::vector<const json::Value*>>> shown = {
      {"NativeCommandError", {&at(document, "commandError")}},
      {"NativeDeckSummary", {&at(document, "deckSummary")}},
      {"NativeAppSettings", {&at(document, "appSettings")}},
      {"NativeCompletedLibraryRestore",
       {&at(document, "completedRestore"), &at(at(document, "librarySession"), "lastRestore")}},
      {"NativeLibrarySession", {&at(document, "librarySession")}},
      {"NativeSubject", {&element(at(library, "subjects"), 0)}},
      {"NativeSubjectDeckPlacement", {&element(at(library, "decks"), 0), &element(at(library, "decks"), 1)}},
      {"NativeSubjectDocumentPlacement", {&element(at(library, "documents"), 0)}},
      {"NativeDocumentStudyRange", {&element(at(library, "studyRanges"), 0)}},
      {"NativeSubjectLibrary", {&library}},
      {"NativeSubjectFilingReview", {&at(document, "subjectFilingReview")}},
      {"NativeSubjectCover", {&at(first_subject, "cover")}},
      {"NativeHomeSubjectSummary", {&first_subject, &at(home, "noSubject")}},
      {"NativeHomeToday", {&at(home, "today")}},
      {"NativeHomeSummary", {&home}},
  };
  ASSERT_EQ(shown.size(), wire_interfaces().size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const WireInterface& row = wire_interfaces()[i];
    ASSERT_EQ(row.name, shown[i].first);
    std::vector<std::string> names;
    for (const WireField& field : row.fields) names.emplace_back(field.name);
    for (const json::Value* value : shown[i].second) {
      ASSERT_TRUE(value->is_object()) << row.name;
      EXPECT_EQ(keys_of(*value), names) << row.name;
      for (const WireField& field : row.fields) {
        EXPECT_TRUE(matches_type(at(*value, field.name), field.type))
            << row.name << "." << field.name << " = " << json::write(at(*value, field.name));
      }
    }
  }
}

TEST(ContractFixtures, NullsAndNumberFormsInPrintedText) {
  const std::string text = fixtures_json();
  const std::string_view must_contain[] = {
      "\"archivedAt\": null,",       "\"desiredRetention\": 0.9,", "\"pageWidth\": 612.0,",
      "\"pageHeight\": 792.0,",      "\"left\": 72.0,",            "\"top\": 120.5,",
      "\"width\": 300.0,",           "\"height\": 200.0\n",        "\"signed\": -7,",
      "\"unsigned\": 42\n",          "\"optional\": null,",        "\"cover\": null,",
      "\"generation\": 7,",          "\"folderSubjectId\": null,",
      "\"bytes\": [\n      0,\n      127,\n      255\n    ],",
      "\"emptyEncoding\": {\n    \"kind\": \"empty\"\n  }\n}\n",
  };
  for (const std::string_view piece : must_contain) {
    EXPECT_NE(text.find(piece), std::string::npos) << piece;
  }
  EXPECT_TRUE(text.starts_with("{\n  \"commandError\": {\n"));
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(text.find('\t'), std::string::npos);
  EXPECT_EQ(text, fixtures_json()) << "two builds differ";
}

TEST(ContractFixtures, PrintedTextReadsBackAsTheDocument) {
  const std::string text = fixtures_json();
  auto parsed = json::parse(text);
  ASSERT_TRUE(parsed) << parsed.error().message();
  // Compare the compact forms, which keep member order and number kinds.
  EXPECT_EQ(json::write(*parsed), json::write(fixture_document()));
}

TEST(ContractFixtures, SessionCarriesTheCompletedRestore) {
  const json::Value document = fixture_document();
  EXPECT_EQ(json::write(at(at(document, "librarySession"), "lastRestore")),
            json::write(at(document, "completedRestore")));
  EXPECT_EQ(json::write(at(document, "encoding")),
            R"({"kind":"ready","bytes":[0,127,255],"optional":null,"signed":-7,"unsigned":42})");
}

}  // namespace
}  // namespace tamrel::wire_contract
