#include "database/fingerprint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/hash.h"

namespace tamrel::database {
namespace {

// Local records with the member orders of the tutor organisation requests; the real records
// belong to the tutor conversations.
struct MoveConversation {
  std::string operation_id;
  std::string conversation_id;
  std::int64_t expected_organization_revision = 0;
  std::optional<std::string> project_id;
  bool apply_project_default = false;
};

constexpr auto describe_json(json::For<MoveConversation>) {
  using R = MoveConversation;
  return json::record<R>(
      "MoveConversation", json::required("operationId", &R::operation_id),
      json::required("conversationId", &R::conversation_id),
      json::required("expectedOrganizationRevision", &R::expected_organization_revision),
      json::optional("projectId", &R::project_id),
      json::required("applyProjectDefault", &R::apply_project_default));
}

struct RenameConversation {
  std::string operation_id;
  std::string conversation_id;
  std::int64_t expected_organization_revision = 0;
  std::string title;
};

constexpr auto describe_json(json::For<RenameConversation>) {
  using R = RenameConversation;
  return json::record<R>(
      "RenameConversation", json::required("operationId", &R::operation_id),
      json::required("conversationId", &R::conversation_id),
      json::required("expectedOrganizationRevision", &R::expected_organization_revision),
      json::required("title", &R::title));
}

struct ArchiveConversation {
  std::string operation_id;
  std::string conversation_id;
  std::int64_t expected_organization_revision = 0;
  bool archived = false;
};

constexpr auto describe_json(json::For<ArchiveConversation>) {
  using R = ArchiveConversation;
  return json::record<R>(
      "ArchiveConversation", json::required("operationId", &R::operation_id),
      json::required("conversationId", &R::conversation_id),
      json::required("expectedOrganizationRevision", &R::expected_organization_revision),
      json::required("archived", &R::archived));
}

constexpr const char* kOperation = "0123456789abcdef0123456789abcdef";
constexpr const char* kConversation = "fedcba9876543210fedcba9876543210";

TEST(Fingerprint, OrganizationRequestsGiveTheKnownFingerprints) {
  const MoveConversation without_project{kOperation, kConversation, 3, std::nullopt, false};
  const MoveConversation empty_project{kOperation, kConversation, 3, std::string(), false};
  const std::string title = std::string("Say \"hi\"") + '\x01' + "/\xC3\xA9";
  const RenameConversation rename{kOperation, kConversation, 3, title};

  EXPECT_EQ(organization_request_hash("move_conversation", without_project).value(),
            "737a595a221e65adb97a5eb574db343add366cab889e4d4a84c1998c53ec5c7e");
  EXPECT_EQ(organization_request_hash("move_conversation", empty_project).value(),
            "3cefef3b3a588da6bb0269079986a8396dade458f70f827ef13ce08dfae35af5");
  EXPECT_NE(json::encode(rename).find(R"("title":"Say \"hi\"\u0001/é")"), std::string::npos)
      << json::encode(rename);
  EXPECT_EQ(organization_request_hash("rename_conversation", rename).value(),
            "7a3abdd6ce2b2e084f0b26923beccaa096e3ee56d378064ef64b1b4e8e3792d3");
}

TEST(Fingerprint, KindAndRecordBothSeparateFingerprints) {
  const ArchiveConversation archive{kOperation, kConversation, 3, true};
  const ArchiveConversation restore{kOperation, kConversation, 3, false};
  const auto archived = organization_request_hash("archive_conversation", archive).value();
  const auto restored = organization_request_hash("restore_conversation", restore).value();
  EXPECT_NE(archived, restored);
  // The kind alone, and the NUL byte between kind and text, both count.
  EXPECT_NE(organization_request_hash("restore_conversation", archive).value(), archived);
  EXPECT_NE(json_digest(archive).value(), archived);
  EXPECT_EQ(json_digest(archive).value(), sha256_hex(json::encode(archive)));
  for (const auto& fingerprint : {archived, restored}) {
    EXPECT_EQ(fingerprint.size(), 64U);
    EXPECT_EQ(fingerprint.find_first_not_of("0123456789abcdef"), std::string::npos);
  }
}

TEST(Fingerprint, EscapesFollowTheCanonicalForm) {
  struct Case {
    std::string text;
    const char* written;
  };
  const std::vector<Case> cases = {
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("\x00\x1f\x0b", 3), R"("\u0000\u001f\u000b")"},
      {"\"\\", R"("\"\\")"},
      {"a/b \xE2\x82\xAC \x7F", "\"a/b \xE2\x82\xAC \x7F\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(json::encode(c.text), c.written);
    EXPECT_EQ(json_digest(c.text).value(), sha256_hex(std::string_view(c.written)));
  }
}

TEST(Fingerprint, ATextThatIsNotUtf8CannotBeFingerprinted) {
  const RenameConversation rename{kOperation, kConversation, 1, "caf\xE9"};
  auto hash = organization_request_hash("rename_conversation", rename);
  ASSERT_FALSE(hash.has_value());
  EXPECT_EQ(hash.error().code, "serialization_error");
  EXPECT_EQ(hash.error().message, "The card content could not be read or saved.");
}

TEST(Fingerprint, PlaceholderSectionsDefaultTheirOverviewAndHashTitleWithContent) {
  struct Case {
    const char* description;
    const char* overview;
  };
  const std::vector<Case> cases = {
      {"", "Review Cell membranes in the selected source material."},
      {" \t\n\xE3\x80\x80", "Review Cell membranes in the selected source material."},
      {"  Lipid bilayers. ", "  Lipid bilayers. "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    auto section = build_placeholder_section("topic-1", "Cell membranes", c.description);
    ASSERT_TRUE(section.has_value());
    EXPECT_EQ(section->topic_key, "topic-1");
    EXPECT_EQ(section->title, "Cell membranes");
    EXPECT_EQ(section->content.overview, c.overview);
    const std::string expected_text =
        std::string(R"(["Cell membranes",{"overview":)") + json::encode(std::string(c.overview)) +
        R"(,"keyPoints":[],"explanations":[],"importantTerms":[],"processSteps":[],)"
        R"("comparisons":[],"commonMisconceptions":[],"callouts":[],"tables":[],)"
        R"("workedExamples":[],"retrievalChecks":[],"visualExplanations":[]}])";
    EXPECT_EQ(section->content_hash, sha256_hex(expected_text));
  }
  EXPECT_EQ(build_placeholder_section("k", "Cell membranes", "   ")->content_hash,
            "a4ea9e3b13eb39dcb7c490b08438d828060ddb450eb421baee95bf0c0f151cf1");
}

}  // namespace
}  // namespace tamrel::database
