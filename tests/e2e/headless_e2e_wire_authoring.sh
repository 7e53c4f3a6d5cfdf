#!/usr/bin/env bash
# The card-template, generation-policy, notebook, tutor-conversation, lesson, flashcard
# generation start and AI-settings commands on the wire: a refused input answers exactly one
# line with the shell's invalid-arguments text, or, for the two asynchronous commands, the
# "serialization_error" record with the decoding text in the diagnostics log; an input that
# decodes answers the interim record. A credential sent in the wrong place is never written back
# nor stored. None of these commands is still `unavailable`.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_support.sh"

unavailable='{"code":"native_command_unavailable","message":"This feature is not available in this build yet. This request was not executed."}'
serialization='{"code":"serialization_error","message":"The card content could not be read or saved."}'
# The shell's invalid-arguments text; a quote inside MESSAGE is given escaped, as JSON writes it.
args() { printf 'invalid args `input` for command `%s`: %s' "$1" "$2"; }
families='expected one of `recall`, `single_choice`, `select_all`, `true_false`, `matching`, `grouping`, `ordering`'
too_long='Generation instructions must fit within 16 KiB of UTF-8 text. Shorten the instructions before starting; they have not been truncated.'

line7=$(python3 -c 'import json; print(json.dumps({"id":7,"cmd":"start_document_flashcard_generation","args":{"input":{"documentId":"d","generationInstructions":"a"+" "*16384}}}))')
requests=(
  '{"id":1,"cmd":"create_card_template","args":{"input":["n"]}}'
  '{"id":2,"cmd":"update_card_template","args":{"input":["t",1,"n"]}}'
  '{"id":3,"cmd":"generate_cards_from_template","args":{"input":["d","t",1,[]]}}'
  '{"id":4,"cmd":"save_question_generation_policy","args":{"input":{"revision":1,"policy":{"weights":{"recall":65536}}}}}'
  '{"id":5,"cmd":"save_question_generation_policy","args":{"input":{"revision":1,"policy":{"allowedTypes":["recall",{"grouping":null},"Matching"]}}}}'
  '{"id":6,"cmd":"start_document_flashcard_generation","args":{"input":{"documentId":"d","generationInstructions":"a\u0085b"}}}'
  "$line7"
  '{"id":8,"cmd":"create_notebook","args":{"input":{"title":"t","paper":"grid","pageSize":"A4"}}}'
  '{"id":9,"cmd":"create_notebook","args":{"input":{"name":"t"}}}'
  '{"id":10,"cmd":"apply_notebook_item_changes","args":{"input":{"notebookId":"n","changes":[{"op":"Put"}]}}}'
  '{"id":11,"cmd":"put_notebook_in_folder","args":{"input":["n"]}}'
  '{"id":12,"cmd":"move_tutor_conversation","args":{"input":{"operationId":"o","conversationId":"c","expectedOrganizationRevision":9223372036854775808}}}'
  '{"id":13,"cmd":"get_lesson_slide_designs","args":{"input":{"lessonId":"l","theme":"Navy"}}}'
  '{"id":14,"cmd":"get_lesson_slide_designs","args":{}}'
  '{"id":15,"cmd":"get_lesson_slide_designs","args":{"input":["l",null]}}'
  '{"id":16,"cmd":"create_ai_provider_profile","args":{"input":["o","n","llama_cpp","http://127.0.0.1:8080"]}}'
  '{"id":17,"cmd":"set_ai_provider_credential","args":{"input":"sk-test-secret"}}'
  '{"id":18,"cmd":"set_ai_task_default","args":{"input":["op","tutor"]}}'
  '{"id":19,"cmd":"save_embedding_options","args":{"input":{"profileId":"p","modelId":"m","expectedRevision":0,"dimensions":-1,"inputPolicy":"automatic"}}}'
  '{"id":20,"cmd":"wait_for_openrouter_sign_in","args":{"input":{"attemptId":"a","profileId":"p"}}}'
  '{"id":21,"cmd":"get_podcast","args":{"input":{"podcastId":5}}}'
  # Beyond the issue's list: the key in the wrong place of the array form, and a form that decodes.
  '{"id":22,"cmd":"set_ai_provider_credential","args":{"input":["o","p",1,"k","sk-test-secret"]}}'
  '{"id":23,"cmd":"set_ai_provider_credential","args":{"input":["o","p","sk-test-secret","k","secure"]}}'
  '{"id":24,"cmd":"wait_for_openrouter_sign_in","args":{"input":["a"]}}'
)
expected=(
  "{\"id\":1,\"err\":\"$(args create_card_template 'invalid length 2, expected struct CreateCardTemplateInput with 6 elements')\"}"
  "{\"id\":2,\"err\":\"$(args update_card_template 'invalid length 4, expected struct UpdateCardTemplateInput with 8 elements')\"}"
  "{\"id\":3,\"err\":$unavailable}"
  "{\"id\":4,\"err\":\"$(args save_question_generation_policy 'invalid value: integer `65536`, expected u16')\"}"
  "{\"id\":5,\"err\":\"$(args save_question_generation_policy "unknown variant \`Matching\`, $families")\"}"
  "{\"id\":6,\"err\":\"$(args start_document_flashcard_generation 'Generation instructions contain unsupported control characters. Use ordinary text, tabs, and line breaks.')\"}"
  "{\"id\":7,\"err\":\"$(args start_document_flashcard_generation "$too_long")\"}"
  "{\"id\":8,\"err\":\"$(args create_notebook 'unknown variant `A4`, expected one of `letter`, `a4`, `wide`')\"}"
  "{\"id\":9,\"err\":\"$(args create_notebook 'unknown field `name`, expected one of `title`, `subjectId`, `paper`, `pageSize`, `layout`')\"}"
  "{\"id\":10,\"err\":\"$(args apply_notebook_item_changes 'unknown variant `Put`, expected `put` or `delete`')\"}"
  "{\"id\":11,\"err\":\"$(args put_notebook_in_folder 'invalid length 1, expected struct PutNotebookInFolderInput with 2 elements')\"}"
  "{\"id\":12,\"err\":\"$(args move_tutor_conversation 'invalid value: integer `9223372036854775808`, expected i64')\"}"
  "{\"id\":13,\"err\":$serialization}"
  "{\"id\":14,\"err\":\"$(args '\"get_lesson_slide_designs\"' 'command \"get_lesson_slide_designs\" missing required key input')\"}"
  "{\"id\":15,\"err\":$unavailable}"
  "{\"id\":16,\"err\":\"$(args create_ai_provider_profile 'invalid length 5, expected struct CreateAiProviderProfileInput with 12 elements')\"}"
  "{\"id\":17,\"err\":\"$(args set_ai_provider_credential 'invalid type: string \"[redacted]\", expected struct SetAiProviderCredentialInput')\"}"
  "{\"id\":18,\"err\":\"$(args set_ai_task_default 'invalid length 2, expected struct SetAiTaskDefaultInput with 5 elements')\"}"
  "{\"id\":19,\"err\":\"$(args save_embedding_options 'invalid value: integer `-1`, expected u64')\"}"
  "{\"id\":20,\"err\":$serialization}"
  "{\"id\":21,\"err\":\"$(args get_podcast 'invalid type: integer `5`, expected a string')\"}"
  "{\"id\":22,\"err\":\"$(args set_ai_provider_credential 'unknown variant `[redacted]`, expected `secure` or `session`')\"}"
  "{\"id\":23,\"err\":\"$(args set_ai_provider_credential 'invalid type: string \"[redacted]\", expected i64')\"}"
  "{\"id\":24,\"err\":$unavailable}"
)
D=$(new_data_dir)
out="$scratch/answers"
status=0
printf '%s\n' "${requests[@]}" | headless --data-dir "$D" >"$out" || status=$?
check "runner exit status" 0 "$status"
check_answers_by_id "$out" expected
check "no answer is ok" 0 "$(grep -c '"ok"' "$out" || true)"

# The asynchronous commands log what failed to decode.
log="$D/diagnostics/tamrel.jsonl"
check "slide designs decoding failure logged" 1 \
  "$(grep -F 'serialization_failed' "$log" | grep -cF 'unknown variant `Navy`, expected one of `navy`, `sage`, `slate`, `plum`' || true)"
check "sign-in decoding failure logged" 1 \
  "$(grep -F 'serialization_failed' "$log" | grep -cF 'unknown field `profileId`, expected `attemptId`' || true)"

# The credential is neither written back nor stored anywhere.
check "credential in the answers" 0 "$(grep -c sk-test-secret "$out" || true)"
check "credential in the data directory" "" "$(grep -rl sk-test-secret "$D" || true)"

# None of these commands is left unavailable.
commands=(create_card_template update_card_template preview_template_cards generate_cards_from_template
  save_question_generation_policy create_notebook get_notebook delete_notebook rename_notebook move_notebook_to_subject
  add_notebook_page delete_notebook_page move_notebook_page apply_notebook_item_changes create_note_folder
  rename_note_folder delete_note_folder put_notebook_in_folder pin_notebook get_semantic_source_citation
  rename_tutor_conversation move_tutor_conversation set_tutor_conversation_archived get_tutor_conversation
  delete_tutor_conversation get_lesson_slide_designs prepare_lesson_lecture_pptx answer_lesson_check
  get_lesson_lecture_script answer_lecture_question list_subject_podcasts get_podcast delete_podcast
  start_document_flashcard_generation create_ai_provider_profile update_ai_provider_profile delete_ai_provider_profile
  set_ai_provider_credential clear_ai_provider_credential save_openrouter_sign_in wait_for_openrouter_sign_in
  cancel_openrouter_sign_in save_embedding_options set_ai_task_default)
check "command count" 44 "${#commands[@]}"
check_not_unavailable commands
finish
