// The refusals of the settings save, one named constructor per check so that each code and
// sentence is spelled once. Pure constructors; any thread.
#pragma once

#include <cstdint>

#include "base/command_error.h"

namespace tamrel::settings_errors {

inline constexpr std::int64_t kMaximumDailyCardLimit = 10'000;
inline constexpr std::int64_t kMaximumSpeechAutoSendSeconds = 10;

CommandError invalid_theme();
CommandError invalid_font();
CommandError invalid_motion_preference();
CommandError invalid_material_preference();
CommandError invalid_ui_scale();
CommandError invalid_card_size();
CommandError invalid_daily_limit();
CommandError invalid_guide_pdf_theme();
CommandError invalid_speech_auto_send();
CommandError invalid_new_day_start_hour();
CommandError invalid_desired_retention();

}  // namespace tamrel::settings_errors
