// The JSON Schema of a card batch reply (a list of key ideas and up to sixteen study cards of
// five kinds), which every flashcard and knowledge-card request carries, and the two small
// schema builders other document task schemas share: a bounded text and a tag list.
//
// The schemas are JSON values whose objects keep their members in the order built here; that
// order is part of a schema's identity (its compact text is digested and shown to the model),
// and the question-card schema looks up `properties` → `cards` → `items` → `oneOf` by these
// exact names. Pure functions; any thread.
#pragma once

#include <cstdint>

#include "base/json/value.h"

namespace tamrel {

// The most cards one batch reply may carry, whatever the request asked for.
inline constexpr std::uint64_t kMaxCardsPerBatch = 16;

// {"type":"string","minLength":1,"maxLength":max_length}
json::Value bounded_text_schema(std::uint64_t max_length);
// {"type":"array","maxItems":32,"items":bounded_text_schema(64)}
json::Value card_tags_schema();
// The card batch schema for `card_limit` requested cards: "maxItems" of the cards is 1 for a
// limit of 0 and otherwise min(card_limit, 16).
json::Value card_batch_output_schema(std::uint64_t card_limit);

}  // namespace tamrel
