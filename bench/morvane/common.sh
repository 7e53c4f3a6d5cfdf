# Shared by the benchmark scripts of this folder (sourced, not run): the program under test and
# wall-clock timing.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cli=${MORVANE_CLI:-$root/build/release/apps/morvane-cli/morvane-cli}
cli=$(realpath -e "$cli" 2>/dev/null || echo "$cli")
[[ -x "$cli" ]] || { echo "$(basename "$0"): $cli not found; build the release preset first" >&2; exit 1; }

now() { date +%s.%N; }
# seconds_between START END: the difference, with six decimals.
seconds_between() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f", b - a }'; }
# print_ratio NAME PEER_SECONDS OUR_SECONDS PEER_LABEL: the closing line, the peer's time over ours.
print_ratio() { awk -v n="$1" -v p="$2" -v o="$3" -v l="$4" 'BEGIN { printf "%s: %.1fx (%s)\n", n, p / o, l }'; }
