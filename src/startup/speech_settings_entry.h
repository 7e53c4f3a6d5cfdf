// The entry step of saving the learner's speech settings (`save_speech_settings`): the save is
// stamped with the platform clock's current time, so that the stored `updated_at` comes from the
// same clock as every other stored time, and the store then runs in one write transaction of the
// library database. The settings record, its checks and its SQL belong to the store, which the
// desktop services provide; a failing clock answers "invalid_system_clock" with the clock's text
// and nothing is written. Any thread; the store runs under the database wrapper's lock.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "base/command_error.h"
#include "database/database.h"
#include "database/immediate_transaction.h"
#include "platform/wall_clock.h"

namespace tamrel {

// Stores the settings with the given time on a connection inside a write transaction.
template <class Input, class Stored>
using SpeechSettingsStore =
    std::function<Result<Stored>(sqlite::Connection& connection, const Input& input, std::int64_t now_unix_ms)>;

template <class Input, class Stored>
Result<Stored> persist_speech_settings(const database::Database& database, Input input,
                                       const SpeechSettingsStore<Input, Stored>& store_speech_settings) {
  auto now = platform::current_unix_ms();
  if (!now) return std::unexpected(std::move(now.error()));
  return database::with_connection(database, [&](sqlite::Connection& connection) -> Result<Stored> {
    auto transaction = database::begin_immediate(connection);
    if (!transaction) return std::unexpected(std::move(transaction.error()));
    auto stored = store_speech_settings(connection, input, *now);
    if (!stored) return stored;
    if (auto committed = transaction->commit(); !committed) return std::unexpected(std::move(committed.error()));
    return stored;
  });
}

}  // namespace tamrel
