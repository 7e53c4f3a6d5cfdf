#!/usr/bin/env bash
# The subject, filing, deletion-undo, deck-export and operation-handle commands on the wire: a
# refused input answers exactly one line with the shell's invalid-arguments text, an input that
# decodes answers the interim record where the operation is not built yet (the subject commands'
# own checks answer otherwise), and the runner goes on with the next line. None of these commands is still `unavailable`.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_support.sh"

unavailable='{"code":"native_command_unavailable","message":"This feature is not available in this build yet. This request was not executed."}'
# The shell's invalid-arguments text; a quote inside MESSAGE is given escaped, as JSON writes it.
args() { printf 'invalid args `input` for command `%s`: %s' "$1" "$2"; }

requests=(
  '{"id":1,"cmd":"undo_deletion","args":{"input":{"undoToken":"a","x":1}}}'
  '{"id":2,"cmd":"undo_deletion","args":{"input":["a","b"]}}'
  '{"id":3,"cmd":"undo_deletion","args":{"input":null}}'
  '{"id":4,"cmd":"undo_deletion","args":{}}'
  '{"id":5,"cmd":"undo_deletion","args":{"input":{"undoToken":5,"undoToken":"a"},"extra":true}}'
  '{"id":6,"cmd":"rename_subject","args":{"input":{"subjectId":"s","name":"n"}}}'
  '{"id":7,"cmd":"move_deck_to_subject","args":{"input":["d",null,null]}}'
  '{"id":8,"cmd":"create_subject","args":{"input":{"name":"","expectedLibraryRevision":9223372036854775808}}}'
  '{"id":9,"cmd":"save_selection_as_deck","args":{"input":{"operationId":"o","name":"n","noteIds":[],"deckId":"d"}}}'
  '{"id":10,"cmd":"cancel_subject_course_writing","args":{"input":"o"}}'
  '{"id":11,"cmd":"get_subject_course_writing_progress","args":{"input":{"operationId":"o","x":1}}}'
  '{"id":12,"cmd":"prepare_deck_export","args":{"input":["deck","op"]}}'
  '{"id":13,"cmd":"set_document_study_ranges","args":{"input":{"documentId":"d","ranges":["x"],"expectedDocumentFilingRevision":1}}}'
  '{"id":14,"cmd":"set_subject_left_out_documents","args":{"input":{"subjectId":"s","documentIds":[1],"expectedDocumentFilingRevision":1}}}'
  '{"id":15,"cmd":"move_deck_to_subject","args":{"input":{"deckId":"d","targetIndex":2.5,"expectedLibraryRevision":1}}}'
  '{"id":16,"cmd":"move_deck_to_subject","args":{"input":{"deckId":"d","expectedLibraryRevision":1},"other":{"nested":[1]}}}'
  '{"id":17,"cmd":"set_document_study_ranges","args":{"input":["d",[["page",1,4]],3]}}'
  '{"id":18,"cmd":"cancel_subject_course_writing","args":{"input":{"operationId":"o"}}}'
  '{"id":19,"cmd":"save_selection_as_deck","args":{"input":["o","n",null,["n1","n1"]]}}'
  '{"id":20,"cmd":"dismiss_subject_filing_review","args":{"input":{"entityKind":"Deck","entityId":"e"}}}'
  '{"id":21,"cmd":"delete_subject","args":{"input":{"subjectId":"s","revision":1,"expectedLibraryRevision":1.0}}}'
)
expected=(
  "{\"id\":1,\"err\":\"$(args undo_deletion 'unknown field `x`, expected `undoToken`')\"}"
  "{\"id\":2,\"err\":\"$(args undo_deletion 'invalid length 2, expected fewer elements in array')\"}"
  "{\"id\":3,\"err\":\"$(args undo_deletion 'invalid type: unit value, expected struct UndoDeletionInput')\"}"
  "{\"id\":4,\"err\":\"$(args undo_deletion 'command undo_deletion missing required key input')\"}"
  "{\"id\":5,\"err\":$unavailable}"
  "{\"id\":6,\"err\":\"$(args rename_subject 'missing field `revision`')\"}"
  "{\"id\":7,\"err\":\"$(args move_deck_to_subject 'invalid length 3, expected struct MoveDeckToSubjectInput with 4 elements')\"}"
  "{\"id\":8,\"err\":\"$(args create_subject 'invalid value: integer `9223372036854775808`, expected i64')\"}"
  "{\"id\":9,\"err\":\"$(args save_selection_as_deck 'unknown field `deckId`, expected one of `operationId`, `name`, `description`, `noteIds`')\"}"
  "{\"id\":10,\"err\":\"$(args cancel_subject_course_writing 'invalid type: string \"o\", expected struct CancelSubjectCourseWritingInput')\"}"
  "{\"id\":11,\"err\":\"$(args get_subject_course_writing_progress 'unknown field `x`, expected `operationId`')\"}"
  "{\"id\":12,\"err\":$unavailable}"
  "{\"id\":13,\"err\":\"$(args set_document_study_ranges 'invalid type: string \"x\", expected struct SourceRangeInput')\"}"
  "{\"id\":14,\"err\":\"$(args set_subject_left_out_documents 'invalid type: integer `1`, expected a string')\"}"
  "{\"id\":15,\"err\":\"$(args move_deck_to_subject 'invalid type: floating point `2.5`, expected i64')\"}"
  '{"id":16,"err":{"code":"invalid_identifier","message":"The deck identifier is invalid."}}'
  "{\"id\":17,\"err\":$unavailable}"
  "{\"id\":18,\"err\":$unavailable}"
  "{\"id\":19,\"err\":$unavailable}"
  "{\"id\":20,\"err\":$unavailable}"
  "{\"id\":21,\"err\":\"$(args delete_subject 'invalid type: floating point `1.0`, expected i64')\"}"
)
D=$(new_data_dir)
out="$scratch/answers"
status=0
printf '%s\n' "${requests[@]}" | headless --data-dir "$D" >"$out" || status=$?
check "runner exit status" 0 "$status"
check_answers_by_id "$out" expected
check "no answer is ok" 0 "$(grep -c '"ok"' "$out" || true)"

# None of these commands is left unavailable.
commands=(create_subject rename_subject move_subject delete_subject move_deck_to_subject move_document_to_subject
  set_document_study_ranges set_subject_left_out_documents dismiss_subject_filing_review undo_deletion
  save_selection_as_deck prepare_deck_export cancel_study_target_bundle cancel_subject_course_writing
  get_subject_course_writing_progress)
check_not_unavailable commands
finish
