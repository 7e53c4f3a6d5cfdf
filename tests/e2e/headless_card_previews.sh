#!/usr/bin/env bash
# The draft previews of the card editor through the runner, and the library open with the real
# card content checks: previews answer the cards and questions a draft would make and write
# nothing; a stored basic note with valid sides opens, one with an empty side is refused.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_support.sh"

data_dir=$(new_data_dir)
doc() { printf '{"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"%s"}]}]}' "$1"; }
a=$(printf 'a%.0s' {1..32})
b=$(printf 'b%.0s' {1..32})
question=$(jq -cn --argjson p "$(doc 'What is 2+2?')" --argjson f "$(doc 4)" --argjson v "$(doc 5)" --arg a "$a" \
  --arg b "$b" '{schemaVersion:1,question:{kind:"single_choice",prompt:$p,options:[{id:$a,content:$f},{id:$b,content:$v}],correctOptionId:$a}}')
as_string() { jq -Rn --arg q "$1" '$q'; }
one_option=$(jq -c '.question.options|=.[0:1]' <<<"$question")
version_two=$(jq -c '.schemaVersion=2' <<<"$question")

requests=(
  '{"id":1,"cmd":"preview_card_draft","args":{"input":{"cardType":"cloze","clozeSource":"{{c1:: a }} and {{c2::b}} and {{c1::c}}","clozeMode":"all_together"}}}'
  '{"id":2,"cmd":"preview_card_draft","args":{"input":{"cardType":"cloze","clozeSource":"no marker here"}}}'
  '{"id":3,"cmd":"preview_card_draft","args":{"input":{"cardType":"cloze","clozeSource":"{{c1::}} and {{c2::b}}"}}}'
  '{"id":4,"cmd":"preview_card_draft","args":{"input":{"cardType":"basic","frontDoc":'"$(doc Q)"',"backDoc":'"$(doc A)"',"reverseEnabled":true}}}'
  '{"id":5,"cmd":"preview_question_draft","args":{"input":{"definitionJson":'"$(as_string "$question")"',"response":{"kind":"single_choice","selectedOptionId":"'"$a"'"}}}}'
  '{"id":6,"cmd":"preview_question_draft","args":{"input":{"definitionJson":'"$(as_string "$question")"'}}}'
  '{"id":7,"cmd":"preview_question_draft","args":{"input":{"definitionJson":'"$(as_string "$one_option")"'}}}'
  '{"id":8,"cmd":"preview_question_draft","args":{"input":{"definitionJson":'"$(as_string "$version_two")"'}}}'
  '{"id":9,"cmd":"preview_question_draft","args":{"input":{"definitionJson":"{}"}}}'
)
out="$scratch/answers"
printf '%s\n' "${requests[@]:0:1}" | headless --data-dir "$data_dir" --fake-platform >/dev/null 2>&1
before=$(sha256sum "$data_dir/library.sqlite3" | cut -c1-64)
printf '%s\n' "${requests[@]}" | headless --data-dir "$data_dir" --fake-platform >"$out" 2>/dev/null
check "the library file is unchanged by previews" "$before" "$(sha256sum "$data_dir/library.sqlite3" | cut -c1-64)"

answer() { grep -E "^\{\"id\":$1," "$out" || true; }
check "all-together preview" \
  '{"id":1,"ok":[{"presentationKey":"cloze:all","presentationLabel":"All blanks","cardLabel":"Fill in the blank · all blanks","frontDoc":{"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"[…] and […] and […]"}]}]},"backDoc":{"type":"doc","content":[{"type":"paragraph","content":[{"type":"text","text":"a · c · b"}]},{"type":"paragraph"},{"type":"paragraph","content":[{"type":"text","text":"Complete statement: a and b and c"}]}]},"frontText":"[…] and […] and […]","backText":"a · c · b\n\nComplete statement: a and b and c"}]}' \
  "$(answer 1)"
check "no marker" '{"id":2,"err":{"code":"missing_cloze_blank","message":"Mark at least one word or phrase as a blank."}}' \
  "$(answer 2)"
check "empty marker" \
  '{"id":3,"err":{"code":"invalid_cloze_marker","message":"A fill-in-the-blank marker is incomplete or nested. Select text and use Mark as blank instead of typing marker braces manually."}}' \
  "$(answer 3)"
check "basic preview" '[["forward","Forward","Basic","Q","A"],["reverse","Reverse","Reverse","A","Q"]]' \
  "$(answer 4 | jq -c '.ok|map([.presentationKey,.presentationLabel,.cardLabel,.frontText,.backText])')"
check "question preview" "[\"single_choice\",[\"$b\",\"$a\"],\"correct\"]" \
  "$(answer 5 | jq -c '.ok|[.question.kind,(.question.options|map(.id)),.evaluation.verdict]')"
check "question preview without a response" null "$(answer 6 | jq -c '.ok.evaluation')"
check "one option" '{"id":7,"err":{"code":"invalid_question","message":"The question has an unsupported number of items."}}' \
  "$(answer 7)"
check "version 2" \
  '{"id":8,"err":{"code":"unsupported_question_version","message":"This question version is not supported."}}' \
  "$(answer 8)"
check "empty object" \
  '{"id":9,"err":{"code":"invalid_question","message":"The question has an unsupported or malformed structure."}}' \
  "$(answer 9)"

listing="$scratch/listing"
headless --list-commands >"$listing"
check "preview commands implemented" "$(printf 'implemented\nimplemented')" \
  "$(grep -P '^preview_(card|question)_draft\t' "$listing" | cut -f4)"

sqlite3 "$data_dir/library.sqlite3" "insert into notes(id,deck_id,note_type,front_doc,back_doc,front_text,back_text,created_at,updated_at) values('$a','$b','basic','$(doc Q)','$(doc A)','Q','A',1,1)"
status=0
headless --data-dir "$data_dir" </dev/null >/dev/null 2>&1 || status=$?
check "a library with a valid basic note opens" 0 "$status"
sqlite3 "$data_dir/library.sqlite3" "update notes set front_doc='{\"type\":\"doc\",\"content\":[]}' where id='$a'"
status=0
headless --data-dir "$data_dir" </dev/null >/dev/null 2>&1 || status=$?
check "a library whose note has an empty side is refused" 78 "$status"
finish
