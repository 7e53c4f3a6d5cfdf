#!/usr/bin/env bash
# The command table as the program lists it: 316 rows of name, lane, kind and status.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_support.sh"

listing=$(headless --list-commands)
check "row count" 316 "$(printf '%s\n' "$listing" | wc -l)"
check "hash of the sorted name, lane and kind columns" \
  "ab81ca0f7ab49d2da1809e840850ca0466ffe2e876e5ddcdfb92fa3ef1f1d853  -" \
  "$(printf '%s\n' "$listing" | cut -f1-3 | LC_ALL=C sort | sha256sum)"
check "control commands" \
  "cancel_device_sync_session cancel_document_flashcard_generation cancel_document_study_guide_generation cancel_learning_task cancel_study_target_bundle cancel_subject_course_writing get_library_session get_platform_capabilities prepare_library_restore_async set_platform_back_interception" \
  "$(printf '%s\n' "$listing" | awk -F'\t' '$2=="controls"{print $1}' | LC_ALL=C sort | paste -sd' ')"
check "kinds" "65 async,2 inline,249 sync" \
  "$(printf '%s\n' "$listing" | awk -F'\t' '{print $3}' | sort | uniq -c | awk '{print $1" "$2}' | paste -sd,)"
check "the progress query is implemented inline" \
  "$(printf 'get_document_generation_progress\tcommands\tinline\timplemented')" \
  "$(printf '%s\n' "$listing" | grep -P '^get_document_generation_progress\t')"
check "statuses are known words" "" \
  "$(printf '%s\n' "$listing" | awk -F'\t' '$4!="unavailable" && $4!="decode-only" && $4!="implemented"')"
check "the listing takes no data directory" "64" "$(headless --list-commands --data-dir "$scratch/x" >/dev/null 2>&1; echo $?)"
finish
