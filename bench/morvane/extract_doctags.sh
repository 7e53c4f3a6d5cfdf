#!/usr/bin/env bash
# DocTags extraction of 50 MiB of well-formed markup (title, text, list and section-header blocks
# inside one doctag element; no location tokens, which are not well-formed XML) through the whole engine
# (`morvane-cli extract FILE --mime text/vnd.docling.doctags`) against `xmllint --noout FILE`,
# which parses the same text as XML, in the same run. Prints last
#   extract_doctags_50mib: N.NNx (xmllint --noout)
# as our time divided by the peer's (lower is better).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
command -v xmllint > /dev/null || { echo "xmllint not found (Debian package libxml2-utils)" >&2; exit 1; }

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
markup=$corpus/pages.doctags

/usr/bin/python3 - "$markup" <<'PY'
import random, sys

random.seed(7)
words = ("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho "
         "sigma tau upsilon phi chi psi omega study notes chapter result method figure table "
         "\u00fcber gr\u00f6\u00dfe caf\u00e9").split()

def sentence(n):
    return " ".join(random.choice(words) for _ in range(n)).capitalize() + "."

def block():
    kind = random.randrange(8)
    if kind == 0:
        return f"<title>{sentence(4)}</title>"
    if kind == 1:
        level = random.randint(1, 3)
        return f"<section_header_level_{level}>{sentence(3)}</section_header_level_{level}>"
    if kind == 2:
        items = "".join(f"<list_item>{sentence(6)}</list_item>" for _ in range(random.randint(2, 5)))
        return f"<unordered_list>{items}</unordered_list>"
    return f"<text>{' '.join(sentence(random.randint(6, 14)) for _ in range(random.randint(1, 4)))}</text>"

target = 50 * 1024 * 1024
written = 0
with open(sys.argv[1], "w", encoding="utf-8") as out:
    out.write("<doctag>")
    while written < target:
        chunk = "".join(block() for _ in range(2000))
        out.write(chunk)
        written += len(chunk.encode("utf-8"))
    out.write("</doctag>\n")
PY

cat "$markup" > /dev/null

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
peer=$(best_of_three xmllint --noout "$markup")
ours=$(best_of_three "$cli" extract "$markup" --mime text/vnd.docling.doctags)

echo "input: $(du -m "$markup" | cut -f1) MiB"
echo "xmllint --noout: ${peer}s  morvane-cli extract: ${ours}s"
print_ratio extract_doctags_50mib "$ours" "$peer" "xmllint --noout"
