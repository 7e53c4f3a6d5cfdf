# The closing lines of the benchmark scripts (sourced, not run), the same two lines the C++
# benchmarks print through bench/ratio_line.h:
#   figures NAME: ours=<value><unit> peer=<value><unit>
#   NAME: N.NNx (PEER_LABEL)
# The ratio is our figure divided by the peer's, so below 1.00x is better than the peer.
#
# print_ratio NAME OURS PEER PEER_LABEL [UNIT]   (UNIT defaults to "s")
print_ratio() {
  awk -v n="$1" -v o="$2" -v p="$3" -v l="$4" -v u="${5:-s}" 'BEGIN {
    printf "figures %s: ours=%.6g%s peer=%.6g%s\n", n, o, u, p, u
    if (p > 0) printf "%s: %.2fx (%s)\n", n, o / p, l; else printf "%s: infx (%s)\n", n, l
  }'
}
