// The question definition and the normalised rectangle built as ordered JSON values, for the
// places that store them or carry them inside other JSON values (question notes, deck files,
// the identity encoding of occlusion questions). Writing the value gives exactly the bytes of
// encoding the record directly: the same keys in the same order, the same number forms, optional
// rich content as null. Pure functions; any thread.
#pragma once

#include "base/json/value.h"
#include "cards/question_definition.h"

namespace tamrel::cards {

json::Value normalized_rect_value(const NormalizedRect& rect);
json::Value question_body_value(const QuestionBody& body);
json::Value question_definition_value(const QuestionDefinition& definition);

}  // namespace tamrel::cards
