// AppSettingsDto: the learner's application-wide settings (`NativeAppSettings` on the wire), the
// answer of `get_settings` and `save_settings` and the record the settings store writes.
//
// JSON: the 21 members below in this order, always written. Text members are plain text on the
// wire; which values are accepted is checked by the save validation, never by decoding. Reading
// requires the first 17 members, takes the struct's own default for the last four when absent,
// and refuses any other key. A default-constructed record holds the values that stand in for
// settings never stored. Plain data; any thread.
#pragma once

#include <cstdint>
#include <string>

#include "base/json/codec.h"

namespace tamrel {

struct AppSettingsDto {
  std::string theme = "dark";                 // "light", "dark", "console" or "synthwave"
  std::string ui_font = "plex";               // a built-in font key or "custom:" + family
  std::string card_font = "plex";             // as ui_font
  std::int64_t ui_scale = 100;                // percent
  std::int64_t card_base_size = 18;           // pixels
  std::string motion_preference = "system";   // "system", "full", "reduced" or "none"
  std::string material_preference = "automatic";  // "automatic", "rich" or "simple"
  bool decorative_artwork = true;
  bool celebrations_enabled = true;
  bool tutorials_enabled = false;
  bool confirm_deletions = true;
  bool practice_shuffle = true;
  bool display_question_on_answer = true;
  double desired_retention = 0.9;
  std::int64_t daily_new_limit = 20;
  std::int64_t daily_review_limit = 200;
  std::int64_t new_day_start_hour = 4;        // hour of the local day
  std::string guide_pdf_theme = "sage";       // "navy", "sage", "slate" or "plum"
  bool guide_pdf_include_notes = true;
  bool lecture_audio_with_new_lessons = true;
  std::int64_t speech_auto_send_seconds = 2;

  friend bool operator==(const AppSettingsDto&, const AppSettingsDto&) = default;
};

constexpr auto describe_json(json::For<AppSettingsDto>) {
  using S = AppSettingsDto;
  return json::record<S>(
      "AppSettingsDto", json::required("theme", &S::theme), json::required("uiFont", &S::ui_font),
      json::required("cardFont", &S::card_font), json::required("uiScale", &S::ui_scale),
      json::required("cardBaseSize", &S::card_base_size),
      json::required("motionPreference", &S::motion_preference),
      json::required("materialPreference", &S::material_preference),
      json::required("decorativeArtwork", &S::decorative_artwork),
      json::required("celebrationsEnabled", &S::celebrations_enabled),
      json::required("tutorialsEnabled", &S::tutorials_enabled),
      json::required("confirmDeletions", &S::confirm_deletions),
      json::required("practiceShuffle", &S::practice_shuffle),
      json::required("displayQuestionOnAnswer", &S::display_question_on_answer),
      json::required("desiredRetention", &S::desired_retention),
      json::required("dailyNewLimit", &S::daily_new_limit),
      json::required("dailyReviewLimit", &S::daily_review_limit),
      json::required("newDayStartHour", &S::new_day_start_hour),
      json::defaulted("guidePdfTheme", &S::guide_pdf_theme),
      json::defaulted("guidePdfIncludeNotes", &S::guide_pdf_include_notes),
      json::defaulted("lectureAudioWithNewLessons", &S::lecture_audio_with_new_lessons),
      json::defaulted("speechAutoSendSeconds", &S::speech_auto_send_seconds));
}


}  // namespace tamrel
