#!/usr/bin/env bash
# Each request line gets exactly its answer line (in any order), and every line is JSON.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_support.sh"

D=$(new_data_dir)
requests=(
  '{"id":1,"cmd":"Get_deck","args":{}}'
  '{"id":2,"cmd":"get_deck ","args":{}}'
  '{"id":3,"cmd":"get_deck","args":{"libraryGeneration":1.0}}'
  '{"id":4,"cmd":"get_deck","args":{"libraryGeneration":"5"}}'
  '{"id":5,"cmd":"Get_deck","args":{"libraryGeneration":7}}'
  '{"id":6,"cmd":"Get_deck","args":[1]}'
  '{"id":7,"cmd":"get_deck","args":{"libraryGeneration":null}}'
  '{"id":8,"cmd":"get_library_session","args":{"libraryGeneration":"x"}}'
  '{"id":9,"cmd":"get_document_generation_progress","args":{"documentId":"abc"}}'
  '{"id":10,"cmd":"get_document_generation_progress","args":{}}'
  '{"id":11,"cmd":"get_document_generation_progress","args":{"documentId":5}}'
  '{"id":12,"cmd":"get_document_generation_progress","args":{"documentId":"0123456789abcdef0123456789ABCDEF"}}'
  '{"id":13,"cmd":"discard_collection_study_guide_overlay","args":{"input":{"overlayId":"0123456789abcdef0123456789abcdef","collectionId":"c","revision":1}}}'
  '{"id":14,"cmd":"discard_collection_study_guide_overlay","args":{"input":{"overlayId":"0123456789abcdef0123456789abcdef","collectionId":"0123456789abcdef0123456789abcdef","revision":0}}}'
  '{"id":15,"cmd":"discard_collection_study_guide_overlay","args":{"input":{"overlayId":"o","collectionId":"c","revision":3,"extra":1}}}'
)
unknown='{"code":"unknown_native_command","message":"The requested native command is not registered."}'
generation='{"code":"invalid_library_generation","message":"The library generation must be a nonnegative integer."}'
expected=(
  "{\"id\":1,\"err\":$unknown}"
  "{\"id\":2,\"err\":$unknown}"
  "{\"id\":3,\"err\":$generation}"
  "{\"id\":4,\"err\":$generation}"
  '{"id":5,"err":{"code":"library_generation_changed","message":"The active library changed. Refresh this view; the old request was not executed."}}'
  "{\"id\":6,\"err\":$unknown}"
  '{"id":7,"err":"invalid args `deckId` for command `get_deck`: command get_deck missing required key deckId"}'
  ''
  '{"id":9,"err":{"code":"invalid_identifier","message":"The document identifier is invalid."}}'
  '{"id":10,"err":"invalid args `documentId` for command `get_document_generation_progress`: command get_document_generation_progress missing required key documentId"}'
  '{"id":11,"err":"invalid args `documentId` for command `get_document_generation_progress`: invalid type: integer `5`, expected a string"}'
  '{"id":12,"err":{"code":"document_not_found","message":"That document is no longer in the library."}}'
  '{"id":13,"err":{"code":"invalid_identifier","message":"The document collection identifier is invalid."}}'
  '{"id":14,"err":{"code":"invalid_study_target","message":"The collection study-guide overlay revision was invalid."}}'
  '{"id":15,"err":"invalid args `input` for command `discard_collection_study_guide_overlay`: unknown field `extra`, expected one of `overlayId`, `collectionId`, `revision`"}'
)

out="$scratch/answers"
status=0
printf '%s\n' "${requests[@]}" | headless --data-dir "$D" >"$out" || status=$?
check "exit status" 0 "$status"
for i in "${!expected[@]}"; do
  [[ -z "${expected[$i]}" ]] && continue
  grep -Fxq -- "${expected[$i]}" "$out" || check "answer of request $((i + 1))" "${expected[$i]}" "(missing)"
done
check "one answer per request" "${#requests[@]}" "$(jq -s 'map(select(has("id"))) | length' "$out")"
check "ids answered once each" "$(seq 1 15 | paste -sd,)" "$(jq -s 'map(select(has("id")) | .id) | sort | map(tostring) | join(",")' -r "$out")"
bypass=$(jq -c 'select(.id == 8)' "$out")
check "get_library_session does not read its body" "1" "$(printf '%s\n' "$bypass" | grep -c .)"
if grep -q invalid_library_generation <<<"$bypass"; then check "bypass answer" "not invalid_library_generation" "$bypass"; fi
finish
