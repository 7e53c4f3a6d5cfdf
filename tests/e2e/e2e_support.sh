# Shared by the e2e scripts: the runner, a fresh data directory, and failure reporting.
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

finish() {
  if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
}
