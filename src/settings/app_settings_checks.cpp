#include "settings/app_settings_checks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "base/utf8.h"
#include "settings/settings_errors.h"

namespace tamrel {
namespace {

constexpr std::array<std::string_view, 4> kThemes = {"light", "dark", "console", "synthwave"};
constexpr std::array<std::string_view, 15> kBuiltInFonts = {
    "system", "plex",     "sora",       "lato",        "mono",        "serif",      "albert",       "roboto",
    "ubuntu", "atkinson", "humanist",   "sofia-sans",  "spline-sans", "roboto-slab", "space-grotesk"};
constexpr std::array<std::string_view, 4> kMotionPreferences = {"system", "full", "reduced", "none"};
constexpr std::array<std::string_view, 3> kMaterialPreferences = {"automatic", "rich", "simple"};
constexpr std::array<std::string_view, 4> kGuidePdfThemes = {"navy", "sage", "slate", "plum"};

constexpr std::string_view kCustomFontPrefix = "custom:";
constexpr std::size_t kMaximumCustomFamilyBytes = 200;

template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& choices, std::string_view value) {
  return std::ranges::find(choices, value) != choices.end();
}

// Inclusive range check on the unsigned view of `value`: a negative number reads as a huge one.
bool within(std::int64_t value, std::uint64_t low, std::uint64_t high) {
  const auto unsigned_value = static_cast<std::uint64_t>(value);
  return unsigned_value >= low && unsigned_value <= high;
}

bool refused_in_font_family(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == U'/' || c == U';' || c == U'<' || c == U'>' ||
         c == U'\\' || c == U'{' || c == U'}';
}

bool is_valid_custom_family(std::string_view family) {
  if (family.size() > kMaximumCustomFamilyBytes || utf8::is_white_space_only(family)) return false;
  std::size_t offset = 0;
  while (offset < family.size()) {
    const auto scalar = utf8::decode_next(family, offset);
    if (!scalar || refused_in_font_family(*scalar)) return false;
  }
  return true;
}

bool is_font_choice(std::string_view choice) {
  return one_of(kBuiltInFonts, choice) ||
         (choice.starts_with(kCustomFontPrefix) && is_valid_custom_family(choice.substr(kCustomFontPrefix.size())));
}

bool is_desired_retention(double retention) {
  return std::isfinite(retention) && retention >= 0.80 && retention <= 0.97;
}

bool is_daily_card_limit(std::int64_t limit) {
  return within(limit, 0, static_cast<std::uint64_t>(settings_errors::kMaximumDailyCardLimit));
}

Result<void> refuse_unless(bool accepted, CommandError (*refusal)()) {
  if (accepted) return {};
  return std::unexpected(refusal());
}

}  // namespace

Result<void> check_font_choice(std::string_view choice) {
  return refuse_unless(is_font_choice(choice), settings_errors::invalid_font);
}

Result<void> check_desired_retention(double retention) {
  return refuse_unless(is_desired_retention(retention), settings_errors::invalid_desired_retention);
}

Result<void> check_guide_pdf_theme(std::string_view theme) {
  return refuse_unless(one_of(kGuidePdfThemes, theme), settings_errors::invalid_guide_pdf_theme);
}

Result<void> validate_app_settings(const AppSettingsDto& s) {
  using namespace settings_errors;
  struct Check {
    bool accepted;
    CommandError (*refusal)();
  };
  // Every rule is cheap and pure, so all are evaluated; the first refused one answers.
  const std::array<Check, 12> checks = {{
      {one_of(kThemes, s.theme), invalid_theme},
      {is_font_choice(s.ui_font), invalid_font},
      {is_font_choice(s.card_font), invalid_font},
      {one_of(kMotionPreferences, s.motion_preference), invalid_motion_preference},
      {one_of(kMaterialPreferences, s.material_preference), invalid_material_preference},
      {within(s.ui_scale, 80, 140), invalid_ui_scale},
      {within(s.card_base_size, 12, 32), invalid_card_size},
      {is_daily_card_limit(s.daily_new_limit) && is_daily_card_limit(s.daily_review_limit), invalid_daily_limit},
      {one_of(kGuidePdfThemes, s.guide_pdf_theme), invalid_guide_pdf_theme},
      {within(s.speech_auto_send_seconds, 0, static_cast<std::uint64_t>(kMaximumSpeechAutoSendSeconds)),
       invalid_speech_auto_send},
      {within(s.new_day_start_hour, 0, 23), invalid_new_day_start_hour},
      {is_desired_retention(s.desired_retention), invalid_desired_retention},
  }};
  for (const Check& check : checks) {
    if (!check.accepted) return std::unexpected(check.refusal());
  }
  return {};
}

}  // namespace tamrel
