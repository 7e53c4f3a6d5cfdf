#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/codec.h"
#include "cards/evaluation.h"

namespace tamrel::cards {
namespace {

TEST(QuestionRecordReaders, ComponentFeedbackConformance) {
  struct Case {
    std::string text;
    bool readable;
  };
  const std::vector<Case> cases = {
      {R"J({"kind":"choice","itemId":"i","selected":true,"expected":false})J", true},
      {R"J({"kind":"choice","itemId":"i","selected":1,"expected":false})J", false},
      {R"J({"kind":"choice","itemId":"i"})J", false},
      {R"J({"kind":"boolean","expected":true})J", true},
      {R"J({"kind":"boolean","selected":null,"expected":true})J", true},
      {R"J({"kind":"boolean","selected":true})J", false},
      {R"J({"kind":"placement","itemId":"i","selectedTargetId":null,"expectedTargetId":"t"})J", true},
      {R"J({"kind":"placement","itemId":"i","expectedTargetId":"t"})J", true},
      {R"J({"kind":"placement","itemId":"i","selectedTargetId":"s"})J", false},
      {R"J({"kind":"placement","itemId":"i","expectedTargetId":"t","targetId":"x"})J", false},
      {R"J({"kind":"position","itemId":"i","selectedPosition":null,"expectedPosition":0})J", true},
      {R"J({"kind":"position","itemId":"i","selectedPosition":-1,"expectedPosition":0})J", false},
      {R"J(["boolean",null,true,null])J", true},
      {R"J(["boolean",null,true])J", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(json::decode_text<ComponentFeedback>(c.text).has_value(), c.readable) << c.text;
  }
  EXPECT_EQ(json::decode_text<ComponentFeedback>(R"J({"kind":"boolean","expected":true})J").value(),
            ComponentFeedback(BooleanFeedback{std::nullopt, true, std::nullopt}));
  EXPECT_EQ(json::decode_text<ComponentFeedback>(R"J(["boolean",null,true,null])J").value(),
            ComponentFeedback(BooleanFeedback{std::nullopt, true, std::nullopt}));
}

}  // namespace
}  // namespace tamrel::cards
