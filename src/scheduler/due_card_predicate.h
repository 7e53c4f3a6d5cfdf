// The condition under which a card is due and can be studied at an instant, written once for
// every query that counts or selects due cards (practice, deck summaries, progress). It reads the
// aliases c (cards), n (notes), d (decks) and s (card_schedules); `parameter` is the placeholder
// bound to the instant, for example "?1". Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace tamrel::scheduler {

// Card, note and deck live, deck active, card neither suspended by the learner nor by its deck's
// archive, not buried past the instant, and its schedule due at or before it.
std::string due_card_predicate_sql(std::string_view parameter);

}  // namespace tamrel::scheduler
