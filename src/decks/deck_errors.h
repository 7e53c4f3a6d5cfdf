// The learner-facing refusals of the deck store, the deck summary and the deck card list, made
// by name so that every caller answers the same code and wording. Pure; any thread.
#pragma once

#include <cstddef>

#include "base/command_error.h"

namespace tamrel::deck_errors {

inline constexpr std::size_t kMaximumDeckNameLength = 200;
inline constexpr std::size_t kMaximumDeckDescriptionLength = 2000;
inline constexpr std::size_t kMaximumDeckSearchLength = 500;

CommandError deck_name_empty();
CommandError deck_name_too_long();
CommandError deck_description_too_long();
CommandError invalid_deck_revision();
CommandError deck_not_found();
CommandError deck_changed();
CommandError deck_card_search_too_long();
CommandError invalid_deck_card_sort();
CommandError invalid_deck_card_page();
CommandError generated_deck_missing();
CommandError generated_deck_name_ambiguous();

}  // namespace tamrel::deck_errors

namespace tamrel::deck_errors {

// "library_order_too_large": a position of the library order does not fit in 64 bits.
CommandError library_order_too_large();

}  // namespace tamrel::deck_errors
