#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/hash.h"
#include "base/json/json.h"
#include "knowledge/qualified_structure_rules.h"

namespace tamrel::knowledge {
namespace {

constexpr std::string_view kPressure = "The pressure must be >= 5 kPa.";
constexpr std::string_view kPressureProposal =
    R"({"kind":"quantity","subject":{"text":"The pressure","occurrence":0},"bounds":[{"label":{"text":">=","occurrence":0},"value":{"text":"5","occurrence":0}}],"unit":{"text":"kPa","occurrence":0}})";

json::Value parsed(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? *value : json::Value();
}

std::string with_label(std::string_view label) {
  std::string proposal(kPressureProposal);
  proposal.replace(proposal.find(R"("text":">=")"), 11, std::string(R"("text":")") + std::string(label) + "\"");
  return proposal;
}

// Replaces every «phrase» in `shape` with the span of the phrase's first occurrence in
// `statement`, so cases name phrases instead of counting bytes.
std::string spans_of(std::string_view statement, std::string_view shape) {
  std::string out;
  for (std::size_t i = 0; i < shape.size();) {
    const std::size_t open = shape.find("\u00ab", i);
    if (open == std::string_view::npos) {
      out.append(shape.substr(i));
      break;
    }
    const std::size_t close = shape.find("\u00bb", open);
    const std::string_view phrase = shape.substr(open + 2, close - open - 2);
    const std::size_t start = statement.find(phrase);
    EXPECT_NE(start, std::string_view::npos) << phrase;
    out.append(shape.substr(i, open - i));
    out.append(R"({"start":)" + std::to_string(start) + R"(,"end":)" + std::to_string(start + phrase.size()) + "}");
    i = close + 2;
  }
  return out;
}

Result<void> check_payload(std::string_view statement, KnowledgeKind kind, std::string_view payload_json) {
  auto payload = json::decode_text<ValidatedPayload>(payload_json);
  EXPECT_TRUE(payload.has_value()) << payload_json << ": " << (payload ? "" : payload.error().message());
  if (!payload) return {};
  return validate_qualified_structure(*payload, statement, kind);
}

std::string shape_payload(std::string_view statement, std::string_view shape, int version = 1) {
  return R"({"version":)" + std::to_string(version) + R"(,"shape":)" + spans_of(statement, shape) + "}";
}

std::string many(std::string_view element, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i > 0) out.push_back(',');
    out.append(element);
  }
  return out;
}

TEST(QualifiedStructure, AdmitsAResolvedProposalAsItsStoredPayload) {
  auto admitted = admit_qualified_structure(parsed(kPressureProposal), kPressure, KnowledgeKind::Fact);
  ASSERT_TRUE(admitted.has_value()) << admitted.error().message;
  EXPECT_EQ(
      json::encode(*admitted),
      R"({"version":1,"shape":{"kind":"quantity","subject":{"start":0,"end":12},"bounds":[{"label":{"start":21,"end":23},"value":{"start":24,"end":25}}],"unit":{"start":26,"end":29}}})");
}

TEST(QualifiedStructure, DefersAProposalThatCutsAnOperatorAndTiesItToItsStatement) {
  const std::string proposal = with_label(">");
  auto admitted = admit_qualified_structure(parsed(proposal), kPressure, KnowledgeKind::Fact);
  ASSERT_TRUE(admitted.has_value()) << admitted.error().message;
  EXPECT_EQ(
      json::encode(*admitted),
      R"({"deferredVersion":1,"kind":"fact","statementHash":"e83bb0ba9492e5a7a20a5bb111cc84b2929eded1fe033b68a5291c97dea3cf55","rule":"knowledge_annotation_operator_token_split","draftHash":"d04b3eaeed70d1272604f462eef0e6b6e98f15e1c7ed2fb8c4d93170898bdf16","draftBytes":190,"draft":)" +
          proposal + "}");

  // Stored and read back, the annotation still matches its statement; an edited statement does not.
  auto stored = json::decode_text<TypedPayload>(json::encode(*admitted));
  ASSERT_TRUE(stored.has_value());
  EXPECT_TRUE(validate_typed_payload(*stored, kPressure, KnowledgeKind::Fact).has_value());
  auto edited = validate_typed_payload(*stored, "The pressure must be >= 6 kPa.", KnowledgeKind::Fact);
  ASSERT_FALSE(edited.has_value());
  EXPECT_EQ(edited.error(),
            CommandError("deferred_record_invalid",
                         "The deferred annotation does not match its admitted core or retained draft."));
}

TEST(QualifiedStructure, RulesOfAStoredPayloadAnswerTheFirstFailingCheck) {
  constexpr std::string_view kMinus = "The charge is = \u22123 C.";
  constexpr std::string_view kSteps = "Mix the flour, then bake the dough, then cool it.";
  constexpr std::string_view kClasses = "By state: solids include iron, liquids include water.";
  const std::string quantity =
      R"({"kind":"quantity","subject":«The pressure»,"bounds":[{"label":«>=»,"value":«5»}],"unit":«kPa»})";
  const std::string steps = R"({"kind":"process","steps":[«Mix the flour»,«bake the dough»,«cool it»],"dependencies":)";
  const std::string classes =
      R"({"kind":"classification","criterion":«state»,"categories":[{"label":«solids»,"members":[«iron»]},{"label":«liquids»,"members":[«water»]}]})";
  const std::string item = R"({"label":«solids»,"value":«iron»})";
  struct Case {
    const char* label;
    std::string_view statement;
    KnowledgeKind kind;
    std::string payload;
    std::string_view code;  // empty: valid
  };
  const Case cases[] = {
      {"a quantity with every phrase in place", kPressure, KnowledgeKind::Fact, shape_payload(kPressure, quantity), ""},
      {"version 2", kPressure, KnowledgeKind::Fact, shape_payload(kPressure, quantity, 2), "version"},
      {"version is checked before the sizes", kPressure, KnowledgeKind::Fact,
       shape_payload(kPressure, R"({"kind":"quantity","subject":«The pressure»,"bounds":[]})", 2), "version"},
      {"a quantity without bounds", kPressure, KnowledgeKind::Fact,
       shape_payload(kPressure, R"({"kind":"quantity","subject":«The pressure»,"bounds":[]})"), "structural_bounds"},
      {"a quantity with three bounds", kPressure, KnowledgeKind::Fact,
       shape_payload(kPressure, R"({"kind":"quantity","subject":«The pressure»,"bounds":[)" +
                                    many(R"({"label":«>=»,"value":«5»})", 3) + "]}"),
       "structural_bounds"},
      {"value, operator, subject in that order", "5 kPa <= the pressure.", KnowledgeKind::Fact,
       shape_payload("5 kPa <= the pressure.",
                     R"({"kind":"quantity","subject":«the pressure»,"bounds":[{"label":«<=»,"value":«5»}]})"),
       ""},
      {"an operator outside subject and value", kPressure, KnowledgeKind::Fact,
       shape_payload(kPressure,
                     R"({"kind":"quantity","subject":«The pressure»,"bounds":[{"label":«kPa»,"value":«5»}]})"),
       "quantity_order"},
      {"an operator phrase that is half of >=", kPressure, KnowledgeKind::Fact,
       R"({"version":1,"shape":{"kind":"quantity","subject":{"start":0,"end":12},"bounds":[{"label":{"start":21,"end":22},"value":{"start":24,"end":25}}]}})",
       "operator_token_split"},
      {"a value phrase that is the last digit of 25", "The pressure must be >= 25 kPa.", KnowledgeKind::Fact,
       R"({"version":1,"shape":{"kind":"quantity","subject":{"start":0,"end":12},"bounds":[{"label":{"start":21,"end":23},"value":{"start":25,"end":26}}]}})",
       "numeric_token_split"},
      {"an operator phrase that is a word", kPressure, KnowledgeKind::Fact,
       shape_payload(kPressure,
                     R"({"kind":"quantity","subject":«The pressure»,"bounds":[{"label":«must»,"value":«5»}]})"),
       "quantity_operator"},
      {"a value written with the minus sign", kMinus, KnowledgeKind::Fact,
       shape_payload(kMinus, R"({"kind":"quantity","subject":«The charge»,"bounds":[{"label":«=»,"value":«−3»}]})"),
       ""},
      {"a value of ten to the power 400", "The count is < 1e400 here.", KnowledgeKind::Fact,
       shape_payload("The count is < 1e400 here.",
                     R"({"kind":"quantity","subject":«The count»,"bounds":[{"label":«<»,"value":«1e400»}]})"),
       "quantity_literal"},
      {"a value too small for a double is still finite", "The count is < 1e-400 here.", KnowledgeKind::Fact,
       shape_payload("The count is < 1e-400 here.",
                     R"({"kind":"quantity","subject":«The count»,"bounds":[{"label":«<»,"value":«1e-400»}]})"),
       ""},
      {"a value span starting inside the minus sign", kMinus, KnowledgeKind::Fact,
       R"({"version":1,"shape":{"kind":"quantity","subject":{"start":0,"end":10},"bounds":[{"label":{"start":14,"end":15},"value":{"start":17,"end":20}}]}})",
       "span_boundary"},
      {"a unit span beyond the statement", kPressure, KnowledgeKind::Fact,
       R"({"version":1,"shape":{"kind":"quantity","subject":{"start":0,"end":12},"bounds":[{"label":{"start":21,"end":23},"value":{"start":24,"end":25}}],"unit":{"start":26,"end":31}}})",
       "span_boundary"},
      {"a unit span of a blank", kPressure, KnowledgeKind::Fact,
       R"({"version":1,"shape":{"kind":"quantity","subject":{"start":0,"end":12},"bounds":[{"label":{"start":21,"end":23},"value":{"start":24,"end":25}}],"unit":{"start":25,"end":26}}})",
       "span_boundary"},
      {"a unit span whose start equals its end", kPressure, KnowledgeKind::Fact,
       R"({"version":1,"shape":{"kind":"quantity","subject":{"start":0,"end":12},"bounds":[{"label":{"start":21,"end":23},"value":{"start":24,"end":25}}],"unit":{"start":26,"end":26}}})",
       "span_empty"},
      {"a quantity on a definition unit", kPressure, KnowledgeKind::Definition, shape_payload(kPressure, quantity),
       "kind_mismatch"},
      {"a process with required steps", kSteps, KnowledgeKind::Process,
       shape_payload(kSteps, steps + R"([{"before":0,"after":1},{"before":1,"after":2}]})"), ""},
      {"a dependency of a step on itself", kSteps, KnowledgeKind::Process,
       shape_payload(kSteps, steps + R"([{"before":1,"after":1}]})"), "dependency_invalid"},
      {"a dependency beyond the steps", kSteps, KnowledgeKind::Process,
       shape_payload(kSteps, steps + R"([{"before":0,"after":3}]})"), "dependency_invalid"},
      {"the same dependency twice", kSteps, KnowledgeKind::Process,
       shape_payload(kSteps, steps + R"([{"before":0,"after":1},{"before":0,"after":1}]})"), "dependency_invalid"},
      {"two steps each before the other", kSteps, KnowledgeKind::Process,
       shape_payload(kSteps, steps + R"([{"before":0,"after":1},{"before":1,"after":0}]})"), "dependency_cycle"},
      {"a process with 33 steps", kSteps, KnowledgeKind::Process,
       shape_payload(kSteps, R"({"kind":"process","steps":[)" + many("«cool it»", 33) + R"(],"dependencies":[]})"),
       "structural_bounds"},
      {"a classification on a relationship unit", kClasses, KnowledgeKind::Relationship,
       shape_payload(kClasses, classes), ""},
      {"a category without members", kClasses, KnowledgeKind::Definition,
       shape_payload(
           kClasses,
           R"({"kind":"classification","criterion":«state»,"categories":[{"label":«solids»,"members":[]},{"label":«liquids»,"members":[«water»]}]})"),
       "structural_bounds"},
      {"a comparison with one item", kClasses, KnowledgeKind::Comparison,
       shape_payload(kClasses, R"({"kind":"comparison","criterion":«state»,"items":[)" + item + "]}"),
       "structural_bounds"},
      {"a comparison with seventeen items", kClasses, KnowledgeKind::Comparison,
       shape_payload(kClasses, R"({"kind":"comparison","criterion":«state»,"items":[)" + many(item, 17) + "]}"),
       "structural_bounds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto result = check_payload(c.statement, c.kind, c.payload);
    if (c.code.empty()) {
      EXPECT_TRUE(result.has_value()) << result.error().code;
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().code, std::string(kAnnotationCodePrefix) + std::string(c.code));
    }
  }
}

TEST(QualifiedStructure, QuantityLiteralsAreFiniteDecimalNumbers) {
  struct Case {
    std::string_view literal;
    bool finite;
  };
  const Case cases[] = {
      {"5", true},        {"5.", true},       {".5", true},     {"+5", true},     {"-0.0", true},
      {"00012", true},    {"2.5E+3", true},   {"1e-400", true}, {"1e400", false}, {"1.7976931348623157e308", true},
      {"1.8e308", false}, {"1e", false},      {"inf", false},   {"nan", false},   {"1.2.3", false},
      {"0x10", false},    {"\u00ff1", false}, {"1_000", false}, {"--5", false},   {"\u22125e2", true},
  };
  for (const Case& c : cases) {
    std::string literal(c.literal);
    SCOPED_TRACE(literal);
    const std::string statement = "The level is = " + literal + " now.";
    auto result = check_payload(
        statement, KnowledgeKind::Fact,
        shape_payload(statement, R"({"kind":"quantity","subject":«The level»,"bounds":[{"label":«=»,"value":«)" +
                                     literal + "»}]}"));
    if (c.finite) {
      EXPECT_TRUE(result.has_value()) << result.error().code;
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().code, "knowledge_annotation_quantity_literal");
    }
  }
}

TEST(QualifiedStructure, EveryRuleCarriesItsCodeAndText) {
  struct Case {
    AnnotationRule rule;
    std::string_view code;
    std::string_view text;
    bool deferrable;
  };
  const Case cases[] = {
      {AnnotationRule::Malformed, "knowledge_annotation_malformed", "Malformed qualified knowledge structure.", true},
      {AnnotationRule::StructuralBounds, "knowledge_annotation_structural_bounds",
       "Qualified knowledge exceeds its structural bounds.", true},
      {AnnotationRule::SelectionInvalid, "knowledge_annotation_selection_invalid",
       "Invalid qualified phrase selection.", true},
      {AnnotationRule::SelectionAbsent, "knowledge_annotation_selection_absent",
       "The selected qualified phrase is absent from the statement.", true},
      {AnnotationRule::OccurrenceOutOfRange, "knowledge_annotation_occurrence_out_of_range",
       "The selected phrase exists, but not at the requested occurrence.", true},
      {AnnotationRule::KindMismatch, "knowledge_annotation_kind_mismatch",
       "Qualified structure does not match the knowledge kind.", true},
      {AnnotationRule::OperatorTokenSplit, "knowledge_annotation_operator_token_split",
       "A qualified selection cuts a numeric or comparison token.", true},
      {AnnotationRule::NumericTokenSplit, "knowledge_annotation_numeric_token_split",
       "A qualified selection cuts a numeric or comparison token.", true},
      {AnnotationRule::QuantityOrder, "knowledge_annotation_quantity_order",
       "A quantity's operator must remain between its subject and value.", true},
      {AnnotationRule::QuantityOperator, "knowledge_annotation_quantity_operator",
       "A quantity requires an explicit comparison operator.", true},
      {AnnotationRule::QuantityLiteral, "knowledge_annotation_quantity_literal",
       "A quantity requires a finite numeric literal.", true},
      {AnnotationRule::DependencyInvalid, "knowledge_annotation_dependency_invalid",
       "Invalid or duplicate process dependency.", true},
      {AnnotationRule::DependencyCycle, "knowledge_annotation_dependency_cycle",
       "Process dependencies contain a cycle.", true},
      {AnnotationRule::Version, "knowledge_annotation_version", "Unsupported qualified knowledge version.", false},
      {AnnotationRule::SpanEmpty, "knowledge_annotation_span_empty", "A qualified statement span is empty.", false},
      {AnnotationRule::SpanBoundary, "knowledge_annotation_span_boundary",
       "A qualified statement span is not a UTF-8 boundary.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(annotation_failure(c.rule), CommandError(std::string(c.code), std::string(c.text)));
    EXPECT_EQ(is_deferrable_annotation_code(c.code), c.deferrable);
  }
}

TEST(QualifiedStructure, ResolvingLocatesEachSelectionOrNamesWhyNot) {
  struct Case {
    const char* label;
    std::string_view statement;
    std::string proposal;
    std::string_view code;     // empty: resolves
    std::string_view message;  // checked when not empty
  };
  const auto subject = [](std::string_view text, int occurrence) {
    constexpr std::string_view kOriginal = R"({"text":"The pressure","occurrence":0})";
    std::string proposal(kPressureProposal);
    return proposal.replace(
        proposal.find(kOriginal), kOriginal.size(),
        R"({"text":")" + std::string(text) + R"(","occurrence":)" + std::to_string(occurrence) + "}");
  };
  const Case cases[] = {
      {"the known proposal", kPressure, std::string(kPressureProposal), "", ""},
      {"a blank selection", kPressure, subject("  ", 0), "knowledge_annotation_selection_invalid", ""},
      {"a selection longer than the statement", "The pressure", subject("The pressure!", 0),
       "knowledge_annotation_selection_invalid", ""},
      {"an occurrence above 64", kPressure, subject("The pressure", 65), "knowledge_annotation_occurrence_out_of_range",
       "The qualified phrase occurrence exceeds its supported bound."},
      {"a phrase the statement lacks", kPressure, subject("The volume", 0), "knowledge_annotation_selection_absent",
       ""},
      {"a second occurrence that does not exist", kPressure, subject("The pressure", 1),
       "knowledge_annotation_occurrence_out_of_range",
       "The selected phrase exists, but not at the requested occurrence."},
      {"a proposal that is no shape", kPressure, R"({"kind":"quantity","subject":"The pressure"})",
       "knowledge_annotation_malformed", ""},
      {"a proposal without bounds", kPressure,
       R"({"kind":"quantity","subject":{"text":"The pressure","occurrence":0},"bounds":[]})",
       "knowledge_annotation_structural_bounds", ""},
      {"a blank statement", "   ", std::string(kPressureProposal), "invalid_semantic_content",
       "The knowledge statement is empty or exceeds its supported size."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto resolved = resolve_qualified_structure(parsed(c.proposal), c.statement, KnowledgeKind::Fact);
    if (c.code.empty()) {
      EXPECT_TRUE(resolved.has_value()) << resolved.error().code;
      continue;
    }
    ASSERT_FALSE(resolved.has_value());
    EXPECT_EQ(resolved.error().code, c.code);
    if (!c.message.empty()) {
      EXPECT_EQ(resolved.error().message, c.message);
    }
  }
}

TEST(QualifiedStructure, OccurrencesCountNonOverlappingMatchesFromTheStart) {
  // "aa" at occurrence 1 in "aaaa b" is the match at byte 2, not the overlapping one at byte 1.
  auto resolved = resolve_qualified_structure(
      parsed(
          R"({"kind":"process","steps":[{"text":"aa","occurrence":1},{"text":"b","occurrence":0}],"dependencies":[]})"),
      "aaaa b", KnowledgeKind::Process);
  ASSERT_TRUE(resolved.has_value()) << resolved.error().code;
  EXPECT_EQ(std::get<ProcessOf<StatementSpan>>(resolved->shape).steps[0], (StatementSpan{2, 4}));
}

TEST(QualifiedStructure, DeferredAnnotationConditions) {
  const std::string statement_hash = sha256_hex(kPressure);
  const std::string proposal = with_label(">");
  const std::string draft_hash = sha256_hex(proposal);
  std::string upper_hash = draft_hash;
  for (char& c : upper_hash) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto annotation = [&](std::string_view hash, std::string_view rule, std::uint64_t bytes,
                              std::optional<std::string> draft) {
    DeferredAnnotation a;
    a.kind = KnowledgeKind::Fact;
    a.statement_hash = statement_hash;
    a.rule = std::string(rule);
    a.draft_hash = std::string(hash);
    a.draft_bytes = bytes;
    if (draft) a.draft = parsed(*draft);
    return a;
  };
  constexpr std::string_view kSplit = "knowledge_annotation_operator_token_split";
  struct Case {
    const char* label;
    DeferredAnnotation annotation;
    KnowledgeKind kind;
    bool valid;
  };
  const Case cases[] = {
      {"a retained draft that still fails its rule", annotation(draft_hash, kSplit, 190, proposal), KnowledgeKind::Fact,
       true},
      {"a retained draft hashed in upper case", annotation(upper_hash, kSplit, 190, proposal), KnowledgeKind::Fact,
       false},
      {"a retained draft of another length", annotation(draft_hash, kSplit, 191, proposal), KnowledgeKind::Fact, false},
      {"a retained draft failing another rule",
       annotation(draft_hash, "knowledge_annotation_quantity_order", 190, proposal), KnowledgeKind::Fact, false},
      {"a draft that now resolves",
       annotation(sha256_hex(kPressureProposal), kSplit, 190, std::string(kPressureProposal)), KnowledgeKind::Fact,
       false},
      {"another kind", annotation(draft_hash, kSplit, 190, proposal), KnowledgeKind::Definition, false},
      {"a rule that is never deferred", annotation(draft_hash, "knowledge_annotation_version", 190, proposal),
       KnowledgeKind::Fact, false},
      {"no draft and 12,001 bytes", annotation(draft_hash, kSplit, 12'001, std::nullopt), KnowledgeKind::Fact, true},
      {"no draft and exactly 12,000 bytes", annotation(draft_hash, kSplit, 12'000, std::nullopt), KnowledgeKind::Fact,
       false},
      {"no draft and an upper-case hash", annotation(upper_hash, kSplit, 12'001, std::nullopt), KnowledgeKind::Fact,
       true},
      {"no draft and a hash of 63 digits", annotation(draft_hash.substr(1), kSplit, 12'001, std::nullopt),
       KnowledgeKind::Fact, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto result = validate_deferred_annotation(c.annotation, kPressure, c.kind);
    EXPECT_EQ(result.has_value(), c.valid);
    if (!result) {
      EXPECT_EQ(result.error().code, "deferred_record_invalid");
    }
  }
}

TEST(QualifiedStructure, AnOversizedDraftKeepsOnlyItsFingerprint) {
  // A long unit phrase that the statement does not hold makes the proposal fail a deferrable
  // rule with a compact text above 12,000 bytes.
  std::string proposal(kPressureProposal);
  proposal.replace(proposal.find(R"("text":"kPa")"), 12, R"("text":")" + std::string(12'000, 'x') + "\"");
  auto admitted = admit_qualified_structure(parsed(proposal), kPressure, KnowledgeKind::Fact);
  ASSERT_TRUE(admitted.has_value()) << admitted.error().code;
  const auto& deferred = std::get<DeferredAnnotation>(*admitted);
  EXPECT_EQ(deferred.rule, "knowledge_annotation_selection_invalid");
  EXPECT_FALSE(deferred.draft.has_value());
  EXPECT_EQ(deferred.draft_bytes, proposal.size());
  EXPECT_EQ(deferred.draft_hash, sha256_hex(proposal));
  EXPECT_NE(json::encode(*admitted).find(R"("draft":null)"), std::string::npos);
}

TEST(QualifiedStructure, StoredPayloadsDecodeOnlyInTheirExactForms) {
  const std::string quantity_first =
      R"({"version":1,"shape":{"kind":"quantity","subject":{"start":0,"end":12},"bounds":[{"label":{"start":21,"end":23},"value":{"start":24,"end":25}}],"unit":null}})";
  const std::string kind_last =
      R"({"shape":{"subject":{"start":0,"end":12},"bounds":[{"value":{"end":25,"start":24},"label":{"start":21,"end":23}}],"kind":"quantity"},"version":1})";
  auto first = json::decode_text<TypedPayload>(quantity_first);
  auto last = json::decode_text<TypedPayload>(kind_last);
  ASSERT_TRUE(first.has_value() && last.has_value());
  EXPECT_EQ(*first, *last);  // kind last equals kind first, and no unit equals a null unit

  struct Case {
    const char* label;
    std::string text;
    bool decodes;
  };
  constexpr std::string_view kUntagged = "data did not match any variant of untagged enum TypedPayload";
  const Case cases[] = {
      {"an empty object", "{}", false},
      {"a validated payload with an extra member",
       R"({"version":1,"shape":{"kind":"process","steps":[],"dependencies":[]},"extra":1})", false},
      {"version written as 1.0", R"({"version":1.0,"shape":{"kind":"process","steps":[],"dependencies":[]}})", false},
      {"a negative version", R"({"version":-1,"shape":{"kind":"process","steps":[],"dependencies":[]}})", false},
      {"version 2 decodes", R"({"version":2,"shape":{"kind":"process","steps":[],"dependencies":[]}})", true},
      {"an unknown shape kind", R"({"version":1,"shape":{"kind":"sequence","steps":[]}})", false},
      {"a shape with kind twice",
       R"({"version":1,"shape":{"kind":"process","kind":"process","steps":[],"dependencies":[]}})", false},
      {"an array in place of a payload", R"([1,{"kind":"process","steps":[],"dependencies":[]}])", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto decoded = json::decode_text<TypedPayload>(c.text);
    EXPECT_EQ(decoded.has_value(), c.decodes);
    if (!decoded) {
      EXPECT_EQ(decoded.error().reason, kUntagged);
    }
  }
}

}  // namespace
}  // namespace tamrel::knowledge
