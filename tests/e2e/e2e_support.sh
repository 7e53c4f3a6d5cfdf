# Shared by the e2e scripts: the runner, a fresh data directory, failure reporting, and the
# check of a run's answer lines.
set -euo pipefail

root=${TAMREL_SOURCE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

headless() { "$root/scripts/headless" "$@"; }

# A data directory whose last component is the development build's identifier.
new_data_dir() { echo "$(mktemp -d -p "$scratch")/io.vantor.kelbrand.tamrel.dev"; }

check() {  # check DESCRIPTION EXPECTED ACTUAL
  if [[ "$2" != "$3" ]]; then
    echo "FAILED: $1" >&2
    echo "  expected: $2" >&2
    echo "  actual:   $3" >&2
    failures=$((failures + 1))
  fi
}

# run_expecting LABEL DATA_DIR REQUESTS EXPECTED: pipes the requests (an array named REQUESTS)
# into the runner and checks that each line of the array named EXPECTED is answered exactly.
run_expecting() {
  local label=$1 data_dir=$2
  local -n request_lines=$3 expected_lines=$4
  local out="$scratch/$label-answers" status=0
  printf '%s\n' "${request_lines[@]}" | headless --data-dir "$data_dir" >"$out" || status=$?
  check "$label run exit status" 0 "$status"
  for i in "${!expected_lines[@]}"; do
    grep -Fxq -- "${expected_lines[$i]}" "$out" || check "answer of $label request $((i + 1))" "${expected_lines[$i]}" "(missing)"
  done
}

finish() {
  if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}

# check_answers_by_id OUT EXPECTED: the answers in the file OUT against the array named
# EXPECTED, whose element I is the one line that request id I+1 must be answered with.
check_answers_by_id() {
  local out=$1
  local -n expected_by_id=$2
  local i id answer
  for i in "${!expected_by_id[@]}"; do
    id=$((i + 1))
    answer=$(grep -E "^\{\"id\":$id," "$out" || true)
    check "one answer for request $id" 1 "$(printf '%s' "$answer" | grep -c . || true)"
    check "answer of request $id" "${expected_by_id[$i]}" "$answer"
  done
}

# check_not_unavailable COMMANDS: each command of the array named COMMANDS is listed as
# decode-only or implemented, none as unavailable.
check_not_unavailable() {
  local -n listed_commands=$1
  local listing="$scratch/command-listing" c status_of
  headless --list-commands >"$listing"
  for c in "${listed_commands[@]}"; do
    status_of=$(grep -P "^$c\t" "$listing" | cut -f4)
    [[ "$status_of" == "decode-only" || "$status_of" == "implemented" ]] || check "status of $c" "decode-only" "$status_of"
  done
}
