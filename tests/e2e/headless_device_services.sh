#!/usr/bin/env bash
# Device-level services through tamrel-headless: the temporary diagnostic filter and the flush,
# the speech and device-voice statuses, the interface checkpoint files, and the settings save's
# rows in the library.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_support.sh"

run() { printf '%s\n' "$@" | env -u TAMREL_LOG "$root/scripts/headless" --data-dir "$D" 2>/dev/null; }
answer_of() { run "$1" | grep -F "{\"id\":$2,"; }

# Diagnostic filter and flush: one run, one lane, in this order.
D=$(new_data_dir)
out=$(run '{"id":1,"cmd":"set_diagnostic_filter","args":{"input":{"filter":"debug","expiresInSeconds":59}}}' \
  '{"id":2,"cmd":"get_diagnostic_configuration","args":{}}' \
  '{"id":3,"cmd":"set_diagnostic_filter","args":{"input":{"filter":"database=loud"}}}' \
  '{"id":4,"cmd":"set_diagnostic_filter","args":{"input":{"filter":"info,database=warn","expiresInSeconds":60}}}' \
  '{"id":5,"cmd":"flush_diagnostics","args":{}}')
check "refused expiry" \
  '{"id":1,"err":{"code":"invalid_diagnostic_filter_expiry","message":"Temporary diagnostic filters must last between one minute and one hour."}}' \
  "$(grep -F '{"id":1,' <<<"$out")"
check "configuration after the refusal" "1" \
  "$(grep -c '^{"id":2,"ok":{"filter":"info","logPath":.*"queueCapacity":2048,"maximumFileBytes":2097152}}$' <<<"$out")"
check "unparsable filter" \
  '{"id":3,"err":{"code":"invalid_diagnostic_filter","message":"The diagnostic filter is invalid: Unsupported diagnostic level in filter entry: database=loud"}}' \
  "$(grep -F '{"id":3,' <<<"$out")"
check "temporary filter installed" "1" "$(grep -c '^{"id":4,"ok":{"filter":"info,database=warn",' <<<"$out")"
check "flush" '{"id":5,"ok":true}' "$(grep -F '{"id":5,' <<<"$out")"
check "the change is logged" "1" \
  "$(grep -F '"event":"diagnostic_filter_changed"' "$D/diagnostics/tamrel.jsonl" |
    grep -cF '"fields":{"filter":"info,database=warn","temporary":true,"expiresInSeconds":60}')"

# Speech input and device voices.
D=$(new_data_dir)
out=$(run '{"id":1,"cmd":"get_speech_input_status","args":{}}' '{"id":2,"cmd":"get_device_voices","args":{}}')
check "speech input status" \
  '{"id":1,"ok":{"supported":false,"modelLabel":"Moonshine v2 (English)","downloadBytes":141300566,"installed":false,"installingBytes":null,"installError":null}}' \
  "$(grep -F '{"id":1,' <<<"$out")"
check "device voices" \
  '{"id":2,"ok":{"supported":false,"models":[{"modelId":"device/kokoro-v1.0","label":"Kokoro","summary":"Natural American and British English voices. On an older computer the first words of a part can take a few seconds.","downloadBytes":353762203,"sample":"/voices/device/kokoro.mp3","installed":false,"installingBytes":null,"installError":null}]}}' \
  "$(grep -F '{"id":2,' <<<"$out")"

# Checkpoints: an empty current file is quarantined.
D=$(new_data_dir)
mkdir -p "$D/device-state"
: >"$D/device-state/ui-checkpoint-v2.json"
check "empty file answers null" '{"id":1,"ok":null}' "$(answer_of '{"id":1,"cmd":"get_ui_checkpoint","args":{}}' 1)"
check "empty file quarantined" "invalid-ui-checkpoint-v2.json.quarantine" "$(ls "$D/device-state")"

# A version-1 file is converted, then saves and clears act on the version-2 file.
D=$(new_data_dir)
mkdir -p "$D/device-state"
printf '%s' '{"schemaVersion":1,"updatedAt":5,"section":"cards","deckId":"0123456789abcdef0123456789abcdef"}' \
  >"$D/device-state/ui-checkpoint-v1.json"
check "converted version-1 file" \
  '{"id":1,"ok":{"schemaVersion":2,"updatedAt":5,"section":"decks","flashcardsWorkspace":"search","deckId":null,"editorDraftId":null,"practice":null,"analytics":null}}' \
  "$(answer_of '{"id":1,"cmd":"get_ui_checkpoint","args":{}}' 1)"
check "only the version-2 file stays" "ui-checkpoint-v2.json" "$(ls "$D/device-state")"
before=$(sha256sum <"$D/device-state/ui-checkpoint-v2.json")
check "refused destination" \
  '{"id":2,"err":{"code":"invalid_ui_checkpoint","message":"Only Flashcards destinations may contain workspace or deck state."}}' \
  "$(answer_of '{"id":2,"cmd":"save_ui_checkpoint","args":{"input":{"section":"notes","deckId":"0123456789abcdef0123456789abcdef"}}}' 2)"
check "refused save leaves the file" "$before" "$(sha256sum <"$D/device-state/ui-checkpoint-v2.json")"
check "the caller never sets the time" \
  '{"id":3,"err":"invalid args `input` for command `save_ui_checkpoint`: unknown field `updatedAt`, expected one of `section`, `flashcardsWorkspace`, `deckId`, `editorDraftId`, `practice`, `analytics`"}' \
  "$(answer_of '{"id":3,"cmd":"save_ui_checkpoint","args":{"input":{"section":"decks","updatedAt":1}}}' 3)"
out=$(run '{"id":4,"cmd":"save_ui_checkpoint","args":{"input":{"section":"decks","flashcardsWorkspace":"search"}}}' \
  '{"id":5,"cmd":"clear_ui_checkpoint","args":{}}')
check "save answers the stored record" "1" \
  "$(grep -F '{"id":4,"ok":{"schemaVersion":2,' <<<"$out" | grep -cF '"section":"decks"')"
check "clear answers null" '{"id":5,"ok":null}' "$(grep -F '{"id":5,' <<<"$out")"
check "clear removed the files" "0" "$(ls "$D/device-state" | grep -c '^ui-checkpoint' || true)"

# Settings save: 21 rows with one time, retired keys gone, other keys kept.
D=$(new_data_dir)
run </dev/null >/dev/null
sqlite3 "$D/library.sqlite3" "insert or replace into app_settings values('reduceMotion','true',1),('legacyNote','1',1)"
SETTINGS='{"theme":"dark","uiFont":"plex","cardFont":"plex","uiScale":100,"cardBaseSize":18,"motionPreference":"system","materialPreference":"automatic","decorativeArtwork":true,"celebrationsEnabled":true,"tutorialsEnabled":false,"confirmDeletions":true,"practiceShuffle":true,"displayQuestionOnAnswer":true,"desiredRetention":0.9,"dailyNewLimit":20,"dailyReviewLimit":200,"newDayStartHour":4,"guidePdfTheme":"sage","guidePdfIncludeNotes":true,"lectureAudioWithNewLessons":true,"speechAutoSendSeconds":2}'
check "save answers the record" "{\"id\":1,\"ok\":$SETTINGS}" \
  "$(answer_of "{\"id\":1,\"cmd\":\"save_settings\",\"args\":{\"input\":$SETTINGS}}" 1)"
check "stored JSON texts" $'desiredRetention=0.9\nspeechAutoSendSeconds=2\ntheme="dark"\nuiScale=100' \
  "$(sqlite3 "$D/library.sqlite3" "select key||'='||value_json from app_settings where key in ('theme','desiredRetention','uiScale','speechAutoSendSeconds') order by key")"
check "one save time" "21" \
  "$(sqlite3 "$D/library.sqlite3" "select count(*) from app_settings where updated_at=(select max(updated_at) from app_settings)")"
check "retired key removed, other key kept" "legacyNote" \
  "$(sqlite3 "$D/library.sqlite3" "select key from app_settings where key in ('reduceMotion','legacyNote')")"

finish
