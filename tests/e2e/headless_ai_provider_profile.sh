#!/usr/bin/env bash
# The provider-profile commands decode AiProfileReferenceInput in their task: a record that does
# not decode answers "serialization_error" and logs its decoding message, one that decodes answers
# the interim record. Both commands are listed as decode-only.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_support.sh"

D=$(new_data_dir)
out="$scratch/answers"
status=0
printf '%s\n' \
  '{"id":1,"cmd":"test_ai_provider_profile","args":{"input":{"profileId":"p","revision":"3"}}}' \
  '{"id":2,"cmd":"list_ai_provider_models","args":{"input":{"profileId":"p","revision":3}}}' \
  '{"id":3,"cmd":"list_ai_provider_models","args":{"input":{"profileId":"p","revision":3,"modelId":null,"reasoningEffort":"high","extra":1}}}' \
  | headless --data-dir "$D" >"$out" || status=$?
check "exit status" 0 "$status"
expected=(
  '{"id":1,"err":{"code":"serialization_error","message":"The card content could not be read or saved."}}'
  '{"id":2,"err":{"code":"native_command_unavailable","message":"This feature is not available in this build yet. This request was not executed."}}'
  '{"id":3,"err":{"code":"serialization_error","message":"The card content could not be read or saved."}}'
)
for line in "${expected[@]}"; do
  grep -Fxq -- "$line" "$out" || check "answer" "$line" "(missing)"
done
log="$D/diagnostics/tamrel.jsonl"
for text in '"serializationError":"invalid type: string \"3\", expected i64"' \
  '"serializationError":"unknown field `extra`, expected one of `profileId`, `revision`, `modelId`, `reasoningEffort`"'; do
  grep -Fq -- "$text" "$log" || check "logged decoding message" "$text" "(missing)"
done

listing="$scratch/commands"
headless --list-commands >"$listing"
for c in list_ai_provider_models test_ai_provider_profile; do
  check "status of $c" "decode-only" "$(grep -P "^$c\t" "$listing" | cut -f4)"
done
finish
