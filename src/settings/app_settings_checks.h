// The rules a settings save must pass. Each check answers success or its error record
// (settings_errors.h); validate_app_settings runs them in the save's fixed order and answers the
// first failure. Integer ranges are compared as unsigned values, so every negative number is
// refused by its range check. Pure functions; any thread.
#pragma once

#include <string_view>

#include "base/command_error.h"
#include "settings/app_settings_dto.h"

namespace tamrel {

// A built-in font key (exact, case-sensitive), or "custom:" followed by a family of at most 200
// bytes that is not blank after trimming Unicode white space and holds no character below
// U+0020, in U+007F..U+009F, or among / ; < > \ { }. Otherwise "invalid_font".
Result<void> check_font_choice(std::string_view choice);

// Finite and within 0.80..0.97, else "invalid_desired_retention".
Result<void> check_desired_retention(double retention);

// "navy", "sage", "slate" or "plum", else "invalid_guide_pdf_theme".
Result<void> check_guide_pdf_theme(std::string_view theme);

// The twelve checks of a save, in order: theme, interface font, card font, motion, material,
// interface scale, card size, daily limits, guide PDF theme, speech pause, new-day hour, desired
// retention.
Result<void> validate_app_settings(const AppSettingsDto& settings);

}  // namespace tamrel
