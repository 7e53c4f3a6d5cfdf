// The document-generation contract probe's reply: cards tagged by `type`, the decoding message
// of each kind of fault, and the probe reader's one refusal for any answer that is not JSON or
// does not decode.
#include <gtest/gtest.h>

#include <string>

#include "ai/probes/document_schema_probe.h"
#include "base/json/json.h"
#include "tests/support/parsed_json.h"

namespace tamrel {
namespace {

const CommandError kRefusal{"ai_document_schema_probe_invalid",
                            "The model returned invalid JSON for tamrel's document-generation contract probe."};

TEST(SchemaProbeReply, BothCardKindsDecodeInEitherForm) {
  auto payload = read_document_schema_probe_reply(
      R"({"cards":[{"type":"basic","front":"Probe question","back":"Probe answer","tags":["probe"]},)"
      R"({"tags":["probe"],"mode":"one_at_a_time","blanks":["stable"],"text":"The probe value is stable.","type":"cloze"},)"
      R"(["basic","f","b",[]]]})");
  ASSERT_TRUE(payload);
  ASSERT_EQ(payload->cards.size(), 3u);
  EXPECT_EQ(std::get<ProbeBasicCard>(payload->cards[0]), (ProbeBasicCard{"Probe question", "Probe answer", {"probe"}}));
  EXPECT_EQ(std::get<ProbeClozeCard>(payload->cards[1]),
            (ProbeClozeCard{"The probe value is stable.", {"stable"}, "one_at_a_time", {"probe"}}));
  EXPECT_EQ(std::get<ProbeBasicCard>(payload->cards[2]), (ProbeBasicCard{"f", "b", {}}));
  EXPECT_EQ(read_document_schema_probe_reply(R"({"cards":[]})"), DocumentSchemaProbePayload{});
}

TEST(SchemaProbeReply, FaultsGiveTheirDecodingMessageAndTheProbeRefusal) {
  struct Case {
    std::string reply;
    std::string message;
  };
  const Case cases[] = {
      {R"({"cards":[{"type":"basic","front":"f","back":"b","tags":[],"extra":1}]})",
       "unknown field `extra`, expected one of `front`, `back`, `tags`"},
      {R"({"cards":[{"type":"basic","front":"f","back":"b","tags":[],"text":"t"}]})",
       "unknown field `text`, expected one of `front`, `back`, `tags`"},
      {R"({"cards":[{"type":"cloze","text":"t","blanks":[],"tags":[]}]})", "missing field `mode`"},
      {R"({"cards":[{"front":"f","back":"b","tags":[]}]})", "missing field `type`"},
      {R"({"cards":[{"type":"Basic","front":"f","back":"b","tags":[]}]})",
       "unknown variant `Basic`, expected `basic` or `cloze`"},
      {R"({"cards":[{"type":1}]})", "invalid type: integer `1`, expected variant identifier"},
      {R"({"cards":[["basic","f","b"]]})",
       "invalid length 2, expected struct variant DocumentSchemaProbeCard::Basic with 3 elements"},
      {R"({"cards":["basic"]})", "invalid type: string \"basic\", expected internally tagged enum DocumentSchemaProbeCard"},
      {R"({})", "missing field `cards`"},
      {R"({"cards":[],"extra":true})", "unknown field `extra`, expected `cards`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    EXPECT_EQ(testing::command_input_decoding_message<DocumentSchemaProbePayload>(c.reply), c.message);
    EXPECT_EQ(read_document_schema_probe_reply(c.reply), std::unexpected(kRefusal));
  }
  const std::string deep = "{\"cards\":" + std::string(127, '[') + std::string(127, ']') + "}";
  for (const std::string& answer : {std::string("not json"), std::string(""), std::string("{\"cards\":[]} x"), deep}) {
    EXPECT_EQ(read_document_schema_probe_reply(answer), std::unexpected(kRefusal)) << answer.substr(0, 20);
  }
}

}  // namespace
}  // namespace tamrel
