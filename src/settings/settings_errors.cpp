#include "settings/settings_errors.h"

#include <fmt/format.h>

namespace tamrel::settings_errors {

CommandError invalid_theme() { return {"invalid_theme", "Select one of the available application themes."}; }

CommandError invalid_font() {
  return {"invalid_font", "Select a built-in font or enter a valid installed font family."};
}

CommandError invalid_motion_preference() {
  return {"invalid_motion_preference", "Select an available motion preference."};
}

CommandError invalid_material_preference() {
  return {"invalid_material_preference", "Select an available material preference."};
}

CommandError invalid_ui_scale() { return {"invalid_ui_scale", "Interface scale must be between 80% and 140%."}; }

CommandError invalid_card_size() {
  return {"invalid_card_size", "Default card text size must be between 12 and 32 pixels."};
}

CommandError invalid_daily_limit() {
  return {"invalid_daily_limit", fmt::format("Daily card limits must be between 0 and {}.", kMaximumDailyCardLimit)};
}

CommandError invalid_guide_pdf_theme() {
  return {"invalid_guide_pdf_theme", "Select an available study guide PDF theme."};
}

CommandError invalid_speech_auto_send() {
  return {"invalid_speech_auto_send",
          fmt::format("The pause before a spoken question is sent must be between 0 and {} seconds.",
                      kMaximumSpeechAutoSendSeconds)};
}

CommandError invalid_new_day_start_hour() {
  return {"invalid_new_day_start_hour", "The new day must start on a whole hour from 12 a.m. through 11 p.m."};
}

CommandError invalid_desired_retention() {
  return {"invalid_desired_retention", "Desired retention must be between 80% and 97%."};
}

}  // namespace tamrel::settings_errors
