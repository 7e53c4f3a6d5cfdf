// The request payload record: text and image measures, tagged blocks, identity-enum redaction,
// the contract fingerprint's independence from conversation text and session ids, and the hashes
// checked against an independent oracle (Python's hashlib and compact json.dumps) over committed
// bodies.
#include "ai/generation/payload/request_payload_record.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/json/json.h"

namespace tamrel::ai {
namespace {

json::Value parsed(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? *value : json::Value();
}

json::Value record_of(std::string_view body) { return build_request_payload_record(parsed(body)); }

std::string member(const json::Value& record, std::string_view name) { return json::write(*record.find(name)); }

const std::string kH64 = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

TEST(RequestPayloadRecord, RedactsIdentityEnumsToTheirShapes) {
  const std::string other(64, 'F');
  const json::Value schema = parsed(R"({"a":{"enum":[")" + kH64 + R"(",")" + other + R"(",")" + kH64 + R"("]}})");
  EXPECT_EQ(json::write(redact_native_identities(schema)),
            R"({"a":{"enum":[{"nativeIdentityBytes":64,"ordinal":0},{"nativeIdentityBytes":64,"ordinal":1},)"
            R"({"nativeIdentityBytes":64,"ordinal":0}]}})");
  for (const std::string& enum_text : {R"([")" + kH64 + R"(","word"])", std::string("[]"), std::string(R"("x")"),
                                      R"([")" + kH64.substr(0, 63) + R"("])", R"([")" + kH64.substr(0, 31) + R"(g"])"}) {
    const json::Value value = parsed(R"({"enum":)" + enum_text + "}");
    EXPECT_EQ(json::write(redact_native_identities(value)), json::write(value)) << enum_text;
  }
}

TEST(RequestPayloadRecord, FindsTheFirstTrimmedBlock) {
  struct Case {
    const char* text;
    std::optional<std::string_view> content;
  };
  const Case cases[] = {
      {"<t> abc \n</t>", "abc"},
      {"x<t>one</t><t>two</t>", "one"},
      {"</t> before <t>", std::nullopt},
      {"<t>unclosed", std::nullopt},
      {"<t>\u00a0a <t>b</t>", "a <t>b"},
      {"<t></t>", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(tagged_block_content(c.text, "t"), c.content) << c.text;
}

TEST(RequestPayloadRecord, MeasuresTextsBlocksImagesAndEmbeddingInput) {
  const json::Value chat = record_of(
      R"({"model":"m","messages":[{"role":"system","content":"ab"},{"role":"system","content":"c<tamrel-output-schema> {\"x\":1} </tamrel-output-schema>"},)"
      R"({"role":"assistant","content":"prior"},{"role":"user","content":[{"type":"text","text":"<evidence-catalog> abc )"
      R"(\n</evidence-catalog>"},{"type":"image_url","image_url":{"url":"data:1234"}}]},)"
      R"({"role":"user","content":"<tamrel-knowledge>{\"units\":[1],\"preparation\":{\"evidenceStructures\":{}}}</tamrel-knowledge>"}],)"
      R"("response_format":{"type":"json_object"}})");
  EXPECT_EQ(member(chat, "embeddedSchemaBytes"), "7");
  EXPECT_EQ(member(chat, "systemInstructionBytes"), "50");  // 57 system bytes less the 7-byte schema
  EXPECT_EQ(member(chat, "wireSchemaBytes"), "22");
  EXPECT_EQ(member(chat, "imageCount"), "1");
  EXPECT_EQ(member(chat, "imageUrlBytes"), "9");
  const std::uint64_t user = 5 + 43 + 90;
  EXPECT_EQ(member(chat, "userTextBytes"), std::to_string(user));
  EXPECT_EQ(member(chat, "userParts"),
            R"({"knowledgeUnits":3,"groundingEvidence":0,"structuralEvidence":2,"sourceEvidence":3,"sourceWindow":0,)"
            R"("collectionDigest":0,"learningPlan":0,"outline":0,"repairDraft":0,"repairTargets":0,"otherUserText":)" +
                std::to_string(user - 8) + "}");

  const json::Value embedding = record_of(R"({"model":"e","input":["ab","c",3]})");
  EXPECT_EQ(member(embedding, "userParts"),
            R"({"sourceEvidence":0,"sourceWindow":0,"collectionDigest":0,"learningPlan":0,"outline":0,"repairDraft":0,)"
            R"("repairTargets":0,"embeddingInput":3,"embeddingInputCount":3,"otherUserText":0})");
  EXPECT_EQ(member(embedding, "textTokenEstimate"), "0");
  EXPECT_EQ(member(record_of(R"({"messages":[{"role":"system","content":"abc"}]})"), "textTokenEstimate"), "2");

  const json::Value not_object = record_of("[1]");
  EXPECT_EQ(member(not_object, "userTextBytes"), "0");
  EXPECT_EQ(member(not_object, "serializedRequestBytes"), "3");
}

TEST(RequestPayloadRecord, KeepsItsMembersInOrderAndNoText) {
  const json::Value record = record_of(R"({"model":"secret-model","messages":[{"role":"user","content":"secret text"}]})");
  std::vector<std::string> names;
  for (const auto& [name, value] : record.as_object()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"schemaVersion", "requestContractFingerprint", "wireRequestHash",
                                             "serializedRequestBytes", "systemInstructionBytes", "embeddedSchemaBytes",
                                             "wireSchemaBytes", "userTextBytes", "userParts", "imageUrlBytes",
                                             "imageCount", "textTokenEstimate", "textTokenEstimateBasis"}));
  EXPECT_EQ(json::write(record).find("secret"), std::string::npos);
}

TEST(RequestPayloadRecord, FingerprintFollowsTheContractOnly) {
  const auto fingerprint = [](std::string_view body) { return member(record_of(body), "requestContractFingerprint"); };
  const auto wire = [](std::string_view body) { return member(record_of(body), "wireRequestHash"); };
  const std::string a = R"({"model":"m","session_id":"a","messages":[{"role":"user","content":"one"}]})";
  const std::string b = R"({"model":"m","session_id":"b","messages":[{"role":"user","content":"two"}]})";
  EXPECT_EQ(fingerprint(a), fingerprint(b));
  EXPECT_NE(wire(a), wire(b));
  EXPECT_NE(fingerprint(a), fingerprint(R"({"model":"n","messages":[]})"));
  const auto with_identity = [](const std::string& id) {
    return R"({"model":"m","messages":[{"role":"system","content":"<tamrel-output-schema>{\"enum\":[\")" + id +
           R"(\"]}</tamrel-output-schema>"}]})";
  };
  EXPECT_EQ(fingerprint(with_identity(kH64)), fingerprint(with_identity(std::string(64, 'b'))));
  EXPECT_NE(fingerprint(with_identity(kH64)), fingerprint(with_identity(kH64.substr(0, 32))));
}

TEST(RequestPayloadRecord, HashesMatchTheIndependentOracle) {
  const std::string bodies = TAMREL_PAYLOAD_BODIES;
  const std::string command = "/usr/bin/python3 " + std::string(TAMREL_PAYLOAD_ORACLE) + " " + bodies;
  FILE* oracle = popen(command.c_str(), "r");
  ASSERT_NE(oracle, nullptr);
  std::string expected;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, oracle) != nullptr) expected += buffer;
  ASSERT_EQ(pclose(oracle), 0) << expected;

  std::ifstream lines(bodies);
  std::string line;
  std::string ours;
  int count = 0;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    const json::Value record = record_of(line);
    ours += record.find("requestContractFingerprint")->as_string() + " " + record.find("wireRequestHash")->as_string() +
            " " + member(record, "serializedRequestBytes") + "\n";
    ++count;
  }
  EXPECT_EQ(count, 20);
  EXPECT_EQ(ours, expected);
}

}  // namespace
}  // namespace tamrel::ai
