#!/usr/bin/env bash
# The study scope, progress queries, practice, card bulk, question-note and tutor project
# commands on the wire: a refused input answers exactly one line with the shell's
# invalid-arguments text (the study scope's own refusal where the scope is at fault), an input
# that decodes answers the interim record (the operations are not built yet), and none of these
# commands is still `unavailable`.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_support.sh"

unavailable='{"code":"native_command_unavailable","message":"This feature is not available in this build yet. This request was not executed."}'
# The shell's invalid-arguments text for KEY (default `input`).
args() { printf 'invalid args `%s` for command `%s`: %s' "${3:-input}" "$1" "$2"; }

requests=(
  '{"id":1,"cmd":"get_semantic_preparation","args":{"input":{"scope":{"kind":"deck"},"bogus":1}}}'
  '{"id":2,"cmd":"get_semantic_preparation","args":{"input":{"scope":["library",null],"includeConversations":null}}}'
  '{"id":3,"cmd":"get_semantic_preparation","args":{"input":{"scope":{"kind":"selection","members":[["document","0123456789abcdef0123456789ABCDEF"],["deck","0123456789abcdef0123456789abcdef"]]}}}}'
  '{"id":4,"cmd":"search_cards","args":{"input":{"limit":null}}}'
  '{"id":5,"cmd":"get_review_log","args":{"input":{},"before":{}}}'
  '{"id":6,"cmd":"get_progress_overview","args":{"input":{"highlightedSessionId":"s"}}}'
  '{"id":7,"cmd":"submit_practice_review","args":{"input":["s","c","u","good",1500]}}'
  '{"id":8,"cmd":"submit_practice_review","args":{"input":["s","c","u","good",1500,3]}}'
  '{"id":9,"cmd":"save_practice_question_answer","args":{"input":{"target":["s","c","i"],"request":{"mutationId":"m","expectedRevision":0,"answer":{"schemaVersion":1,"instanceId":"i","response":{"kind":"image_occlusion"}}}}}}'
  '{"id":10,"cmd":"transfer_cards","args":{"input":{"noteIds":[],"targetDeckId":"d","mode":"move","skipDuplicates":0}}}'
  '{"id":11,"cmd":"analyze_bulk_cards","args":{"input":{"deckId":"d","rows":[["q","a"],{"question":"q2"}]}}}'
  '{"id":12,"cmd":"save_question_note","args":{"input":["o",null,null,"d","{}",[],false]}}'
  '{"id":13,"cmd":"create_tutor_conversation","args":{"input":{"operationId":"o","title":"t"}}}'
  '{"id":14,"cmd":"change_tutor_memory","args":{"input":["o","c",1,"Forget_earlier"]}}'
  '{"id":15,"cmd":"get_tutor_image_input","args":{"input":{}}}'
  '{"id":16,"cmd":"get_review_log","args":{"input":[],"before":null}}'
  '{"id":17,"cmd":"get_review_log","args":{"input":{"range":"7d"},"before":[1,2,"r"]}}'
  '{"id":18,"cmd":"get_review_log","args":{"before":[1,2,"r"]}}'
  '{"id":19,"cmd":"create_tutor_project","args":{"input":["o","t","d","i",{"kind":"selection","members":[["guide","0123456789abcdef0123456789abcdef"],["guide","0123456789abcdef0123456789abcdef"]]}]}}'
)
expected=(
  "{\"id\":1,\"err\":\"$(args get_semantic_preparation 'Select study material.')\"}"
  "{\"id\":2,\"err\":\"$(args get_semantic_preparation 'invalid type: unit value, expected a boolean')\"}"
  "{\"id\":3,\"err\":$unavailable}"
  "{\"id\":4,\"err\":\"$(args search_cards 'invalid type: unit value, expected i64')\"}"
  "{\"id\":5,\"err\":\"$(args get_review_log 'missing field `reviewedAt`' before)\"}"
  "{\"id\":6,\"err\":\"$(args get_progress_overview 'unknown field `highlightedSessionId`, expected one of `range`, `subjectIds`, `deckIds`, `tagIds`, `customStartLocalDate`, `customEndLocalDate`')\"}"
  "{\"id\":7,\"err\":\"$(args submit_practice_review 'invalid length 5, expected struct SubmitReviewInput with 7 elements')\"}"
  "{\"id\":8,\"err\":$unavailable}"
  "{\"id\":9,\"err\":\"$(args save_practice_question_answer 'unknown variant `image_occlusion`, expected one of `single_choice`, `select_all`, `true_false`, `matching`, `grouping`, `ordering`')\"}"
  "{\"id\":10,\"err\":\"$(args transfer_cards 'invalid type: integer `0`, expected a boolean')\"}"
  "{\"id\":11,\"err\":\"$(args analyze_bulk_cards 'missing field `answer`')\"}"
  "{\"id\":12,\"err\":\"$(args save_question_note 'invalid length 7, expected struct SaveQuestionNoteInput with 9 elements')\"}"
  "{\"id\":13,\"err\":\"$(args create_tutor_conversation 'missing field `scope`')\"}"
  "{\"id\":14,\"err\":\"$(args change_tutor_memory 'unknown variant `Forget_earlier`, expected one of `enable_history`, `disable_history`, `allow_retrieval`, `deny_retrieval`, `forget_earlier`')\"}"
  "{\"id\":15,\"err\":$unavailable}"
  "{\"id\":16,\"err\":$unavailable}"
  "{\"id\":17,\"err\":$unavailable}"
  "{\"id\":18,\"err\":\"$(args get_review_log 'command get_review_log missing required key input')\"}"
  "{\"id\":19,\"err\":\"$(args create_tutor_project 'Study source selections must be distinct and canonically ordered.')\"}"
)
D=$(new_data_dir)
out="$scratch/answers"
status=0
printf '%s\n' "${requests[@]}" | headless --data-dir "$D" >"$out" || status=$?
check "runner exit status" 0 "$status"
check_answers_by_id "$out" expected
check "no answer is ok" 0 "$(grep -c '"ok"' "$out" || true)"

# The commands wired here are all decoded now.
commands=(get_semantic_preparation get_analytics get_review_log get_progress_overview get_progress_forecast
  get_progress_card_strength get_progress_subjects get_progress_topics get_progress_sessions
  get_progress_question_types list_tags search_cards list_matching_cards mark_practice_card_viewed
  mark_practice_card_revealed submit_practice_review get_practice_question_attempt check_practice_question_answer
  save_practice_question_answer reveal_practice_question_answer remediate_practice_question
  submit_practice_question_review find_duplicate_cards analyze_bulk_cards bulk_create_cards transfer_cards
  bulk_tag_cards save_question_note preview_question_draft create_tutor_project update_tutor_project
  set_tutor_project_archived delete_tutor_project create_tutor_conversation create_tutor_project_conversation
  change_tutor_memory get_tutor_figure get_tutor_image_input)
check "commands listed" 38 "${#commands[@]}"
check_not_unavailable commands
finish
