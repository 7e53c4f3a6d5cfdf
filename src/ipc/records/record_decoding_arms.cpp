#include "ipc/records/record_decoding_arms.h"

#include "ipc/dispatch/command_arms.h"
#include "ipc/records/course_writing_inputs.h"
#include "ipc/records/deck_inputs.h"
#include "ipc/records/subject_inputs.h"

namespace tamrel {

void register_record_decoding_arms(CommandArmRegistry& registry) {
  add_decode_only_arm<MoveDocumentToSubjectInput>(registry, "move_document_to_subject");
  add_decode_only_arm<SetDocumentStudyRangesInput>(registry, "set_document_study_ranges");
  add_decode_only_arm<SetSubjectLeftOutDocumentsInput>(registry, "set_subject_left_out_documents");
  add_decode_only_arm<DismissSubjectFilingReviewInput>(registry, "dismiss_subject_filing_review");
  add_decode_only_arm<UndoDeletionInput>(registry, "undo_deletion");
  add_decode_only_arm<SaveSelectionAsDeckInput>(registry, "save_selection_as_deck");
  add_decode_only_arm<PrepareDeckExportInput>(registry, "prepare_deck_export");
  add_decode_only_arm<CancelSubjectCourseWritingInput>(registry, "cancel_subject_course_writing");
  add_decode_only_arm<GetSubjectCourseWritingProgressInput>(registry, "get_subject_course_writing_progress");
}

}  // namespace tamrel
