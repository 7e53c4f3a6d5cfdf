#!/usr/bin/env bash
# The deck library through tamrel-headless: the first answers of a fresh library and the
# refusals of the deck, subject and deck-folder commands; a learner's run that files, archives
# and unfiles decks with the library revision advancing as it goes; the full-text index of a
# seeded deck following its archive state; the deck card list's search; and the eighteen
# commands listed as implemented.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_support.sh"

fixtures="$(dirname "${BASH_SOURCE[0]}")/fixtures"
D=$(new_data_dir)
run() { printf '%s\n' "$@" | headless --data-dir "$D" --fake-platform; }
answer() { run "$1" | grep -E '^\{"id":' ; }
DB() { sqlite3 "$D/library.sqlite3" "$1"; }
dump() { sqlite3 "$D/library.sqlite3" .dump | sha256sum; }
X=0123456789abcdef0123456789abcdef

requests=(
  '{"id":1,"cmd":"get_subject_library","args":{}}'
  '{"id":2,"cmd":"get_deck_library_organization","args":{}}'
  '{"id":3,"cmd":"list_decks","args":{}}'
  '{"id":4,"cmd":"create_deck","args":{"input":{"name":" \t\u3000 "}}}'
  '{"id":5,"cmd":"get_deck","args":{"deckId":"0123456789abcdef0123456789abcde"}}'
  '{"id":6,"cmd":"get_deck","args":{"deckId":"0123456789ABCDEF0123456789ABCDEF"}}'
  '{"id":7,"cmd":"update_deck","args":{"input":{"deckId":"'$X'","name":"x","revision":0}}}'
  '{"id":8,"cmd":"update_deck","args":{"input":{"deckId":"'$X'","name":"x","revision":3}}}'
  '{"id":9,"cmd":"list_deck_card_summaries","args":{"input":{"deckId":"'$X'","limit":101}}}'
  '{"id":10,"cmd":"list_deck_card_summaries","args":{"input":{"deckId":"'$X'","sort":"newest"}}}'
  '{"id":11,"cmd":"list_deck_card_summaries","args":{"input":{"deckId":"'$X'"}}}'
  '{"id":12,"cmd":"create_subject","args":{"input":{"name":"   ","expectedLibraryRevision":1}}}'
  '{"id":13,"cmd":"move_subject","args":{"input":{"subjectId":"'$X'","targetIndex":0,"expectedLibraryRevision":2}}}'
  '{"id":14,"cmd":"create_deck_folder","args":{"input":{"name":" ","expectedOrganizationRevision":0}}}'
  '{"id":15,"cmd":"create_deck_folder","args":{"input":{"name":"x","expectedOrganizationRevision":2}}}'
  '{"id":16,"cmd":"move_deck_folder","args":{"input":{"folderId":"'$X'","targetIndex":-1,"expectedOrganizationRevision":1}}}'
  '{"id":17,"cmd":"delete_deck_folder","args":{"input":{"folderId":"'$X'","revision":1,"expectedOrganizationRevision":1}}}'
  '{"id":18,"cmd":"move_deck_to_subject","args":{"input":{"deckId":"'$X'","subjectId":"'$X'","expectedLibraryRevision":1}}}'
)
expected=(
  '{"id":1,"ok":{"libraryRevision":1,"documentFilingRevision":1,"subjects":[],"decks":[],"documents":[],"studyRanges":[],"leftOutDocumentIds":[],"checkTheseCount":0}}'
  '{"id":2,"ok":{"revision":1,"folders":[],"placements":[]}}'
  '{"id":3,"ok":[]}'
  '{"id":4,"err":{"code":"invalid_deck_name","message":"Enter a name for the deck."}}'
  '{"id":5,"err":{"code":"invalid_identifier","message":"The deck identifier is invalid."}}'
  '{"id":6,"err":{"code":"deck_not_found","message":"That deck no longer exists."}}'
  '{"id":7,"err":{"code":"invalid_revision","message":"The deck revision is invalid."}}'
  '{"id":8,"err":{"code":"deck_changed","message":"This deck changed in another window. Reload it and try again."}}'
  '{"id":9,"err":{"code":"invalid_deck_card_page","message":"The requested deck-card page is invalid."}}'
  '{"id":10,"err":{"code":"invalid_deck_card_sort","message":"Sort deck cards by creation time or practice history."}}'
  '{"id":11,"ok":{"cards":[],"totalCount":0,"offset":0,"hasMore":false}}'
  '{"id":12,"err":{"code":"invalid_subject_name","message":"Enter a subject name of 1 to 120 characters."}}'
  '{"id":13,"err":{"code":"library_organization_changed","message":"The library changed. Reload it and try again."}}'
  '{"id":14,"err":{"code":"invalid_deck_folder_name","message":"Enter a name for the folder."}}'
  '{"id":15,"err":{"code":"library_organization_changed","message":"The deck library organization changed. Reload it and try again."}}'
  '{"id":16,"err":{"code":"invalid_library_target","message":"The requested library position is no longer available."}}'
  '{"id":17,"err":{"code":"deck_folder_not_found","message":"That deck folder no longer exists."}}'
  '{"id":18,"err":{"code":"subject_not_found","message":"That subject no longer exists."}}'
)
headless --data-dir "$D" --fake-platform </dev/null >/dev/null
before=$(dump)
out="$scratch/first-answers"
status=0
printf '%s\n' "${requests[@]}" | headless --data-dir "$D" --fake-platform >"$out" || status=$?
check "first run exit status" 0 "$status"
for line in "${expected[@]}"; do
  grep -Fxq -- "$line" "$out" || check "answer" "$line" "(missing)"
done
check "the refusals leave the library unchanged" "$before" "$(dump)"

# A learner's run, one runner call per step.
library=$(answer '{"id":1,"cmd":"create_subject","args":{"input":{"name":" Chemistry ","expectedLibraryRevision":1}}}')
check "a new subject" '[2,["Chemistry",1000,1]]' \
  "$(jq -c '.ok|[.libraryRevision,(.subjects[0]|[.name,.sortOrder,.revision])]' <<<"$library")"
S=$(jq -r '.ok.subjects[0].id' <<<"$library")
deck=$(answer '{"id":1,"cmd":"create_deck","args":{"input":{"name":"  Cells  "}}}')
check "a new deck" '["Cells",1,0,null,true]' \
  "$(jq -c '.ok|[.name,.revision,.sourceNoteCount,.archivedAt,(.createdAt==.updatedAt)]' <<<"$deck")"
D1=$(jq -r '.ok.id' <<<"$deck")
library=$(answer '{"id":1,"cmd":"get_subject_library","args":{}}')
check "the deck trigger advanced the library revision" 3 "$(jq '.ok.libraryRevision' <<<"$library")"
check "the new deck under No subject" '[{"deckId":"'$D1'","subjectId":null,"sortOrder":0}]' "$(jq -c '.ok.decks' <<<"$library")"
library=$(answer '{"id":1,"cmd":"move_deck_to_subject","args":{"input":{"deckId":"'$D1'","subjectId":"'$S'","expectedLibraryRevision":3}}}')
check "the deck filed in the subject" '[4,[{"deckId":"'$D1'","subjectId":"'$S'","sortOrder":1000}]]' \
  "$(jq -c '.ok|[.libraryRevision,.decks]' <<<"$library")"
archived=$(answer '{"id":1,"cmd":"set_deck_archived","args":{"input":{"deckId":"'$D1'","revision":1,"archived":true}}}')
check "the deck archived" '[2,true]' "$(jq -c '.ok|[.revision,(.archivedAt!=null)]' <<<"$archived")"
check "archiving advanced the library revision" 5 \
  "$(answer '{"id":1,"cmd":"get_subject_library","args":{}}' | jq '.ok.libraryRevision')"
D2=$(answer '{"id":1,"cmd":"create_deck","args":{"input":{"name":"Zoology"}}}' | jq -r '.ok.id')
check "an archived deck lists after an active one" '["'$D2'","'$D1'"]' \
  "$(answer '{"id":1,"cmd":"list_decks","args":{}}' | jq -c '[.ok[].id]')"
library=$(answer '{"id":1,"cmd":"delete_subject","args":{"input":{"subjectId":"'$S'","revision":1,"expectedLibraryRevision":6}}}')
check "the subject deleted, its deck unfiled" '[7,2,[],null]' \
  "$(jq -c '[.ok.libraryRevision,.ok.documentFilingRevision,.ok.subjects,.ok.decks[0].subjectId]' <<<"$library")"

# The search index of a seeded deck follows its archive state.
sed "s/@DECK@/$D2/g" "$fixtures/seed_cards.sql" | sqlite3 "$D/library.sqlite3"
check "every seeded note is indexed" 3 "$(DB "select count(*) from card_search_fts where deck_id='$D2'")"
answer '{"id":1,"cmd":"set_deck_archived","args":{"input":{"deckId":"'$D2'","revision":1,"archived":true}}}' >/dev/null
check "an archived deck has no index rows" 0 "$(DB "select count(*) from card_search_fts where deck_id='$D2'")"
check "an archived deck lists no cards" '{"cards":[],"totalCount":0,"offset":0,"hasMore":false}' \
  "$(answer '{"id":1,"cmd":"list_deck_card_summaries","args":{"input":{"deckId":"'$D2'"}}}' | jq -c '.ok')"
restored=$(answer '{"id":1,"cmd":"set_deck_archived","args":{"input":{"deckId":"'$D2'","revision":2,"archived":false}}}')
check "the restored deck counts its notes and due cards" '[3,3,3,null]' \
  "$(jq -c '.ok|[.sourceNoteCount,.generatedCardCount,.studyableDueCount,.archivedAt]' <<<"$restored")"
check "a restored deck is indexed again" 3 "$(DB "select count(*) from card_search_fts where deck_id='$D2'")"
check "its tags are indexed again" a0000000000000000000000000000001 \
  "$(DB "select note_id from card_search_fts where card_search_fts match 'tags:biology'")"

# The card list's search.
page() { answer '{"id":1,"cmd":"list_deck_card_summaries","args":{"input":{"deckId":"'$D2'","query":"'"$1"'"}}}'; }
check "a percent sign matches only itself" '[["a0000000000000000000000000000001"],1]' \
  "$(page '50%' | jq -c '.ok|[[.cards[].noteId],.totalCount]')"
check "an underscore matches only itself" '[]' "$(page 'a_b' | jq -c '[.ok.cards[].noteId]')"
check "no search lists every note, newest first" \
  '["a0000000000000000000000000000003","a0000000000000000000000000000002","a0000000000000000000000000000001"]' \
  "$(page '' | jq -c '[.ok.cards[].noteId]')"
long=$(printf '%0.s ' $(seq 400))$(printf '%0.sx' $(seq 101))
before=$(dump)
check "a search of 501 characters" '{"code":"deck_card_search_too_long","message":"Deck search text cannot exceed 500 characters."}' \
  "$(page "$long" | jq -c '.err')"
check "the refused search leaves the library unchanged" "$before" "$(dump)"

# The eighteen commands of the deck library are implemented.
check "deck library commands implemented" "     18 implemented" \
  "$(headless --list-commands | awk -F'\t' '$1 ~ /^(create_deck|get_deck|list_decks|update_deck|set_deck_archived|list_deck_card_summaries|create_subject|rename_subject|delete_subject|move_subject|move_deck_to_subject|get_subject_library|get_deck_library_organization|create_deck_folder|update_deck_folder|delete_deck_folder|move_deck_folder|move_deck_in_library)$/ {print $4}' | sort | uniq -c)"
finish
