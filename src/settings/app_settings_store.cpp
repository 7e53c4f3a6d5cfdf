#include "settings/app_settings_store.h"

#include <array>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>

#include "database/sqlite_error_mapping.h"
#include "logging/error_mapping.h"
#include "platform/wall_clock.h"
#include "settings/app_settings_checks.h"

namespace tamrel {
namespace {

// The members in declaration order, as the record codec declares them: the storage keys, the
// order of the writes and of the plain reads.
constexpr auto kSettingsFields = json::description_of<AppSettingsDto>().fields;

constexpr std::string_view kMotionPreferenceKey = "motionPreference";
constexpr std::string_view kUiFontKey = "uiFont";
constexpr std::string_view kCardFontKey = "cardFont";
constexpr std::string_view kThemeKey = "theme";
// Read first and on their own rules; the plain reads skip them.
constexpr std::array<std::string_view, 4> kSpeciallyReadKeys = {kMotionPreferenceKey, kThemeKey, kUiFontKey,
                                                                kCardFontKey};

constexpr std::string_view kSystemFont = "system";
constexpr std::string_view kSeededSystemFontReading = "plex";

// A stored value with the time of the save that wrote it.
template <class T>
struct StoredSetting {
  T value;
  std::int64_t updated_at = 0;
};

// The row of `key` decoded as a T, or none when there is no row. `with_time` also reads
// `updated_at`.
template <class T>
Result<std::optional<StoredSetting<T>>> read_stored_setting(sqlite::Connection& connection, std::string_view key,
                                                            bool with_time = false) {
  auto statement = connection.prepare(with_time ? "SELECT value_json, updated_at FROM app_settings WHERE key = ?1"
                                                : "SELECT value_json FROM app_settings WHERE key = ?1");
  if (!statement) return std::unexpected(database::database_error(statement.error()));
  if (auto bound = statement->bind_all(key); !bound) return std::unexpected(database::database_error(bound.error()));
  auto has_row = statement->step();
  if (!has_row) return std::unexpected(database::database_error(has_row.error()));
  if (!*has_row) return std::optional<StoredSetting<T>>();
  auto text = statement->read_text(0);
  if (!text) return std::unexpected(database::database_error(text.error()));
  StoredSetting<T> stored;
  if (with_time) {
    auto updated_at = statement->read_int64(1);
    if (!updated_at) return std::unexpected(database::database_error(updated_at.error()));
    stored.updated_at = *updated_at;
  }
  auto value = json::decode_text<T>(*text);
  if (!value) return std::unexpected(json_error_to_app_error(value.error()));
  stored.value = std::move(*value);
  return std::optional<StoredSetting<T>>(std::move(stored));
}

// Replaces `member` with the stored value of `key` when there is one.
template <class T>
Result<void> read_into(sqlite::Connection& connection, std::string_view key, T& member) {
  auto stored = read_stored_setting<T>(connection, key);
  if (!stored) return std::unexpected(std::move(stored.error()));
  if (*stored) member = std::move((*stored)->value);
  return {};
}

template <class T>
Result<T> read_or(sqlite::Connection& connection, std::string_view key, T default_value) {
  if (auto read = read_into(connection, key, default_value); !read) return std::unexpected(std::move(read.error()));
  return default_value;
}

// No motionPreference row: the older keys decide. "full" is never derived.
Result<std::string> derive_motion_preference(sqlite::Connection& connection) {
  auto animations_enabled = read_or(connection, "animationsEnabled", true);
  if (!animations_enabled) return std::unexpected(std::move(animations_enabled.error()));
  auto reduce_motion = read_or(connection, "reduceMotion", false);
  if (!reduce_motion) return std::unexpected(std::move(reduce_motion.error()));
  if (!*animations_enabled) return std::string("none");
  return std::string(*reduce_motion ? "reduced" : "system");
}

// A seeded "system" (never saved, `updated_at` 0) reads as "plex"; anything else as stored.
Result<std::string> read_font(sqlite::Connection& connection, std::string_view key) {
  auto stored = read_stored_setting<std::string>(connection, key, true);
  if (!stored) return std::unexpected(std::move(stored.error()));
  if (!*stored || ((*stored)->value == kSystemFont && (*stored)->updated_at == 0)) {
    return std::string(kSeededSystemFontReading);
  }
  return std::move((*stored)->value);
}

// The JSON text of every member, in declaration order, with its key.
template <class Visit>
bool for_each_encoded_member(const AppSettingsDto& settings, Visit&& visit) {
  return std::apply(
      [&](const auto&... field) {
        std::string text;
        return ((text.clear(),
                 std::remove_cvref_t<decltype(field)>::codec::encode(text, settings.*(field.member)),
                 visit(field.name, text)) &&
                ...);
      },
      kSettingsFields);
}

// Steps 3 to 5 of the save: the upserts, the delete of the retired keys, the commit.
sqlite::SqliteResult<void> write_settings_rows(sqlite::Connection& connection, const AppSettingsDto& settings,
                                               std::int64_t now_ms) {
  auto upsert = connection.prepare(
      "INSERT INTO app_settings (key, value_json, updated_at) VALUES (?1, ?2, ?3) ON CONFLICT(key) DO UPDATE SET "
      "value_json = excluded.value_json, updated_at = excluded.updated_at");
  if (!upsert) return std::unexpected(std::move(upsert.error()));
  sqlite::SqliteResult<void> outcome;
  for_each_encoded_member(settings, [&](std::string_view key, const std::string& value_json) {
    if (auto bound = upsert->bind_all(key, value_json, now_ms); !bound) {
      outcome = std::unexpected(std::move(bound.error()));
    } else if (auto written = upsert->execute(); !written) {
      outcome = std::unexpected(std::move(written.error()));
    }
    return outcome.has_value();
  });
  if (!outcome) return outcome;
  if (auto deleted = connection.exec_batch(
          "DELETE FROM app_settings WHERE key IN ( 'animationsEnabled', 'reduceMotion', 'deckViewDensity', "
          "'aiReasoningEffort' )");
      !deleted) {
    return deleted;
  }
  return connection.exec_batch("COMMIT");
}

}  // namespace

Result<AppSettingsDto> decode_app_settings(sqlite::Connection& connection) {
  AppSettingsDto settings;
  auto motion = read_stored_setting<std::string>(connection, kMotionPreferenceKey);
  if (!motion) return std::unexpected(std::move(motion.error()));
  if (*motion) {
    settings.motion_preference = std::move((*motion)->value);
  } else {
    auto derived = derive_motion_preference(connection);
    if (!derived) return std::unexpected(std::move(derived.error()));
    settings.motion_preference = std::move(*derived);
  }
  if (auto theme = read_into(connection, kThemeKey, settings.theme); !theme) {
    return std::unexpected(std::move(theme.error()));
  }
  for (auto [key, member] : {std::pair{kUiFontKey, &settings.ui_font}, std::pair{kCardFontKey, &settings.card_font}}) {
    auto font = read_font(connection, key);
    if (!font) return std::unexpected(std::move(font.error()));
    *member = std::move(*font);
  }
  Result<void> plain = {};
  std::apply(
      [&](const auto&... field) {
        static_cast<void>(((std::ranges::find(kSpeciallyReadKeys, field.name) != kSpeciallyReadKeys.end() ||
                            (plain = read_into(connection, field.name, settings.*(field.member))).has_value()) &&
                           ...));
      },
      kSettingsFields);
  if (!plain) return std::unexpected(std::move(plain.error()));
  return settings;
}

Result<std::int64_t> read_app_setting(sqlite::Connection& connection, std::string_view key,
                                      std::int64_t default_value) {
  return read_or(connection, key, default_value);
}

Result<void> store_app_settings(sqlite::Connection& connection, const AppSettingsDto& settings) {
  auto now = platform::current_unix_ms();
  if (!now) return std::unexpected(std::move(now.error()));
  if (auto begun = connection.exec_batch("BEGIN DEFERRED"); !begun) {
    return std::unexpected(database::database_error(begun.error()));
  }
  auto written = write_settings_rows(connection, settings, *now);
  if (written) return {};
  // A failed COMMIT leaves the transaction open too; the rollback's own outcome is not reported.
  if (connection.in_transaction()) static_cast<void>(connection.exec_batch("ROLLBACK"));
  return std::unexpected(database::database_error(written.error()));
}

Result<AppSettingsDto> save_app_settings(const database::Database& database, const AppSettingsDto& settings) {
  if (auto valid = validate_app_settings(settings); !valid) return std::unexpected(std::move(valid.error()));
  auto stored = database::with_connection(
      database, [&](sqlite::Connection& connection) { return store_app_settings(connection, settings); });
  if (!stored) return std::unexpected(std::move(stored.error()));
  return settings;
}

Result<AppSettingsDto> get_settings(const database::Database& database) {
  return database::with_connection(database, decode_app_settings);
}

Result<AppSettingsDto> save_settings(const database::Database& database, const AppSettingsDto& input) {
  return save_app_settings(database, input);
}

}  // namespace tamrel
