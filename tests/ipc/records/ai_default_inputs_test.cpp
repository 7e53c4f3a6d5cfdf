// The embedding options and AI task default input records: the optional unsigned dimensions,
// the two enumerations, and the task default whose profile must stand in the array form while
// its model and reasoning effort may be left off.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "decode_input.h"
#include "refusal_cases.h"
#include "ipc/records/ai_default_inputs.h"

namespace tamrel {
namespace {

using testing::decode_input;
using testing::expect_refusals;
using testing::refusal_of;

TEST(AiDefaultInputs, EmbeddingOptionsTakeOptionalUnsignedDimensions) {
  const SaveEmbeddingOptionsInput automatic{"p", "m", 0, std::nullopt, EmbeddingInputPolicy::automatic};
  EXPECT_EQ(decode_input<SaveEmbeddingOptionsInput>(
                R"({"profileId":"p","modelId":"m","expectedRevision":0,"inputPolicy":"automatic"})"),
            automatic);
  EXPECT_EQ(decode_input<SaveEmbeddingOptionsInput>(
                R"({"profileId":"p","modelId":"m","expectedRevision":0,"dimensions":null,"inputPolicy":"automatic"})"),
            automatic);
  EXPECT_EQ(decode_input<SaveEmbeddingOptionsInput>(R"(["p","m",3,18446744073709551615,"qwen_retrieval"])"),
            (SaveEmbeddingOptionsInput{"p", "m", 3, 18446744073709551615u, EmbeddingInputPolicy::qwen_retrieval}));
  const auto with_dimensions = [](std::string_view dimensions) {
    return refusal_of<SaveEmbeddingOptionsInput>(
        R"({"profileId":"p","modelId":"m","expectedRevision":0,"inputPolicy":"symmetric","dimensions":)" +
        std::string(dimensions) + "}");
  };
  EXPECT_EQ(with_dimensions("0"), "decoded");
  EXPECT_EQ(with_dimensions("-1"), "invalid value: integer `-1`, expected u64");
  EXPECT_EQ(with_dimensions("1024.5"), "invalid type: floating point `1024.5`, expected u64");
  expect_refusals<SaveEmbeddingOptionsInput>({
      {R"({"profileId":"p","modelId":"m","expectedRevision":0})", "missing field `inputPolicy`"},
      {R"({"profileId":"p","modelId":"m","expectedRevision":"0","inputPolicy":"automatic"})",
       R"(invalid type: string "0", expected i64)"},
      {R"({"profileId":"p","modelId":"m","expectedRevision":0,"inputPolicy":"Automatic"})",
       "unknown variant `Automatic`, expected one of `automatic`, `symmetric`, `qwen_retrieval`, `search_types`"},
      {R"(["p","m",0,null])", "invalid length 4, expected struct SaveEmbeddingOptionsInput with 5 elements"},
      {R"("p")", R"(invalid type: string "p", expected struct SaveEmbeddingOptionsInput)"},
  });
}

TEST(AiDefaultInputs, TaskDefaultsNameTheirProfileInTheArrayForm) {
  const SetAiTaskDefaultInput none{"op", AiTaskKind::tutor, std::nullopt, std::nullopt, std::nullopt};
  EXPECT_EQ(decode_input<SetAiTaskDefaultInput>(R"({"operationId":"op","taskKind":"tutor"})"), none);
  EXPECT_EQ(decode_input<SetAiTaskDefaultInput>(R"(["op","tutor",null])"), none);
  EXPECT_EQ(decode_input<SetAiTaskDefaultInput>(R"(["op",{"embeddings":null},"p","m","anything"])"),
            (SetAiTaskDefaultInput{"op", AiTaskKind::embeddings, "p", "m", "anything"}));
  expect_refusals<SetAiTaskDefaultInput>({
      {R"(["op","tutor"])", "invalid length 2, expected struct SetAiTaskDefaultInput with 5 elements"},
      {R"(["op","tutor",null,null,null,null])", "invalid length 6, expected fewer elements in array"},
      {R"({"operationId":"op","taskKind":"flashcard generation"})",
       "unknown variant `flashcard generation`, expected one of `flashcard_generation`, `tutor`, `embeddings`"},
      {R"({"operationId":"op","taskKind":{"tutor":1}})", "invalid type: integer `1`, expected unit"},
      {R"({"operationId":"op"})", "missing field `taskKind`"},
      {R"({"operationId":"op","taskKind":"tutor","modelId":null,"reasoningEffort":null,"profileId":null})",
       "decoded"},
  });
}

}  // namespace
}  // namespace tamrel
