// The device-sync report, document figure, incoming share and lecture slide records: absent
// values written as null (an absent report included), non-finite page sizes as null, and the
// class question's timing written only when the question comes before the talk.
#include "ipc/results/feature_results.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "base/json/json.h"

namespace tamrel {
namespace {

TEST(FeatureResults, SyncReportsWriteAbsentValuesAsNull) {
  const DeviceSyncSessionReportDto report{"s",
                                          {"p", "Laptop", "a2V5", "ab:cd", "192.0.2.1:5000", 10, std::nullopt, 3},
                                          18446744073709551615u,
                                          0,
                                          1,
                                          std::nullopt,
                                          4096,
                                          0};
  EXPECT_EQ(
      json::encode(report),
      R"({"sessionId":"s","peer":{"id":"p","displayName":"Laptop","publicKeyBase64":"a2V5","fingerprint":"ab:cd",)"
      R"("endpointHint":"192.0.2.1:5000","pairedAt":10,"lastSyncedAt":null,"revision":3},)"
      R"("changedRowCount":18446744073709551615,"conflictCount":0,"transferredCredentialCount":1,)"
      R"("credentialWarning":null,"sentPackageBytes":4096,"receivedPackageBytes":0})");
  EXPECT_EQ(json::encode(JoinDevicePairingAnswer{}), "null");
  EXPECT_EQ(json::encode(JoinDevicePairingAnswer{report}), json::encode(report));
}

TEST(FeatureResults, FiguresSharesAndSlides) {
  DocumentFigureDto figure{.figure_id = "f",
                           .page_number = 2,
                           .page_width = std::numeric_limits<double>::quiet_NaN(),
                           .page_height = 842,
                           .kind = "chart",
                           .bounds = {1, 2.5, 3, 4}};
  EXPECT_EQ(json::encode(figure),
            R"({"figureId":"f","pageNumber":2,"pageWidth":null,"pageHeight":842.0,"kind":"chart",)"
            R"("bounds":{"left":1.0,"top":2.5,"width":3.0,"height":4.0},"captionBounds":null,"label":null,)"
            R"("caption":null,"hidden":false,"passages":[],"reading":null})");
  figure.page_width = 595.5;
  figure.caption_bounds = FigureRectDto{0, 0, std::numeric_limits<double>::infinity(), 1};
  figure.passages = {{3, "mention", std::nullopt}, {4, "caption", "Figure 2 shows"}};
  figure.reading = DocumentFigureReadingDto{"T", "S", std::nullopt, {"c"}, {1, -2}, 9, true, "m"};
  EXPECT_EQ(json::encode(figure).substr(json::encode(figure).find("\"captionBounds\"")),
            R"("captionBounds":{"left":0.0,"top":0.0,"width":null,"height":1.0},"label":null,"caption":null,)"
            R"("hidden":false,"passages":[{"pageNumber":3,"kind":"mention","excerpt":null},{"pageNumber":4,)"
            R"("kind":"caption","excerpt":"Figure 2 shows"}],"reading":{"title":"T","shows":"S","useInText":null,)"
            R"("concepts":["c"],"explainedOn":[1,-2],"importance":9,"worthStudying":true,"model":"m"}})");

  EXPECT_EQ(json::encode(IncomingShareDto{"tok", "notes.pdf", std::nullopt, 4294967296u}),
            R"({"token":"tok","displayName":"notes.pdf","reportedMediaType":null,"byteSize":4294967296})");
  EXPECT_EQ(json::encode(ScriptSlide{"s1", "Hello", std::nullopt}),
            R"({"slideKey":"s1","talk":"Hello","question":null})");
}

TEST(FeatureResults, ClassQuestionTimingIsWrittenOnlyBeforeTheTalk) {
  const ClassQuestion after{std::nullopt, "Why?", {{"o1", "Because", "Right."}}, "o1"};
  const char* after_text =
      R"({"prompt":"Why?","options":[{"id":"o1","text":"Because","reply":"Right."}],"correctOptionId":"o1"})";
  EXPECT_EQ(json::encode(after), after_text);
  EXPECT_FALSE(after.asked_before_talk());
  ClassQuestion before = after;
  before.timing = CheckTiming::before;
  EXPECT_TRUE(before.asked_before_talk());
  EXPECT_EQ(json::encode(before).rfind(R"({"timing":"before","prompt":"Why?",)", 0), 0u);
  EXPECT_EQ(json::encode(ScriptSlide{"s", "t", before}),
            std::string(R"({"slideKey":"s","talk":"t","question":)") + json::encode(before) + "}");

  // Read back, an absent timing and "after" are the same question, written without the key.
  for (const char* text : {after_text, R"({"timing":"after","prompt":"Why?","options":[{"id":"o1","text":"Because",)"
                                       R"("reply":"Right."}],"correctOptionId":"o1"})"}) {
    auto read = json::decode_text<ClassQuestion>(text);
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(*read, after);
  }
  EXPECT_EQ(json::decode_text<ClassQuestion>(json::encode(before)), before);
}

}  // namespace
}  // namespace tamrel
