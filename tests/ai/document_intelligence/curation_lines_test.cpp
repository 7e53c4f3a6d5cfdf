// One curation line per candidate card: interactive cards by their question, the others by
// type, prompt, answer and tags, cut by characters.
#include <gtest/gtest.h>

#include <string>

#include "ai/document_intelligence/contracts/curation_lines.h"
#include "base/json/json.h"
#include "tests/support/parsed_json.h"
#include "tests/support/repeated_text.h"

namespace tamrel {
namespace {

using testing::parsed_json;
using testing::repeated;

TEST(CurationLines, EachCardKindGivesItsLine) {
  struct Case {
    std::uint64_t position;
    std::string card;
    std::string expected;
  };
  const Case cases[] = {
      {0, R"({"type":"basic","front":"F","back":"B","tags":["a","b"]})", "0. type=basic; prompt=F; answer=B; tags=a, b"},
      {3, R"("just text")", "3. type=unknown; prompt=; answer=; tags="},
      {1, R"({"type":"cloze","text":"T {{c1::x}}","tags":[1,2]})", "1. type=cloze; prompt=T {{c1::x}}; answer=; tags="},
      {2, R"({"type":7,"front":5,"text":"ignored","back":["b"]})", "2. type=unknown; prompt=; answer=; tags="},
      {4, R"({"type":"basic","front":"line\nbreak","back":"b"})", "4. type=basic; prompt=line\nbreak; answer=b; tags="},
      {5, R"({"type":"interactive"})", "5. type=interactive; question=null"},
      {6, R"({"type":"interactive","question":{"kind":"choice","prompt":"P?"}})",
       R"(6. type=interactive; question={"kind":"choice","prompt":"P?"})"},
      {7, R"({"type":"basic","front":"f","tags":["1","2","3","4","5","6","7","8","9","10","11","12"]})",
       "7. type=basic; prompt=f; answer=; tags=1, 2, 3, 4, 5, 6, 7, 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card);
    EXPECT_EQ(curation_candidate_line(c.position, parsed_json(c.card)), c.expected);
  }
}

TEST(CurationLines, TextsAreCutByCharactersNotBytes) {
  const std::string prompt = repeated("\xCE\xB1", 900);  // Greek alpha, two bytes each
  json::Object card;
  card.insert_or_assign("type", "basic");
  card.insert_or_assign("front", prompt);
  card.insert_or_assign("back", repeated("b", 801));
  card.insert_or_assign("tags", json::Value(json::Array{json::Value(repeated("t", 400))}));
  EXPECT_EQ(curation_candidate_line(0, json::Value(card)),
            "0. type=basic; prompt=" + repeated("\xCE\xB1", 800) + "; answer=" + repeated("b", 800) +
                "; tags=" + repeated("t", 300));
  json::Object interactive;
  interactive.insert_or_assign("type", "interactive");
  interactive.insert_or_assign("question", repeated("q", 7000));
  const std::string line = curation_candidate_line(9, json::Value(interactive));
  EXPECT_EQ(line, "9. type=interactive; question=\"" + repeated("q", 5999));
}

}  // namespace
}  // namespace tamrel
