// Input records of the material ink commands: the study material the ink is drawn over (a
// lesson's pages or a document's study guide), named by the internally tagged `InkMaterial`
// (tag `kind`; each variant refuses keys other than its own one), and the ink changes to apply.
// Plain values; any thread.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "base/json/codec.h"
#include "collections/ink_change.h"

namespace tamrel {

struct LessonMaterial {
  std::string lesson_id;
  friend bool operator==(const LessonMaterial&, const LessonMaterial&) = default;
};
constexpr auto describe_json(json::For<LessonMaterial>) {
  return json::record<LessonMaterial>("LessonMaterial", json::required("lessonId", &LessonMaterial::lesson_id));
}

struct StudyGuideMaterial {
  std::string document_id;
  friend bool operator==(const StudyGuideMaterial&, const StudyGuideMaterial&) = default;
};
constexpr auto describe_json(json::For<StudyGuideMaterial>) {
  return json::record<StudyGuideMaterial>("StudyGuideMaterial",
                                          json::required("documentId", &StudyGuideMaterial::document_id));
}

using InkMaterial = std::variant<LessonMaterial, StudyGuideMaterial>;
constexpr auto describe_json(json::For<InkMaterial>) {
  return json::tagged<InkMaterial>("InkMaterial", "kind", json::variant<LessonMaterial>("lesson"),
                                   json::variant<StudyGuideMaterial>("studyGuide"));
}

// `get_material_ink`.
struct GetMaterialInkInput {
  InkMaterial material;
  friend bool operator==(const GetMaterialInkInput&, const GetMaterialInkInput&) = default;
};
constexpr auto describe_json(json::For<GetMaterialInkInput>) {
  return json::record<GetMaterialInkInput>("GetMaterialInkInput",
                                           json::required("material", &GetMaterialInkInput::material));
}

// `apply_material_ink_changes`: the changes in the order given.
struct ApplyMaterialInkChangesInput {
  InkMaterial material;
  std::vector<InkChange> changes;
  friend bool operator==(const ApplyMaterialInkChangesInput&, const ApplyMaterialInkChangesInput&) = default;
};
constexpr auto describe_json(json::For<ApplyMaterialInkChangesInput>) {
  using R = ApplyMaterialInkChangesInput;
  return json::record<R>("ApplyMaterialInkChangesInput", json::required("material", &R::material),
                         json::required("changes", &R::changes));
}

}  // namespace tamrel
