# Shared by the benchmark scripts of this folder (sourced, not run): the program under test and
# wall-clock timing.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cli=${MORVANE_CLI:-$root/build/release/apps/morvane-cli/morvane-cli}
cli=$(realpath -e "$cli" 2>/dev/null || echo "$cli")
[[ -x "$cli" ]] || { echo "$(basename "$0"): $cli not found; build the release preset first" >&2; exit 1; }

now() { date +%s.%N; }
# seconds_between START END: the difference, with six decimals.
seconds_between() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f", b - a }'; }
# print_ratio NAME OUR_SECONDS PEER_SECONDS PEER_LABEL [UNIT]: the closing lines, our time over
# the peer's.
source "$root/bench/ratio.sh"
