#!/usr/bin/env bash
# The runner under SIGTERM: an event recorded while the runner is idle is already in the log
# after a second, and SIGTERM then ends the runner through its normal exit path (the signal is
# logged, the log flushed) with exit status 143.
source "$(dirname "${BASH_SOURCE[0]}")/e2e_support.sh"

D=$(new_data_dir)
mkfifo "$scratch/input"
out="$scratch/out"
(exec "$root/scripts/headless" --data-dir "$D" <"$scratch/input" >"$out") &
runner=$!
exec 3>"$scratch/input"  # keeps the runner's input open, so only the signal can end it
printf '%s\n' '{"id":1,"cmd":"set_diagnostic_filter","args":{"input":{"filter":"info","expiresInSeconds":null}}}' >&3
for _ in $(seq 1 200); do
  grep -q '"id":1' "$out" && break
  sleep 0.05
done
check "the filter change is answered" 1 "$(grep -c '"id":1,"ok"' "$out")"
sleep 1
log="$D/diagnostics/tamrel.jsonl"
check "the event recorded while idle is on disk" 1 "$(grep -c '"event":"diagnostic_filter_changed"' "$log")"

kill -TERM "$runner"
status=0
wait "$runner" || status=$?
exec 3>&-
check "exit status" 143 "$status"
check "the signal is logged" 1 "$(grep -c '"event":"termination_signal_received".*"fields":{"signal":"SIGTERM"}' "$log")"
check "the library is intact" ok "$(sqlite3 "$D/library.sqlite3" 'pragma integrity_check')"
finish
