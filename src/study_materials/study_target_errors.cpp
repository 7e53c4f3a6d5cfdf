#include "study_materials/study_target_errors.h"

namespace tamrel::study_target_errors {

CommandError invalid_overlay_revision() {
  return {"invalid_study_target", "The collection study-guide overlay revision was invalid."};
}

CommandError overlay_changed() {
  return {"collection_study_guide_overlay_changed",
          "This collection study-guide annotation changed before it could be removed."};
}

}  // namespace tamrel::study_target_errors
