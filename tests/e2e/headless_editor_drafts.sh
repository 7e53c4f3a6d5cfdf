#!/usr/bin/env bash
# Durable editor drafts through tamrel-headless: open with its retry identifier, autosave and its
# refusals (the draft tables unchanged by each), a card draft with its image draft, commit,
# discard, list, and the start-up reconciliation that sets damaged drafts aside.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_support.sh"

D=$(new_data_dir)
run() { printf '%s\n' "$@" | headless --data-dir "$D"; }
answer() { run "$1" | jq -c "select(.id==$2)"; }
DB() { sqlite3 "$D/library.sqlite3" "$1"; }
tables() { DB 'select * from editor_drafts; select * from editor_draft_assets; select * from asset_drafts' | sha256sum; }
O1=$(printf '%032d' 1); O2=$(printf '%032d' 2); O3=$(printf '%032d' 3); O4=$(printf '%032d' 4)
OPEN1='{"id":1,"cmd":"open_editor_draft","args":{"input":{"operationId":"'$O1'","draftKind":"bulk_cards","initialPayload":{"rows":[]}}}}'
save() {  # save ID DRAFT REVISION PAYLOAD [ASSET_IDS]
  printf '{"id":%s,"cmd":"save_editor_draft","args":{"input":{"draftId":"%s","revision":%s,"payloadSchemaVersion":1,"payload":%s,"assetIds":%s}}}' \
    "$1" "$2" "$3" "$4" "${5:-[]}"
}

check "open answers every member in order" \
  '["id","draftKind","targetEntityId","contextEntityId","baseRevision","payloadSchemaVersion","payload","revision","state","assetDraftId","createdAt","updatedAt","lastOpenedAt"]' \
  "$(answer "$OPEN1" 1 | jq -c '.ok|keys_unsorted')"
ID=$(answer "$OPEN1" 1 | jq -r '.ok.id')
check "the retry identifier answers the same draft" '[true,"bulk_cards",null,null,1,{"rows":[]},1,"active",null]' \
  "$(answer "$OPEN1" 1 | ID=$ID jq -c '.ok|[.id==env.ID,.draftKind,.targetEntityId,.baseRevision,.payloadSchemaVersion,.payload,.revision,.state,.assetDraftId]')"
check "the retry identifier of another editor" \
  '{"id":3,"err":{"code":"idempotency_conflict","message":"That draft-open retry identifier was already used for another editor."}}' \
  "$(answer '{"id":3,"cmd":"open_editor_draft","args":{"input":{"operationId":"'$O1'","draftKind":"card","initialPayload":{}}}}' 3)"
check "a malformed retry identifier" \
  '{"id":4,"err":{"code":"invalid_identifier","message":"The editor draft operation identifier is invalid."}}' \
  "$(answer '{"id":4,"cmd":"open_editor_draft","args":{"input":{"operationId":"x","draftKind":"card","initialPayload":{}}}}' 4)"

# Autosave.
updated=$(DB "select updated_at from editor_drafts where id='$ID'")
same=$(answer "$(save 5 "$ID" 1 '{"rows":[]}')" 5)
check "an unchanged payload keeps the revision" 1 "$(jq '.ok.revision' <<<"$same")"
check "an unchanged payload moves updatedAt" true "$(jq ".ok.updatedAt > $updated" <<<"$same")"
check "a new member raises the revision" 2 "$(answer "$(save 6 "$ID" 1 '{"rows":[],"title":"T"}')" 6 | jq '.ok.revision')"
check "another member order raises the revision" 3 "$(answer "$(save 7 "$ID" 2 '{"title":"T","rows":[]}')" 7 | jq '.ok.revision')"

ROWS=$(for _ in $(seq 501); do echo 0; done | paste -sd,)
before=$(tables)
refusals=(
  "$(save 8 "$ID" 1 '{"rows":[]}')"
  "$(save 8 "$ID" 3 '{"a":{"Access_Token":1}}')"
  "$(save 8 "$ID" 3 "{\"rows\":[$ROWS]}")"
  "$(save 8 "$ID" 3 '{"rows":[]}' '["'$O2'"]')"
)
refused=(
  '{"code":"editor_draft_changed","message":"This recovered draft changed before autosave completed. Reload it and try again."}'
  '{"code":"editor_draft_contains_secret","message":"Credentials and secret tokens cannot be stored in an editor draft."}'
  '{"code":"editor_draft_too_large","message":"A bulk-card draft cannot contain more than 500 rows."}'
  '{"code":"editor_draft_assets_not_supported","message":"This draft type cannot contain managed images."}'
)
for i in "${!refusals[@]}"; do
  check "autosave refusal $((i + 1))" "${refused[$i]}" "$(answer "${refusals[$i]}" 8 | jq -c '.err')"
  check "autosave refusal $((i + 1)) changes no table" "$before" "$(tables)"
done

# A card draft and its image draft.
CARD=$(answer '{"id":9,"cmd":"open_editor_draft","args":{"input":{"operationId":"'$O2'","draftKind":"card","initialPayload":{}}}}' 9)
CARD_ID=$(jq -r '.ok.id' <<<"$CARD")
check "a card draft has an image draft" true "$(jq '.ok.assetDraftId|test("^[0-9a-f]{32}$")' <<<"$CARD")"
check "the image draft never expires" "card|9223372036854775807|persistent_editor" \
  "$(DB 'select purpose, expires_at, retention_mode from asset_drafts')"
check "an unknown image" '{"code":"asset_not_found","message":"One of the images used by this content is no longer available."}' \
  "$(answer "$(save 10 "$CARD_ID" 1 '{}' '["ffffffffffffffffffffffffffffffff"]')" 10 | jq -c '.err')"

# Commit, discard, list.
check "commit answers null" '{"id":11,"ok":null}' \
  "$(answer '{"id":11,"cmd":"commit_editor_draft","args":{"input":{"draftId":"'$ID'","revision":3}}}' 11)"
check "a committed draft is not autosaved" '{"code":"editor_draft_inactive","message":"This editor draft was already saved."}' \
  "$(answer "$(save 12 "$ID" 4 '{}')" 12 | jq -c '.err')"
check "discarding a committed draft at any revision" '{"id":13,"ok":null}' \
  "$(answer '{"id":13,"cmd":"discard_editor_draft","args":{"input":{"draftId":"'$ID'","revision":99}}}' 13)"
check "the committed draft stays committed" "committed|4" "$(DB "select state, revision from editor_drafts where id='$ID'")"
check "discarding the card draft" '{"id":14,"ok":null}' \
  "$(answer '{"id":14,"cmd":"discard_editor_draft","args":{"input":{"draftId":"'$CARD_ID'","revision":1}}}' 14)"
check "its image draft is canceled" 1 "$(DB 'select canceled_at is not null from asset_drafts')"
check "nothing left to list" '{"id":15,"ok":[]}' "$(answer '{"id":15,"cmd":"list_editor_drafts","args":{}}' 15)"

# Reconciliation at start-up.
P=$(answer '{"id":16,"cmd":"open_editor_draft","args":{"input":{"operationId":"'$O3'","draftKind":"ai_profile","initialPayload":{}}}}' 16 | jq -r '.ok.id')
DB "update editor_drafts set payload_json='{\"apiKey\":\"x\"}' where id='$P'"
check "start-up with a draft holding a key" 0 "$(headless --data-dir "$D" </dev/null >/dev/null; echo $?)"
check "the draft is set aside" "conflicted|2" "$(DB "select state, revision from editor_drafts where id='$P'")"
check "a conflicted draft is listed" '["conflicted"]' \
  "$(answer '{"id":17,"cmd":"list_editor_drafts","args":{}}' 17 | jq -c '[.ok[].state]')"
check "a conflicted draft can be discarded" '{"id":18,"ok":null}' \
  "$(answer '{"id":18,"cmd":"discard_editor_draft","args":{"input":{"draftId":"'$P'","revision":2}}}' 18)"

Q=$(answer '{"id":19,"cmd":"open_editor_draft","args":{"input":{"operationId":"'$O4'","draftKind":"ai_profile","initialPayload":{}}}}' 19 | jq -r '.ok.id')
DB "update editor_drafts set payload_json='not json' where id='$Q'"
check "start-up with an unreadable draft" 0 "$(headless --data-dir "$D" </dev/null >/dev/null; echo $?)"
check "the unreadable draft is set aside" "conflicted" "$(DB "select state from editor_drafts where id='$Q'")"
check "the list still answers" true "$(answer '{"id":20,"cmd":"list_editor_drafts","args":{}}' 20 | jq 'has("ok")')"
finish
