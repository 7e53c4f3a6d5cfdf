// InkChange: one element of the change list of `apply_material_ink_changes` — put an ink mark
// on a page of study material or delete one. Internally tagged by `op`; unknown keys are
// refused per variant. Plain values; any thread.
#pragma once

#include <string>
#include <variant>

#include "base/json/codec.h"
#include "notebooks/annotation_shape.h"

namespace tamrel {

struct InkPut {
  std::string id;
  std::string page_key;
  AnnotationShape shape;
  friend bool operator==(const InkPut&, const InkPut&) = default;
};
constexpr auto describe_json(json::For<InkPut>) {
  return json::record<InkPut>("InkPut", json::required("id", &InkPut::id),
                              json::required("pageKey", &InkPut::page_key), json::required("shape", &InkPut::shape));
}

using InkChange = std::variant<InkPut, ShapeRemoval>;

}  // namespace tamrel

template <>
struct tamrel::json::Description<tamrel::InkChange> {
  static constexpr auto value = tagged<tamrel::InkChange>("InkChange", "op", variant<tamrel::InkPut>("put"),
                                                          variant<tamrel::ShapeRemoval>("delete"));
};
