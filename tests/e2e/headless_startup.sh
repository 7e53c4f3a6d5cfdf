#!/usr/bin/env bash
# The durable start-up as the runner shows it: the lifecycle event before the first answer, the
# session and application information, the managed directory tree and the start-up log line,
# generation checks, the checkpoint files, a second instance, a refused profile, a pre-public
# library left untouched, the upgrade path's notices, and a data directory whose `documents` is a
# file.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_support.sh"

D=$(new_data_dir)
out="$scratch/out"
status=0
printf '%s\n' '{"id":1,"cmd":"get_library_session","args":{}}' '{"id":2,"cmd":"get_app_info","args":{}}' |
  headless --data-dir "$D" --fake-platform >"$out" 2>/dev/null || status=$?
check "exit status" 0 "$status"
check "three lines" 3 "$(wc -l <"$out")"
check "the lifecycle event first" 1 "$(head -n 1 "$out" | grep -c '^{"event":"tamrel-lifecycle","payload":{"schemaVersion":1,"sequence":1,"phase":"foreground","observedAtUtcMillis":')"
check "the session" '{"id":1,"ok":{"generation":0,"ready":true,"restoring":false,"recoveryRequired":false,"lastRestore":null}}' \
  "$(grep '"id":1' "$out")"
version=$(sqlite3 "$D/library.sqlite3" 'PRAGMA user_version')
check "the application information" \
  "{\"id\":2,\"ok\":{\"appVersion\":\"0.1.1\",\"dataDirectory\":\"$D\",\"databasePath\":\"$D/library.sqlite3\",\"imageDirectory\":\"$D/assets/images\",\"diagnosticLogPath\":\"$D/diagnostics/tamrel.jsonl\",\"databaseSchemaVersion\":$version}}" \
  "$(grep '"id":2' "$out")"

check "the managed directories" "assets assets/images assets/quarantine assets/staging documents documents/staging transfers transfers/exports transfers/imports" \
  "$(cd "$D" && find assets documents transfers -type d | sort | tr '\n' ' ' | sed 's/ $//')"
check "the ownership lock file" 1 "$([[ -f "$D/library-owner.lock" && -f "$D/library.sqlite3" ]] && echo 1 || echo 0)"
log="$D/diagnostics/tamrel.jsonl"
check "one start-up line" 1 "$(grep -c '"application_started"' "$log")"
check "its fields in order" \
  'databaseFile,assetReconciliation,documentReconciliation,documentArtifactReconciliation,aiGateway,pdfExtraction,pdfRenderer' \
  "$(grep '"application_started"' "$log" | jq -r '.fields | keys_unsorted | join(",")')"
check "its values" 'library.sqlite3 complete ready' \
  "$(grep '"application_started"' "$log" | jq -r '[.fields.databaseFile, .fields.assetReconciliation, .fields.aiGateway] | join(" ")')"
check "no window, so the icon is skipped" 1 "$(grep -c '"main_window_icon_skipped"' "$log")"

printf '%s\n' '{"id":3,"cmd":"get_app_info","args":{"libraryGeneration":1}}' \
  '{"id":6,"cmd":"get_app_info","args":{"libraryGeneration":0}}' \
  '{"id":4,"cmd":"get_library_session","args":{"libraryGeneration":"x"}}' |
  headless --data-dir "$D" --fake-platform >"$out" 2>/dev/null
check "a stale generation" \
  '{"id":3,"err":{"code":"library_generation_changed","message":"The active library changed. Refresh this view; the old request was not executed."}}' \
  "$(grep '"id":3' "$out")"
check "the current generation" object "$(jq -r 'select(.id == 6) | .ok | type' "$out")"
check "the session reads no generation" object "$(jq -r 'select(.id == 4) | .ok | type' "$out")"
check "the three commands are built" 3 \
  "$(headless --list-commands | grep -wE 'get_library_session|get_app_info|clear_ui_checkpoint' | grep -vc unavailable)"

mkdir -p "$D/device-state" && echo '{}' >"$D/device-state/ui-checkpoint-v1.json" && echo '{}' >"$D/device-state/ui-checkpoint-v2.json"
echo '{"id":5,"cmd":"clear_ui_checkpoint","args":{}}' | headless --data-dir "$D" --fake-platform >"$out" 2>/dev/null
check "checkpoints cleared" '{"id":5,"ok":null}' "$(tail -n 1 "$out")"
check "the event line before it" tamrel-lifecycle "$(head -n 1 "$out" | jq -r .event)"
check "no checkpoint file left" "" "$(ls -A "$D/device-state")"

before=$(grep -c application_started "$D/diagnostics/tamrel.jsonl")
# The first instance holds the library until its input is closed, however slowly it starts.
hold="$scratch/hold"
mkfifo "$hold"
(headless --data-dir "$D" --fake-platform <"$hold" >/dev/null 2>&1; echo $? >"$scratch/first") &
first=$!
exec 9>"$hold"
timeout 20 sh -c "until [ \$(grep -c application_started '$D/diagnostics/tamrel.jsonl') -gt $before ]; do sleep 0.1; done"
status=0
headless --data-dir "$D" --fake-platform </dev/null >/dev/null 2>"$scratch/stderr" || status=$?
check "second instance status" 78 "$status"
check "second instance line" 1 "$(grep -cxF 'tamrel startup blocked: TAMREL_STARTUP_STAGE:library_lock:TAMREL_LIBRARY_IN_USE: Another Tamrel process is using this library. Close that instance before opening the same library. No restore was attempted.' "$scratch/stderr")"
check "second instance dialog" 'error|This library is already open' \
  "$(grep '^{"dialog"' "$scratch/stderr" | jq -r '.dialog | "\(.kind)|\(.title)"')"
exec 9>&-
wait "$first"
check "the first instance ends well" 0 "$(cat "$scratch/first")"

P="$(mktemp -d -p "$scratch")/io.vantor.kelbrand.tamrel"
status=0
headless --data-dir "$P" --fake-platform </dev/null >/dev/null 2>"$scratch/stderr" || status=$?
check "wrong profile status" 78 "$status"
check "wrong profile line" 1 "$(grep -cxF 'tamrel startup blocked: TAMREL_STARTUP_STAGE:application_profile:The development Tamrel profile resolved application data under io.vantor.kelbrand.tamrel instead of io.vantor.kelbrand.tamrel.dev. Startup was refused before opening the learner library.' "$scratch/stderr")"
check "wrong profile dialog" 'tamrel could not start' "$(grep '^{"dialog"' "$scratch/stderr" | jq -r .dialog.title)"
check "nothing created" 1 "$([[ ! -e "$P" ]] && echo 1 || echo 0)"

D=$(new_data_dir)
mkdir -p "$D" && sqlite3 "$D/library.sqlite3" 'PRAGMA journal_mode=WAL; CREATE TABLE t(x)' >/dev/null
sum=$(sha256sum "$D/library.sqlite3")
status=0
headless --data-dir "$D" --fake-platform </dev/null >/dev/null 2>"$scratch/stderr" || status=$?
check "pre-public status" 78 "$status"
check "pre-public line" 1 "$(grep -cxF 'tamrel startup blocked: pre-public data requires manual recovery; the database was left unchanged.' "$scratch/stderr")"
check "pre-public dialog" 'warning|Pre-public data needs manual recovery|true' \
  "$(grep '^{"dialog"' "$scratch/stderr" | jq -r --arg d "--data-dir \"$D\" --confirm" '.dialog | "\(.kind)|\(.title)|\(.message | contains($d))"')"
check "pre-public library unchanged" "$sum" "$(sha256sum "$D/library.sqlite3")"
check "no side files" "" "$(ls "$D" | grep -E 'sqlite3-(wal|shm)' || true)"
check "pre-public log" 'pre_public_database_requires_manual_recovery upgrade_preflight' \
  "$(grep '"application_startup_blocked"' "$D/diagnostics/tamrel.jsonl" | jq -r '"\(.fields.reasonCode) \(.fields.startupStage)"')"

D=$(new_data_dir)
mkdir -p "$D" && sqlite3 "$D/library.sqlite3" 'PRAGMA user_version=5'
status=0
headless --data-dir "$D" --fake-platform </dev/null >/dev/null 2>"$scratch/stderr" || status=$?
check "upgrade path status" 78 "$status"
check "upgrade path line" 1 "$(grep -cxF 'Tamrel library update blocked: TAMREL_STARTUP_STAGE:upgrade_preflight:An empty library has an unsupported schema version.' "$scratch/stderr")"
check "upgrade path notice" 'This version cannot open the library|Close Tamrel' \
  "$(grep '^{"dialog"' "$scratch/stderr" | jq -r '.dialog | "\(.title)|\(.buttons | join(","))"')"
check "upgrade path log" 1 "$(grep -c '"library_upgrade_blocked"' "$D/diagnostics/tamrel.jsonl")"

D=$(new_data_dir)
mkdir -p "$D" && touch "$D/library.sqlite3-wal"
headless --data-dir "$D" --fake-platform </dev/null >/dev/null 2>"$scratch/stderr" || true
check "journal without library" 1 "$(grep -cxF 'Tamrel library update blocked: TAMREL_STARTUP_STAGE:upgrade_preflight:The library database is missing but its journal exists. Preserve the recovery files.' "$scratch/stderr")"

D=$(new_data_dir)
mkdir -p "$D" && touch "$D/documents"
status=0
headless --data-dir "$D" --fake-platform </dev/null >/dev/null 2>"$scratch/stderr" || status=$?
check "documents as a file status" 78 "$status"
check "documents as a file line" 1 "$(grep -c '^tamrel startup blocked: TAMREL_STARTUP_STAGE:app_paths:' "$scratch/stderr")"
check "the asset folders were made" 1 \
  "$([[ -d "$D/assets/images" && -d "$D/assets/staging" && -d "$D/assets/quarantine" ]] && echo 1 || echo 0)"
finish
