#!/usr/bin/env bash
# Decode-only arms: synchronous commands answer the shell's invalid-arguments text; asynchronous
# ones answer "serialization_error" and log the decoding message as the "serialization_failed"
# record's `serializationError`; a record that decodes answers the interim record. None of the
# commands of these records is still `unavailable`.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_support.sh"

unavailable='{"code":"native_command_unavailable","message":"This feature is not available in this build yet. This request was not executed."}'
serialization='{"code":"serialization_error","message":"The card content could not be read or saved."}'

# Synchronous: exact answer lines.
D=$(new_data_dir)
requests=(
  '{"id":1,"cmd":"open_editor_draft","args":{}}'
  '{"id":2,"cmd":"open_editor_draft","args":{"input":{"operationId":"x","draftKind":"Card"}}}'
  '{"id":3,"cmd":"open_editor_draft","args":{"input":{"operationId":"o","draftKind":"card","initialPayload":{},"extra":1}}}'
  '{"id":4,"cmd":"save_editor_draft","args":{"input":["d",1,1]}}'
  '{"id":5,"cmd":"save_editor_draft","args":{"input":{"draftId":"d","revision":1.0,"payloadSchemaVersion":1,"payload":{}}}}'
  '{"id":6,"cmd":"save_editor_draft","args":{"input":{"draftId":"d","revision":1,"payloadSchemaVersion":1,"payload":{},"assetIds":null}}}'
  '{"id":7,"cmd":"save_editor_draft","args":{"input":["d",1,1,{}]}}'
  '{"id":8,"cmd":"open_editor_draft","args":{"input":{"operationId":"o","draftKind":"bulk_cards","initialPayload":null}}}'
)
expected=(
  '{"id":1,"err":"invalid args `input` for command `open_editor_draft`: command open_editor_draft missing required key input"}'
  '{"id":2,"err":"invalid args `input` for command `open_editor_draft`: unknown variant `Card`, expected one of `card`, `template`, `bulk_cards`, `ai_profile`"}'
  '{"id":3,"err":"invalid args `input` for command `open_editor_draft`: unknown field `extra`, expected one of `operationId`, `draftKind`, `targetEntityId`, `contextEntityId`, `baseRevision`, `payloadSchemaVersion`, `initialPayload`"}'
  '{"id":4,"err":"invalid args `input` for command `save_editor_draft`: invalid length 3, expected struct SaveEditorDraftInput with 5 elements"}'
  '{"id":5,"err":"invalid args `input` for command `save_editor_draft`: invalid type: floating point `1.0`, expected i64"}'
  '{"id":6,"err":"invalid args `input` for command `save_editor_draft`: invalid type: unit value, expected a sequence"}'
  '{"id":7,"err":{"code":"invalid_identifier","message":"The editor draft identifier is invalid."}}'
  '{"id":8,"err":{"code":"invalid_identifier","message":"The editor draft operation identifier is invalid."}}'
)
run_expecting synchronous "$D" requests expected
check "synchronous failures log nothing" 0 "$(grep -c serialization_failed "$D/diagnostics/tamrel.jsonl" || true)"

# Asynchronous: the answer line, and the decoding message only in the log.
D=$(new_data_dir)
requests=(
  '{"id":1,"cmd":"send_tutor_turn","args":{}}'
  '{"id":2,"cmd":"send_tutor_turn","args":{"input":null}}'
  '{"id":3,"cmd":"send_tutor_turn","args":{"input":{"operationId":"o","conversationId":"c","expectedRevision":3,"mode":"Hint","text":""}}}'
  '{"id":4,"cmd":"send_tutor_turn","args":{"input":{"operationId":"o","conversationId":"c","expectedRevision":3,"mode":"hint","text":""}}}'
  '{"id":5,"cmd":"preview_semantic_preparation","args":{"input":{"scope":{"kind":"deck"}}}}'
  '{"id":6,"cmd":"generate_more_pdf_flashcards","args":{"input":{"documentId":"d","generationInstructions":"a\fb"}}}'
)
expected=(
  '{"id":1,"err":"invalid args `input` for command `\"send_tutor_turn\"`: command \"send_tutor_turn\" missing required key input"}'
  "{\"id\":2,\"err\":$serialization}"
  "{\"id\":3,\"err\":$serialization}"
  "{\"id\":4,\"err\":$unavailable}"
  "{\"id\":5,\"err\":$serialization}"
  "{\"id\":6,\"err\":$serialization}"
)
logged=(
  '"serializationError":"invalid type: unit value, expected struct TutorTurnInput"'
  '"serializationError":"unknown variant `Hint`, expected one of `explain`, `hint`, `quiz`, `answer`"'
  '"serializationError":"Select study material."'
  '"serializationError":"Generation instructions contain unsupported control characters. Use ordinary text, tabs, and line breaks."'
)
run_expecting asynchronous "$D" requests expected
log="$D/diagnostics/tamrel.jsonl"
for text in "${logged[@]}"; do
  grep -Fq -- "$text" "$log" || check "logged decoding message" "$text" "(missing)"
done
check "one serialization_failed record per decoding failure" "${#logged[@]}" "$(grep -c '"event":"serialization_failed"' "$log")"
answers="$scratch/asynchronous-answers"
if grep -q 'unit value' "$answers"; then check "decoding messages stay out of the answers" "" "$(grep 'unit value' "$answers")"; fi

# None of these commands is left unavailable.
commands=(write_source_notes generate_more_pdf_flashcards draft_mark_question
  compose_study_target_bundle list_embedding_models test_embedding_profile draft_tutor_answer_cards speak_tutor_reply
  send_tutor_turn preview_semantic_preparation prepare_semantic_material search_semantic_material
  prepare_collection_synthesis)
listing="$scratch/commands"
headless --list-commands >"$listing"
for c in "${commands[@]}"; do
  check "status of $c" "decode-only" "$(grep -P "^$c\t" "$listing" | cut -f4)"
done
for c in open_editor_draft save_editor_draft; do
  check "status of $c" "implemented" "$(grep -P "^$c\t" "$listing" | cut -f4)"
done
finish
