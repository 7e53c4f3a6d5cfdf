#!/usr/bin/env bash
# Start-up to ready: the median of 20 cold runs of tamrel-headless --fake-platform from exec to
# the get_library_session answer, on a copy of the given library (by default a freshly created
# one), and in the same run the median of `sqlite3 -readonly COPY/library.sqlite3 'PRAGMA
# integrity_check'` on the same copy. The last line is the ratio:
#   startup_to_ready: N.NNx (sqlite3 integrity_check)
# Uses the release build (TAMREL_HEADLESS names another program); the data directory is named
# after the release identifier, as the profile check requires.
#
#   bench/startup_bench.sh [LIBRARY_DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=${TAMREL_HEADLESS:-$root/build/release/apps/tamrel-headless/tamrel-headless}
identifier=${TAMREL_IDENTIFIER:-io.vantor.kelbrand.tamrel}
runs=20
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

copy="$scratch/$identifier"
if [[ $# -ge 1 ]]; then
  mkdir -p "$copy"
  cp "$1/library.sqlite3" "$copy/"
else
  printf '' | "$program" --data-dir "$copy" --fake-platform >/dev/null 2>&1
fi
rm -f "$copy/library-owner.lock"

now_ns() { date +%s%N; }
median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

startup_times=()
integrity_times=()
request='{"id":1,"cmd":"get_library_session","args":{}}'
for ((i = 0; i < runs; i++)); do
  sync
  started=$(now_ns)
  coproc runner { "$program" --data-dir "$copy" --fake-platform 2>/dev/null; }
  echo "$request" >&"${runner[1]}"
  while IFS= read -r line <&"${runner[0]}"; do
    [[ "$line" == '{"id":1,'* ]] && break
  done
  ended=$(now_ns)
  exec {runner[1]}>&-
  wait "$runner_PID" || true
  startup_times+=($(((ended - started) / 1000)))

  started=$(now_ns)
  sqlite3 -readonly "$copy/library.sqlite3" 'PRAGMA integrity_check' >/dev/null
  ended=$(now_ns)
  integrity_times+=($(((ended - started) / 1000)))
done

startup_us=$(printf '%s\n' "${startup_times[@]}" | median)
integrity_us=$(printf '%s\n' "${integrity_times[@]}" | median)
size=$(stat -c %s "$copy/library.sqlite3")
echo "library bytes: $size"
echo "startup_to_ready median: $(awk -v t="$startup_us" 'BEGIN {printf "%.2f ms", t / 1000}')"
echo "sqlite3 integrity_check median: $(awk -v t="$integrity_us" 'BEGIN {printf "%.2f ms", t / 1000}')"
source "$root/bench/ratio.sh"
print_ratio startup_to_ready "$startup_us" "$integrity_us" "sqlite3 integrity_check" us
