#include "cards/questions/question_identity.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/cards/questions/question_test_support.h"

namespace tamrel::cards {
namespace {

using namespace testing;

// sha256sum of `text`, computed by the system tool as an independent oracle.
std::string sha256sum(const std::string& text) {
  char path[] = "/tmp/question_identity_XXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  FILE* file = fdopen(fd, "wb");
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  FILE* pipe = popen((std::string("sha256sum ") + path).c_str(), "r");
  std::array<char, 65> digest{};
  EXPECT_EQ(std::fread(digest.data(), 1, 64, pipe), 64u);
  pclose(pipe);
  std::remove(path);
  return std::string(digest.data(), 64);
}

TEST(QuestionIdentity, KnownAnswerOfATrueFalseQuestion) {
  const ValidatedQuestion question = validated(R"J({"schemaVersion":1,"question":{"kind":"true_false","statement":)J" +
                                               doc("Water boils at 90 C.") + R"J(,"correct":false}})J");
  const std::string expected =
      R"J({"identityVersion":1,"kind":"true_false","content":{"statement":{"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"Water boils at 90 C."}]}]},"correct":false,"explanation":null,"correctedStatement":null}})J";
  EXPECT_EQ(encode_question_identity(question).value(), expected);
  EXPECT_EQ(question_duplicate_hash(question).value(), "2964ae437af6739458f31a536c85db302c330451f216b6302db92f96b5c4308d");
  EXPECT_EQ(question_duplicate_hash(question).value(), sha256sum(expected));
}

TEST(QuestionIdentity, IdentifiersAreLeftOutAndStoredOrderCounts) {
  const auto hash = [](const std::string& text) { return question_duplicate_hash(validated(text)).value(); };
  const std::string original = hash(single_choice({{id_of('a'), "x"}, {id_of('b'), "y"}}, id_of('a')));
  EXPECT_EQ(hash(single_choice({{id_of('c'), "x"}, {id_of('d'), "y"}}, id_of('c'))), original);
  EXPECT_NE(hash(single_choice({{id_of('b'), "y"}, {id_of('a'), "x"}}, id_of('a'))), original);
  EXPECT_NE(hash(single_choice({{id_of('a'), "x"}, {id_of('b'), "y"}}, id_of('b'))), original);
  EXPECT_NE(hash(ordering({{id_of('a'), "1"}, {id_of('b'), "2"}})), hash(ordering({{id_of('b'), "2"}, {id_of('a'), "1"}})));

  // Occlusion rectangles are written as shortest floats with a fraction, per question in mask order listed.
  const std::string occlusion = R"J({"schemaVersion":1,"question":{"kind":"image_occlusion","imageAssetId":")J" +
                                id_of('f') + R"J(","masks":[{"id":")J" + id_of('1') +
                                R"J(","rect":{"x":0,"y":0.5,"width":1e-7,"height":0.25}},{"id":")J" + id_of('2') +
                                R"J(","rect":{"x":0.5,"y":0,"width":0.5,"height":1}}],"questions":[{"id":")J" +
                                id_of('9') + R"J(","prompt":)J" + doc("p") + R"J(,"answer":)J" + doc("a") +
                                R"J(,"maskIds":[")J" + id_of('2') + "\",\"" + id_of('1') + R"J("],"mode":"hide_all"}]}})J";
  EXPECT_EQ(encode_question_identity(validated(occlusion)).value(),
            R"J({"identityVersion":1,"kind":"image_occlusion","content":{"imageAssetId":")J" + id_of('f') +
                R"J(","masks":[{"x":0.0,"y":0.5,"width":1e-7,"height":0.25},{"x":0.5,"y":0.0,"width":0.5,"height":1.0}],"questions":[{"prompt":)J" +
                doc("p") + R"J(,"answer":)J" + doc("a") +
                R"J(,"explanation":null,"mode":"hide_all","rectangles":[{"x":0.5,"y":0.0,"width":0.5,"height":1.0},{"x":0.0,"y":0.5,"width":1e-7,"height":0.25}]}]}})J");
}

TEST(QuestionIdentity, MaskPlansAndPresentationKeys) {
  const std::string masks = R"J("masks":[{"id":")J" + id_of('1') + R"J(","rect":[0,0,0.1,0.1]},{"id":")J" + id_of('2') +
                            R"J(","rect":[0.2,0,0.1,0.1]},{"id":")J" + id_of('3') + R"J(","rect":[0.4,0,0.1,0.1]}])J";
  const auto occlusion_question = [](char id, const std::string& mask_ids, const char* mode) {
    return R"J({"id":")J" + id_of(id) + R"J(","prompt":)J" + doc(std::string("p") + id) + R"J(,"answer":)J" +
           doc(std::string("a") + id) + R"J(,"maskIds":)J" + mask_ids + R"J(,"mode":")J" + mode + "\"}";
  };
  const ValidatedQuestion question = validated(
      R"J({"schemaVersion":1,"question":{"kind":"image_occlusion","imageAssetId":")J" + id_of('f') + "\"," + masks +
      R"J(,"questions":[)J" + occlusion_question('a', "[\"" + id_of('3') + "\",\"" + id_of('1') + "\"]", "hide_target") +
      "," + occlusion_question('b', "[\"" + id_of('2') + "\"]", "hide_all") + "]}}");
  EXPECT_EQ(question_presentation_keys(question), (std::vector<std::string>{id_of('a'), id_of('b')}));

  auto plan = occlusion_mask_plan(question, id_of('a'));
  ASSERT_TRUE(plan) << outcome(plan);
  EXPECT_EQ(plan->image_asset_id, id_of('f'));
  ASSERT_EQ(plan->covered_masks.size(), 2u);
  EXPECT_EQ(plan->covered_masks[0].id, id_of('1'));
  EXPECT_EQ(plan->covered_masks[1].id, id_of('3'));
  EXPECT_EQ(plan->target_mask_ids, (std::vector<std::string>{id_of('3'), id_of('1')}));
  EXPECT_EQ(occlusion_mask_plan(question, id_of('b'))->covered_masks.size(), 3u);
  EXPECT_EQ(outcome(occlusion_mask_plan(question, "main")), "invalid_question|The image-occlusion target no longer exists.");
  EXPECT_EQ(outcome(occlusion_mask_plan(validated(ordering({{id_of('a'), "1"}, {id_of('b'), "2"}})), "main")),
            "invalid_question|Only image-occlusion questions have a mask plan.");
  EXPECT_EQ(question_answer_text(question, id_of('b')).value(), "ab");
  EXPECT_EQ(outcome(question_answer_text(question, "main")), "invalid_question|The question presentation does not exist.");
  EXPECT_EQ(resolve_question_presentation(question.definition, id_of('a')).value(), "pa");
  EXPECT_EQ(outcome(resolve_question_presentation(question.definition, id_of('c'))),
            "invalid_question|The image-occlusion target does not exist.");
}

}  // namespace
}  // namespace tamrel::cards
