#!/usr/bin/env bash
# The input records of the remaining command groups through the runner: synchronous commands
# answer the shell's invalid-arguments text; the two study-guide canvas and PDF commands, though
# asynchronous, answer it too; other asynchronous commands answer "serialization_error" with the
# decoding message only in the log; records that decode answer the interim record. None of the
# 112 commands of these groups is still `unavailable`.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_support.sh"

unavailable='{"code":"native_command_unavailable","message":"This feature is not available in this build yet. This request was not executed."}'
serialization='{"code":"serialization_error","message":"The card content could not be read or saved."}'

# Synchronous commands, and the two asynchronous ones that decode the synchronous way.
D=$(new_data_dir)
requests=(
  '{"id":1,"cmd":"list_deck_card_summaries","args":{"input":{"deckId":"d","limit":10.0}}}'
  '{"id":2,"cmd":"start_device_pairing","args":{"input":{"selection":[true,true,true]}}}'
  '{"id":3,"cmd":"list_study_guide_page","args":{"input":{"limit":null}}}'
  '{"id":4,"cmd":"apply_schedule_action","args":{"input":{"mutationId":"m","cardIds":[],"action":"a","rescheduleIntent":{"kind":"calendar_days","days":3,"date":"d"}}}}'
  '{"id":5,"cmd":"apply_material_ink_changes","args":{"input":{"material":{"kind":"lesson","lessonId":"a"},"changes":[{"op":"Put"}]}}}'
  '{"id":6,"cmd":"merge_decks","args":{"input":{"operationId":"o","sourceDeckId":"s","destinationDeckId":"d","sourceRevision":1,"destinationRevision":1}}}'
  '{"id":7,"cmd":"cancel_device_sync_session","args":{"input":{}}}'
  '{"id":8,"cmd":"begin_study_target_bundle","args":{"input":{"operationId":"o","target":{"kind":"deck","id":"x"}}}}'
  '{"id":9,"cmd":"resolve_document_source_selection","args":{"input":{"documents":[{"documentId":"d","ranges":null}]}}}'
  '{"id":10,"cmd":"save_collection_study_guide_overlay","args":{"input":{"collectionId":"c","guideId":"g","overlayKind":"note","richDoc":null,"plainText":""}}}'
  '{"id":11,"cmd":"prepare_collection_study_guide_pdf","args":{"input":{"documentId":"d","operationId":"o"}}}'
  '{"id":12,"cmd":"list_deck_card_summaries","args":{"input":["d"]}}'
  '{"id":13,"cmd":"list_study_guide_page","args":{"input":{"subject":{"kind":"subject","subjectId":"s","extra":1}}}}'
  '{"id":14,"cmd":"save_collection_study_guide_overlay","args":{"input":{"collectionId":"c","guideId":"g","overlayKind":"highlight","richDoc":null,"plainText":""}}}'
  '{"id":15,"cmd":"apply_schedule_action","args":{"input":{"mutationId":"m","cardIds":[],"action":"a","rescheduleIntent":{"kind":"tomorrow","days":3}}}}'
  '{"id":16,"cmd":"open_document_study_guide_pdf","args":{"input":{}}}'
  '{"id":17,"cmd":"get_document_study_guide_canvas","args":{}}'
  '{"id":18,"cmd":"get_document_study_guide_canvas","args":{"input":{"documentId":"d","theme":"sage"}}}'
)
expected=(
  '{"id":1,"err":"invalid args `input` for command `list_deck_card_summaries`: invalid type: floating point `10.0`, expected i64"}'
  '{"id":2,"err":"invalid args `input` for command `start_device_pairing`: invalid length 5, expected struct SyncSelection with 7 elements"}'
  '{"id":3,"err":"invalid args `input` for command `list_study_guide_page`: invalid type: unit value, expected i64"}'
  '{"id":4,"err":"invalid args `input` for command `apply_schedule_action`: unknown field `date`, expected `days`"}'
  '{"id":5,"err":"invalid args `input` for command `apply_material_ink_changes`: unknown variant `Put`, expected `put` or `delete`"}'
  '{"id":6,"err":"invalid args `input` for command `merge_decks`: missing field `expectedSourceNoteCount`"}'
  '{"id":7,"err":"invalid args `input` for command `cancel_device_sync_session`: missing field `sessionId`"}'
  '{"id":8,"err":"invalid args `input` for command `begin_study_target_bundle`: unknown variant `deck`, expected `document` or `collection`"}'
  '{"id":9,"err":"invalid args `input` for command `resolve_document_source_selection`: invalid type: unit value, expected a sequence"}'
  '{"id":10,"err":"invalid args `input` for command `save_collection_study_guide_overlay`: unknown variant `note`, expected one of `guide_note`, `topic_note`, `title_override`, `body_override`, `highlight`"}'
  '{"id":11,"err":"invalid args `input` for command `prepare_collection_study_guide_pdf`: unknown field `documentId`, expected one of `collectionId`, `operationId`, `includeAnnotations`, `theme`"}'
  '{"id":12,"err":{"code":"invalid_identifier","message":"The deck identifier is invalid."}}'
  "{\"id\":13,\"err\":$unavailable}"
  "{\"id\":14,\"err\":$unavailable}"
  "{\"id\":15,\"err\":$unavailable}"
  '{"id":16,"err":"invalid args `input` for command `open_document_study_guide_pdf`: missing field `documentId`"}'
  '{"id":17,"err":"invalid args `input` for command `get_document_study_guide_canvas`: command get_document_study_guide_canvas missing required key input"}'
  "{\"id\":18,\"err\":$unavailable}"
)
run_expecting synchronous "$D" requests expected
check "refusals of these commands log no serialization failure" 0 \
  "$(grep -c serialization_failed "$D/diagnostics/tamrel.jsonl" || true)"

# Asynchronous: the answer line, and the decoding message only in the log.
D=$(new_data_dir)
requests=(
  '{"id":1,"cmd":"write_podcast","args":{"input":{"subjectId":"s","lessonIds":[],"targetMinutes":5,"voices":["a"],"operationId":"o"}}}'
  '{"id":2,"cmd":"prepare_notebook_pdf","args":{"input":{"notebookId":"n","operationId":"o","boards":"split"}}}'
  '{"id":3,"cmd":"render_document_page_tile","args":{"input":{"documentId":"d","pageNumber":1,"pageWidth":10,"pageHeight":10,"left":-1,"top":0,"width":1,"height":1}}}'
  '{"id":4,"cmd":"stage_document_clip","args":{"input":{"draftId":"a","documentId":"d","pageNumber":1,"pageWidth":612,"pageHeight":792,"x":0,"y":0,"width":1,"height":1}}}'
  '{"id":5,"cmd":"import_media","args":{"input":null}}'
)
expected=(
  "{\"id\":1,\"err\":$serialization}"
  "{\"id\":2,\"err\":$serialization}"
  "{\"id\":3,\"err\":$serialization}"
  "{\"id\":4,\"err\":$unavailable}"
  "{\"id\":5,\"err\":$serialization}"
)
logged=(
  '"serializationError":"invalid length 1, expected an array of length 2"'
  '"serializationError":"invalid type: unit variant, expected newtype variant"'
  '"serializationError":"invalid value: integer `-1`, expected u32"'
  '"serializationError":"invalid type: unit value, expected struct ImportMediaInput"'
)
run_expecting asynchronous "$D" requests expected
log="$D/diagnostics/tamrel.jsonl"
for text in "${logged[@]}"; do
  grep -Fq -- "$text" "$log" || check "logged decoding message" "$text" "(missing)"
done
check "one serialization_failed record per decoding failure" "${#logged[@]}" \
  "$(grep -c '"event":"serialization_failed"' "$log")"
if grep -q 'expected' "$scratch/asynchronous-answers"; then
  check "decoding messages stay out of the answers" "" "$(grep 'expected' "$scratch/asynchronous-answers")"
fi

# Every command of these groups is decode-only or implemented.
names="$scratch/names.txt"
cat >"$names" <<'NAMES'
join_device_pairing
import_media
read_media_asset
transcribe_speech
install_device_voice
stream_select_and_stage_external_import
stream_select_and_stage_external_imports
share_prepared_export
stream_publish_prepared_export
prepare_library_backup_async
stage_image_collection_file
stage_image_collection_file_chunk
import_deck
find_document_figures
read_document_figures
generate_document_study_guide
read_document_source_asset
render_document_page_tile
prepare_annotated_pdf
get_document_page_text
prepare_occlusion_image
preview_occlusion_image
write_subject_course
update_lesson_from_sources
write_podcast
narrate_podcast_turn
write_lesson_lecture_script
narrate_lecture_part
narrate_lesson_step
try_speech_voice
run_document_flashcard_generation
stage_document_clip
prepare_notebook_pdf
read_practice_occlusion_image
inspect_image_set
import_image_set
get_image_set
get_image_set_preview
set_image_set_filters
amend_image_set
prepare_image_set
list_deck_card_summaries
merge_decks
create_document_collection
update_document_collection
delete_document_collection
add_document_collection_membership
move_document_collection_membership
remove_document_collection_membership
set_document_collection_ranges
resolve_document_source_selection
resolve_device_sync_conflict
remove_device_sync_peer
update_device_sync_name
cancel_device_sync_session
start_device_pairing
record_webview_diagnostic
record_webview_diagnostic_batch
get_practice_workload
start_card_practice
get_practice_card_window
refresh_practice_after_card_edit
start_selected_practice
delete_document
rename_document
start_document_preparation
get_document_annotations
apply_document_annotation_changes
dismiss_incoming_share
list_study_guide_page
get_document_study_guide
get_document_learning_plan
get_document_study_guide_reading
open_document_study_guide_section
set_document_study_guide_section_read
delete_document_study_guide
save_document_study_guide_overlay
discard_document_study_guide_overlay
prepare_document_study_guide_pdf
prepare_collection_study_guide_pdf
get_document_study_guide_canvas
open_document_study_guide_pdf
get_document_topic_card_ids
get_document_topic_card_projection
create_deck
set_deck_archived
update_deck
list_subject_lessons
save_lesson_progress
get_lesson
get_lesson_lecture
create_deck_folder
update_deck_folder
delete_deck_folder
move_deck_folder
move_deck_in_library
get_material_ink
apply_material_ink_changes
import_document
resume_practice_session
begin_study_target_bundle
get_study_target_bundle
get_collection_study_guide
save_collection_study_guide_overlay
link_card_note_to_annotation
get_card_mark_source
get_document_marked_cards
get_document_figures
set_document_figure_hidden
set_document_figures_use_images
delete_cards
apply_schedule_action
NAMES
listing="$scratch/commands"
headless --list-commands >"$listing"
check "commands of these groups listed" 112 "$(grep -cFf <(sed 's/$/\t/' "$names") "$listing")"
check "commands of these groups still unavailable" 0 \
  "$(grep -Ff <(sed 's/$/\t/' "$names") "$listing" | cut -f4 | grep -c unavailable || true)"
finish
