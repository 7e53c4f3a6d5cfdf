// The three change lists and the mark shape they carry: which alternative each change and
// shape decodes to (line and arrow, rectangle and ellipse stay apart), the wire form written
// back (kind first, absent keys left out), and a round trip of every kind.
#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "base/json/json.h"
#include "collections/ink_change.h"
#include "document_annotations/annotation_change.h"
#include "notebooks/notebook_item_change.h"

namespace tamrel {
namespace {

template <class T>
T decoded(std::string_view text) {
  auto value = json::decode<T>(*json::parse(text), json::command_input_rules);
  EXPECT_TRUE(value) << text << ": " << (value ? "" : value.error().message());
  return value ? *value : T{};
}

TEST(ChangeLists, ChangesKeepTheirOrderAndShapesTheirKinds) {
  const auto changes = decoded<std::vector<NotebookItemChange>>(R"([
    {"op":"put","id":"a","pageId":"p","shape":{"x1":1,"y1":2,"x2":3,"y2":4,"color":"#000000","strokeWidth":1,"kind":"arrow","bothEnds":true}},
    {"op":"delete","id":"a"},
    ["put","b","p",{"kind":"line","x1":1,"y1":2,"x2":3,"y2":4.5,"color":"#000000","strokeWidth":1,"curve":[1,2,3,4]},"draft"],
    {"op":"put","id":"c","pageId":"p","assetDraftId":null,"shape":{"kind":"ellipse","x":0,"y":0,"width":5,"height":6,"color":"#000000","strokeWidth":1,"border":false,"fill":"#ffffff"}},
    {"op":"put","id":"c","pageId":"p","shape":{"kind":"rectangle","x":0,"y":0,"width":5,"height":6,"color":"#000000","strokeWidth":1,"dash":"dotted"}}
  ])");
  ASSERT_EQ(changes.size(), 5u);
  const auto& arrow = std::get<NotebookItemPut>(changes[0]);
  ASSERT_TRUE(std::holds_alternative<ArrowMark>(arrow.shape));
  EXPECT_EQ(std::get<ArrowMark>(arrow.shape).both_ends, true);
  EXPECT_EQ(std::get<ShapeRemoval>(changes[1]).id, "a");
  const auto& line = std::get<NotebookItemPut>(changes[2]);
  EXPECT_EQ(line.asset_draft_id, "draft");
  ASSERT_TRUE(std::holds_alternative<LineMark>(line.shape));
  EXPECT_EQ(std::get<LineMark>(line.shape).y2, 4.5);
  EXPECT_EQ(std::get<LineMark>(line.shape).curve, (std::vector<double>{1, 2, 3, 4}));
  const auto& ellipse = std::get<NotebookItemPut>(changes[3]);
  EXPECT_FALSE(ellipse.asset_draft_id);
  ASSERT_TRUE(std::holds_alternative<EllipseMark>(ellipse.shape));
  EXPECT_EQ(std::get<EllipseMark>(ellipse.shape).border, false);
  // Two changes for one identifier both reach the operation.
  ASSERT_TRUE(std::holds_alternative<RectangleMark>(std::get<NotebookItemPut>(changes[4]).shape));
  EXPECT_EQ(std::get<RectangleMark>(std::get<NotebookItemPut>(changes[4]).shape).dash, StrokeDash::dotted);

  const auto ink = decoded<std::vector<InkChange>>(
      R"([{"op":"put","id":"i","pageKey":"slide-1","shape":{"kind":"highlight","points":[],"color":"#ffff00","strokeWidth":8,"rects":[1,2,3,4],"text":"t"}}])");
  ASSERT_EQ(ink.size(), 1u);
  EXPECT_EQ(std::get<InkPut>(ink[0]).page_key, "slide-1");
  EXPECT_EQ(std::get<HighlightStroke>(std::get<InkPut>(ink[0]).shape).rects, (std::vector<double>{1, 2, 3, 4}));

  const auto annotations = decoded<std::vector<AnnotationChange>>(
      R"([{"op":"put","id":"n","pageNumber":-2,"shape":{"kind":"ink","points":[1,2,0],"color":"#000000","strokeWidth":1,"simulatePressure":true,"group":null}}])");
  ASSERT_EQ(annotations.size(), 1u);
  EXPECT_EQ(std::get<AnnotationPut>(annotations[0]).page_number, -2);
  EXPECT_FALSE(std::get<InkStroke>(std::get<AnnotationPut>(annotations[0]).shape).group);
}

TEST(ChangeLists, ShapesWriteKindFirstAndLeaveAbsentKeysOut) {
  const char* note =
      R"({"kind":"text","x":1.0,"y":2.0,"width":30.0,"text":"topic","color":"#123abc","fontSize":12.0,)"
      R"("link":{"target":{"kind":"notebookPage","notebookId":"n","pageId":"p"},"button":true},)"
      R"("topic":{"map":"m","order":3,"side":"left","offset":[1.5,-2.0]}})";
  const auto shape = decoded<AnnotationShape>(note);
  const auto& text = std::get<TextNote>(shape);
  ASSERT_TRUE(text.link);
  EXPECT_EQ(std::get<NotebookPageTarget>(text.link->target), (NotebookPageTarget{"n", "p"}));
  ASSERT_TRUE(text.topic);
  EXPECT_EQ(text.topic->side, MapTopicSide::left);
  EXPECT_FALSE(text.topic->parent);
  EXPECT_EQ(json::encode(shape), note);

  const char* others[] = {
      R"({"kind":"ink","points":[1.0,2.0,0.5],"color":"#000000","strokeWidth":2.0,"simulatePressure":false})",
      R"({"kind":"highlight","points":[0.0,1.0],"color":"#ffff00","strokeWidth":8.0,"group":"g"})",
      R"({"kind":"line","x1":1.0,"y1":2.0,"x2":3.0,"y2":4.0,"color":"#000000","strokeWidth":1.0,"dash":"dashed","from":"a","to":"b","label":"l"})",
      R"({"kind":"arrow","x1":1.0,"y1":2.0,"x2":3.0,"y2":4.0,"color":"#000000","strokeWidth":1.0})",
      R"({"kind":"rectangle","x":1.0,"y":2.0,"width":3.0,"height":4.0,"color":"#000000","strokeWidth":1.0,"fill":"#ffffff","border":false})",
      R"({"kind":"ellipse","x":1.0,"y":2.0,"width":3.0,"height":4.0,"color":"#000000","strokeWidth":1.0})",
      R"({"kind":"text","x":1.0,"y":2.0,"width":3.0,"text":"t","color":"#000000","fontSize":6.0,"sticky":true,"collapsed":true,)"
      R"("link":{"target":{"kind":"documentPage","documentId":"d","pageNumber":3}}})",
      R"({"kind":"image","x":1.0,"y":2.0,"width":3.0,"height":4.0,"assetId":"a","source":{"documentId":"d","pageNumber":2}})",
  };
  for (const char* text_form : others) {
    const auto decoded_shape = decoded<AnnotationShape>(text_form);
    EXPECT_EQ(json::encode(decoded_shape), text_form);
    EXPECT_EQ(decoded<AnnotationShape>(json::encode(decoded_shape)), decoded_shape);
  }
}

}  // namespace
}  // namespace tamrel
