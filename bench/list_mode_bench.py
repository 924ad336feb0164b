#!/usr/bin/env python3
"""The list modes side by side with their yardsticks on the same files:
the one-column list against a plain line copy (bench/line_copy.cpp, 64 KiB
reads, a memchr per line, 64 KiB writes) and an awk one-liner, the
register mode against an awk script doing the same field split, parse,
division and rounding; every program writes to a file. Then the peak
memory on ten times the lines.

    bench/list_mode_bench.py build/release/velmorantis build/bench/bench/line_copy [lines]
"""

import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

# Total / 1.22 to cents, the VAT of that, and the taxable amount closing the
# sum: what the program does for a total at 22 %.
AWK = ('{ t = $1; i = sprintf("%.2f", t / 1.22); v = sprintf("%.2f", i * 0.22); '
       'printf "%s;%.2f;%s;%.2f\\n", $1, t - v, v, t }')


# The register: split on ";", the amount of field 3 read in the Italian way
# (points out, the comma a decimal point), the rate of field 4, the split.
AWK_REGISTER = ('BEGIN { FS = ";"; OFS = ";" } NR == 1 { print $0, "imponibile", "iva", "totale"; next } '
                '{ a = $3; gsub(/\\./, "", a); sub(/,/, ".", a); r = $4 / 100; t = a + 0; '
                'i = sprintf("%.2f", t / (1 + r)); v = sprintf("%.2f", i * r); '
                'x = sprintf("%.2f", t - v); w = v; gsub(/\\./, ",", x); gsub(/\\./, ",", w); '
                's = sprintf("%.2f", t); gsub(/\\./, ",", s); print $0, x, w, s }')


def make_register(path, records):
    rng = random.Random(11)
    with open(path, "w") as f:
        f.write("data;descrizione;importo;aliquota\n")
        for start in range(0, records, 100000):
            f.write("".join("2026-12-%02d;articolo %d;%d,%02d;%s\n" % (
                rng.randrange(1, 29), start + i, rng.randrange(1, 100000), rng.randrange(100),
                rng.choice(("22", "10", "5", "4"))) for i in range(min(100000, records - start))))


def make_totals(path, lines):
    rng = random.Random(7)
    with open(path, "w") as f:
        for start in range(0, lines, 100000):
            f.write("".join("%s,%02d\n" % ("{:,}".format(rng.randrange(1, 1000000)).replace(",", "."),
                                              rng.randrange(100))
                            for _ in range(min(100000, lines - start))))


def peak_memory(pid, executable):
    """The process's peak resident memory in KiB so far, once it runs the
    executable (before exec it still shares this script's memory)."""
    try:
        if os.path.realpath("/proc/%d/exe" % pid) != os.path.realpath(executable):
            return 0
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def measure(command, path, memory=False):
    """Seconds of one run, its output going to a file, and with memory its
    peak resident memory in KiB (watched every 5 ms, which the timing of
    the short runs must not carry)."""
    with open(path, "rb") as data, tempfile.TemporaryFile(dir=os.path.dirname(path)) as sink:
        start = time.perf_counter()
        child = subprocess.Popen(command, stdin=data, stdout=sink)
        peak = 0
        if memory:
            while child.poll() is None:
                peak = max(peak, peak_memory(child.pid, command[0]))
                time.sleep(0.005)
        child.wait()
        seconds = time.perf_counter() - start
    if child.returncode not in (0, 1):
        raise RuntimeError("%s failed" % command[0])
    return seconds, peak


def best(command, path):
    return min(measure(command, path) for _ in range(5))


def main():
    program = os.path.abspath(sys.argv[1])
    copy = os.path.abspath(sys.argv[2])
    lines = int(sys.argv[3]) if len(sys.argv) > 3 else 1000000
    awk = shutil.which("mawk") or shutil.which("awk")
    ours = [program, "--totale", "-", "--aliquota", "22", "--euro"]
    register = [program, "--totale", "-", "--colonna", "importo", "--colonna-aliquota", "aliquota", "--euro"]
    folder = tempfile.mkdtemp(prefix="velmorantis-bench-")
    try:
        totals = os.path.join(folder, "totals")
        make_totals(totals, lines)
        print("%d Italian-format totals, best of 5, each writing to a file:" % lines)
        rates = {}
        for name, command in (("velmorantis", ours), ("line copy", [copy]), (os.path.basename(awk), [awk, AWK])):
            seconds, _ = best(command, totals)
            rates[name] = lines / seconds
            print("  %-12s %6.3f s  %10.0f lines/s" % (name, seconds, lines / seconds))
        print("  the list mode makes %.1f %% of the line copy's lines a second" %
              (100 * rates["velmorantis"] / rates["line copy"]))

        records = os.path.join(folder, "register")
        make_register(records, lines)
        print("a register of %d records of 4 fields:" % lines)
        column = {}
        for name, command in (("velmorantis", register), (os.path.basename(awk), [awk, AWK_REGISTER])):
            seconds, _ = best(command, records)
            column[name] = lines / seconds
            print("  %-12s %6.3f s  %10.0f records/s" % (name, seconds, lines / seconds))
        print("  the column mode is %.1f times the awk script" %
              (column["velmorantis"] / column[os.path.basename(awk)]))

        large = os.path.join(folder, "totals-10")
        make_totals(large, 10 * lines)
        seconds, memory = measure(ours, large, memory=True)
        print("%d lines:" % (10 * lines))
        print("  %-12s %6.3f s  %10.0f lines/s  peak %6d KiB" % ("velmorantis", seconds, 10 * lines / seconds, memory))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
