#!/usr/bin/env bash
# The runner around the calls: unusable lines, exit statuses, start-up failure, what a run
# leaves in the data directory, and the lane's debug record.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_support.sh"

D=$(new_data_dir)
out="$scratch/out"
status=0
printf 'not json\n{"id":1,"cmd":"Get_deck","args":{}}\n{"id":2}\n' | headless --data-dir "$D" >"$out" || status=$?
check "exit status after unusable lines" 0 "$status"
check "runner errors" 2 "$(grep -c '^{"runnerError":"' "$out")"
check "the one call's answer" \
  '{"id":1,"err":{"code":"unknown_native_command","message":"The requested native command is not registered."}}' \
  "$(grep '"id"' "$out")"

F=$(mktemp -p "$scratch")
status=0
headless --data-dir "$F" </dev/null 2>"$scratch/stderr" >/dev/null || status=$?
check "start-up failure status" 78 "$status"
check "start-up failure explains itself" 1 "$([[ -s "$scratch/stderr" ]] && echo 1 || echo 0)"

check "library integrity" ok "$(sqlite3 "$D/library.sqlite3" 'pragma integrity_check')"
check "diagnostic log written" 1 "$([[ -s "$D/diagnostics/tamrel.jsonl" ]] && echo 1 || echo 0)"
check "data directory is private" 700 "$(stat -c %a "$D")"

printf '%s\n' '{"id":1,"cmd":"get_deck","args":{}}' | TAMREL_LOG=debug headless --data-dir "$D" >/dev/null
check "lane debug record" 1 "$(grep -cE '"event":"native_dispatch_completed".*"fields":\{"lane":"tamrel-native-commands","queueWaitMicros":[0-9]+,"executionMicros":[0-9]+,"panicked":false\}' "$D/diagnostics/tamrel.jsonl" | awk '{print ($1 > 0)}')"
check "the record names no command" 0 "$(grep '"native_dispatch_completed"' "$D/diagnostics/tamrel.jsonl" | grep -c get_deck || true)"

status=0
printf '%s\n' '{"id":"a","cmd":"flush_diagnostics"}' | headless --data-dir "$D" --fake-platform >"$out" || status=$?
check "fake platform run" 0 "$status"
check "flush answers true" '{"id":"a","ok":true}' "$(grep '"id"' "$out")"
check "the lifecycle event comes first" tamrel-lifecycle "$(head -n 1 "$out" | jq -r .event)"
printf '%s\n' '{"id":1,"cmd":"get_app_info"}' '{"id":2,"cmd":"get_settings","args":{"libraryGeneration":0}}' |
  headless --data-dir "$D" >"$out"
check "application information names the data directory" "$D" "$(jq -r 'select(.id == 1) | .ok.dataDirectory' "$out")"
check "settings answer a record" object "$(jq -r 'select(.id == 2) | .ok | type' "$out")"
finish
