#!/usr/bin/env bash
# Plain-text extraction of 200 MiB of paragraph text through the whole engine with the
# application's settings (`morvane-cli extract FILE --adapter-config`: element-based result with
# per-page content and the document structure) against `iconv -f UTF-8 -t UTF-8 FILE`, which
# decodes and checks the same text, in the same run. Prints last
#   extract_plain_200mib: N.NNx (iconv -f UTF-8 -t UTF-8)
# as our time divided by the peer's (lower is better). Before it, the peak resident memory of an
# extraction against the input's size:
#   extract_plain_200mib_peak_rss: N.NNx (input size)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
text=$corpus/paragraphs.txt

/usr/bin/python3 - "$text" <<'PY'
import random, sys

random.seed(5)
words = ("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho "
         "sigma tau upsilon phi chi psi omega study notes chapter result method figure table "
         "\u00fcber gr\u00f6\u00dfe caf\u00e9 \u5b66\u4e60").split()

def paragraph():
    sentences = []
    for _ in range(random.randint(2, 6)):
        sentences.append(" ".join(random.choice(words) for _ in range(random.randint(6, 16)))
                         .capitalize() + ".")
    lines = []
    while sentences:
        take = random.randint(1, 2)
        lines.append(" ".join(sentences[:take]))
        sentences = sentences[take:]
    return "\n".join(lines)

target = 200 * 1024 * 1024
written = 0
with open(sys.argv[1], "w", encoding="utf-8") as out:
    while written < target:
        chunk = "\n\n".join(paragraph() for _ in range(2000)) + "\n\n"
        out.write(chunk)
        written += len(chunk.encode("utf-8"))
PY

cat "$text" > /dev/null

best_of_three() {
  local best="" start elapsed
  for _ in 1 2 3; do
    start=$(now)
    "$@" > /dev/null
    elapsed=$(seconds_between "$start" "$(now)")
    best=$(awk -v a="$best" -v b="$elapsed" 'BEGIN { print (a == "" || b < a) ? b : a }')
  done
  echo "$best"
}
peer=$(best_of_three iconv -f UTF-8 -t UTF-8 "$text")
ours=$(best_of_three "$cli" extract "$text" --adapter-config)

# Peak resident memory of one more extraction, against the size of the input.
peak_kib=$(/usr/bin/time -f %M "$cli" extract "$text" --adapter-config 2>&1 >/dev/null | tail -n 1)
input_bytes=$(stat -c %s "$text")

echo "input: $(du -m "$text" | cut -f1) MiB"
echo "iconv: ${peer}s  morvane-cli extract: ${ours}s"
print_ratio extract_plain_200mib_peak_rss "$(awk -v k="$peak_kib" 'BEGIN { print k / 1024 }')" \
  "$(awk -v b="$input_bytes" 'BEGIN { print b / 1048576 }')" "input size" MiB
print_ratio extract_plain_200mib "$ours" "$peer" "iconv -f UTF-8 -t UTF-8"
