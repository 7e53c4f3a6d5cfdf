#!/usr/bin/env bash
# Text classification over 100 MiB of mixed text (paragraphs, bullet, numbered, lettered and
# indented lines, headings, image placeholders): `morvane-cli classify --page 1` against `wc -l`
# on the same file in the same run, the line-scan floor. Prints last
#   classify_100mib: N.NNx (wc -l)
# as our time divided by the peer's (lower is better). Its main job is
# to catch work that grows faster than the text.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
text=$corpus/mixed.txt

/usr/bin/python3 - "$text" <<'PY'
import random, sys

random.seed(11)
words = ("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho "
         "sigma tau upsilon phi chi psi omega study notes chapter result method figure table "
         "\u00fcber gr\u00f6\u00dfe caf\u00e9").split()

def sentence(n):
    return " ".join(random.choice(words) for _ in range(n)).capitalize() + "."

def block():
    kind = random.randrange(10)
    if kind < 4:
        return "\n".join(sentence(random.randint(6, 14)) for _ in range(random.randint(1, 4)))
    if kind == 4:
        return "\n".join("- " + sentence(5) for _ in range(random.randint(2, 6)))
    if kind == 5:
        return "\n".join(f"{i + 1}. " + sentence(4) for i in range(random.randint(2, 9)))
    if kind == 6:
        return "\n".join(f"{chr(97 + i)}. " + sentence(4) for i in range(random.randint(2, 5)))
    if kind == 7:
        return "\n".join("    " + sentence(7) for _ in range(random.randint(1, 3)))
    if kind == 8:
        return "#" * random.randint(1, 4) + " " + sentence(3)[:-1]
    return random.choice([f"{random.randint(1, 20)}. " + sentence(3)[:-1],
                          "[Image: " + sentence(4) + "]"])

target = 100 * 1024 * 1024
written = 0
with open(sys.argv[1], "w", encoding="utf-8") as out:
    while written < target:
        chunk = "\n\n".join(block() for _ in range(2000)) + "\n\n"
        data = chunk.encode("utf-8")
        out.write(chunk)
        written += len(data)
PY

# Warm the page cache so that both read from memory.
cat "$text" > /dev/null

# The best of three runs each, so that a busy machine disturbs the ratio less.
best_of_three() {
  local best="" start elapsed
  for _ in 1 2 3; do
    start=$(now)
    "$@" < "$text" > /dev/null
    elapsed=$(seconds_between "$start" "$(now)")
    best=$(awk -v a="$best" -v b="$elapsed" 'BEGIN { print (a == "" || b < a) ? b : a }')
  done
  echo "$best"
}
peer=$(best_of_three wc -l)
ours=$(best_of_three "$cli" classify --page 1)

lines=$(wc -l < "$text")
elements=$("$cli" classify --page 1 < "$text" | wc -l)
echo "input: $(du -m "$text" | cut -f1) MiB, $lines lines, $elements elements"
echo "wc -l: ${peer}s  morvane-cli classify: ${ours}s"
print_ratio classify_100mib "$ours" "$peer" "wc -l"
