// AnnotationChange: one element of the change list of `apply_document_annotation_changes` —
// put an annotation on a document page or delete one. Internally tagged by `op`; unknown keys
// are refused per variant. A negative page number decodes; the operation judges it. Plain
// values; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "base/json/codec.h"
#include "notebooks/annotation_shape.h"

namespace tamrel {

struct AnnotationPut {
  std::string id;
  std::int64_t page_number = 0;
  AnnotationShape shape;
  friend bool operator==(const AnnotationPut&, const AnnotationPut&) = default;
};
constexpr auto describe_json(json::For<AnnotationPut>) {
  return json::record<AnnotationPut>("AnnotationPut", json::required("id", &AnnotationPut::id),
                                     json::required("pageNumber", &AnnotationPut::page_number),
                                     json::required("shape", &AnnotationPut::shape));
}

using AnnotationChange = std::variant<AnnotationPut, ShapeRemoval>;

}  // namespace tamrel

template <>
struct tamrel::json::Description<tamrel::AnnotationChange> {
  static constexpr auto value = tagged<tamrel::AnnotationChange>(
      "AnnotationChange", "op", variant<tamrel::AnnotationPut>("put"), variant<tamrel::ShapeRemoval>("delete"));
};
