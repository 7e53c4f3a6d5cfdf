// The learner settings in the library database: one row per member of AppSettingsDto in the
// table `app_settings` (key = wire name, `value_json` = the member's JSON text, `updated_at` =
// Unix milliseconds of the save that wrote it, 0 for rows the schema seeded). Nothing is cached:
// every caller reads storage again.
//
// Reading takes each member with its own statement; a missing row gives the member's default,
// and no range or membership check applies on read (a stored value is answered as stored). A
// value of the wrong JSON type fails the read with "serialization_error". Older libraries are
// read through two translations: `motionPreference` is derived from `animationsEnabled` /
// `reduceMotion` when it has no row, and a font stored as "system" that was never saved
// (`updated_at` 0) reads as "plex".
//
// Saving validates the record (app_settings_checks.h), then writes all 21 rows with one
// `updated_at` in one transaction and deletes the four retired keys; a failure leaves storage
// exactly as it was.
//
// Functions taking a connection run on the thread that holds it inside the database wrapper;
// those taking a Database take the wrapper themselves and may be called from any thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/command_error.h"
#include "database/database.h"
#include "settings/app_settings_dto.h"

namespace tamrel {

// The whole record from storage, with defaults and the older-key translations.
Result<AppSettingsDto> decode_app_settings(sqlite::Connection& connection);

// One integer setting (e.g. `newDayStartHour`), or `default_value` when it has no row.
Result<std::int64_t> read_app_setting(sqlite::Connection& connection, std::string_view key,
                                      std::int64_t default_value);

// Writes `settings` as they are (no checks): the clock first ("invalid_system_clock" before
// anything is begun), then BEGIN DEFERRED, the 21 upserts sharing one `updated_at`, the delete of
// `animationsEnabled`, `reduceMotion`, `deckViewDensity` and `aiReasoningEffort`, COMMIT. On a
// failure the transaction is rolled back when it is still open and the SQLite failure answers
// "database_error".
Result<void> store_app_settings(sqlite::Connection& connection, const AppSettingsDto& settings);

// Validates, then stores inside the wrapper; answers the record it was given.
Result<AppSettingsDto> save_app_settings(const database::Database& database, const AppSettingsDto& settings);

// The bodies of the commands `get_settings` and `save_settings` (whose `input` the command layer
// has decoded). `save_settings` answers the submitted record, never a re-read.
Result<AppSettingsDto> get_settings(const database::Database& database);
Result<AppSettingsDto> save_settings(const database::Database& database, const AppSettingsDto& input);

}  // namespace tamrel
