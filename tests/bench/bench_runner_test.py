"""Checks of scripts/bench.

runner:    a catalogue of fake benchmarks (shell one-liners) run through the real script: the
           table's rows and verdicts, targets keyed by line and by line and peer, a failing, a
           timed-out and a silent benchmark as FAILED rows, the closing line and exit status.
catalogue: every benchmark program and script under bench/ is registered with a target, and no
           source under bench/ prints a ratio line except through bench/ratio_line.h or
           bench/ratio.sh (which print our figure over the peer's).
"""
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(os.environ.get("TAMREL_SOURCE_DIR", Path(__file__).resolve().parents[2]))
SCRIPT = ROOT / "scripts" / "bench"


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def expect(condition, message):
    if not condition:
        fail(message)


def fake(lines):
    # A benchmark that prints the given lines through the shared shell printer.
    return "source '%s'; %s" % (ROOT / "bench" / "ratio.sh", "; ".join(lines))


def run_runner():
    with tempfile.TemporaryDirectory() as folder:
        catalogue = Path(folder) / "benchmarks.tsv"
        rows = [
            ("fast", fake(["print_ratio quick 1 4 'peer tool'"]), "quick<=0.50"),
            ("slow", fake(["print_ratio sluggish 3 1 'peer tool'"]), "sluggish<=2.00"),
            ("two_peers", fake(["print_ratio parse 1 2 'first peer'", "print_ratio parse 3 1 'the limit'"]),
             "parse (first peer)<=0.60"),
            ("crashes", "echo partial; exit 3", "x<=1.00"),
            ("hangs", "sleep 30", "x<=1.00"),
            ("silent", "echo nothing to see", "expected_line<=1.00"),
        ]
        catalogue.write_text("".join(f"{n}\t{c}\t{t}\n" for n, c, t in rows), encoding="utf-8")
        result = subprocess.run([sys.executable, str(SCRIPT), "--no-build", "--timeout", "2", "--catalogue",
                                 str(catalogue)], capture_output=True, text=True, timeout=60)
        out = result.stdout
        lines = out.splitlines()
        expect(result.returncode == 1, f"exit status {result.returncode}, expected 1 with failures:\n{out}")
        expect(lines[-1] == "2 of 6 benchmarks hold their targets", f"closing line: {lines[-1]!r}")

        def row(benchmark, contains=""):
            found = [l for l in lines if l.startswith(benchmark + " ") and contains in l]
            expect(len(found) == 1, f"expected one row of {benchmark} with {contains!r}:\n{out}")
            return found[0]

        expect(re.search(r"quick\s+1s\s+peer tool\s+4s\s+0\.25x\s+<= 0\.50x\s+holds$", row("fast")),
               "the quick row shows figures, ratio, target and verdict: " + row("fast"))
        expect(row("slow").endswith("MISSES"), "3.00x against 2.00 misses")
        expect(row("two_peers", "first peer").endswith("holds"), "target keyed by line and peer")
        expect(re.search(r"the limit\s+1s\s+3\.00x\s+-\s+-$", row("two_peers", "the limit")),
               "a line without a target is shown, not judged: " + row("two_peers", "the limit"))
        expect("FAILED: exit status 3" in row("crashes"), "non-zero exit is a FAILED row")
        expect("FAILED: timed out after 2 s" in row("hangs"), "a hang is a FAILED row")
        expect("FAILED: no line for expected_line" in row("silent"), "a missing line is a FAILED row")

        # Only the matching benchmark runs; with no failure the status is 0.
        result = subprocess.run([sys.executable, str(SCRIPT), "--no-build", "--catalogue", str(catalogue), "^fast$"],
                                capture_output=True, text=True, timeout=60)
        expect(result.returncode == 0, f"a clean run exits 0:\n{result.stdout}{result.stderr}")
        expect(result.stdout.splitlines()[-1] == "1 of 1 benchmarks hold their targets", result.stdout)


def run_catalogue():
    bench = ROOT / "bench"
    cmake_text = "\n".join(p.read_text(encoding="utf-8") for p in bench.rglob("CMakeLists.txt"))
    registered = set(re.findall(r"tamrel_benchmark\(NAME (\S+)", cmake_text))
    executables = set(re.findall(r"add_executable\((\w+)", cmake_text))
    foreach = re.findall(r"foreach\(bench ([^)]*)\)", cmake_text)
    for group in foreach:
        executables.update(group.split())
    executables.discard("${bench}")
    executables.discard("webview_floor")  # the floor program of gui_start_bench, not a benchmark
    executables.discard("pdf_source_pages_bench")  # the program bench/pdf_source_pages.sh times
    scripts = {p.stem for p in bench.rglob("*.sh")} - {"common", "ratio"}
    missing = sorted((executables | scripts) - registered)
    expect(not missing, f"benchmarks without a catalogue entry: {missing}")

    printers = {bench / "ratio_line.h", bench / "ratio.sh"}
    ratio_print = re.compile(r"""x \((%s|\{\}|")""")
    offenders = []
    for path in list(bench.rglob("*.cpp")) + list(bench.rglob("*.h")) + list(bench.rglob("*.sh")):
        if path in printers:
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            if ratio_print.search(line) and not line.lstrip().startswith(("//", "#")):
                offenders.append(f"{path.relative_to(ROOT)}:{number}")
    expect(not offenders, f"ratio lines printed outside the shared printers: {offenders}")


if __name__ == "__main__":
    {"runner": run_runner, "catalogue": run_catalogue}[sys.argv[1]]()
    print("passed")
