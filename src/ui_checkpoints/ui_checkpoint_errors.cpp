#include "ui_checkpoints/ui_checkpoint_errors.h"

namespace tamrel::ui_checkpoint_error {

namespace {
constexpr const char* kInvalid = "invalid_ui_checkpoint";
}

CommandError unsupported_format() {
  return {"unsupported_ui_checkpoint", "The device restoration checkpoint uses an unsupported format."};
}

CommandError invalid_workspace() { return {kInvalid, "The restored Flashcards workspace is invalid."}; }

CommandError destination_not_flashcards() {
  return {kInvalid, "Only Flashcards destinations may contain workspace or deck state."};
}

CommandError invalid_practice_position() { return {kInvalid, "The restored practice position is invalid."}; }

CommandError invalid_analytics_range() { return {kInvalid, "The restored analytics range is invalid."}; }

CommandError too_many_identifiers() {
  return {kInvalid, "The device restoration checkpoint contains too many identifiers."};
}

CommandError too_large() {
  return {"ui_checkpoint_too_large", "The device restoration checkpoint is larger than the supported limit."};
}

CommandError invalid_path() { return {"invalid_ui_checkpoint_path", "The device restoration directory is invalid."}; }

}  // namespace tamrel::ui_checkpoint_error
