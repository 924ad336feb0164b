#!/usr/bin/env python3
"""The list modes side by side with their yardsticks on the same files:
the one-column list against a plain line copy (bench/line_copy.cpp, 64 KiB
reads, a memchr per line, 64 KiB writes) and an awk one-liner, the
register mode against an awk script doing the same field split, parse,
division and rounding; every program writes to a file. Then the peak
memory on ten times the lines, and the instructions of each mode on
100,000 lines, counted by perf stat where the machine's counters allow it
and by callgrind otherwise (both repeatable where times move with the
load), with and without the start-up. With --baseline, an earlier build
of the program runs on the same inputs and its outputs are compared with
these byte for byte.

    bench/list_mode_bench.py build/release/velmorantis build/bench/bench/line_copy [lines]
        [--baseline OLD/velmorantis]
"""

import filecmp
import os
import random
import re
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


def perf_instructions(command, path):
    """Instructions of one run by the processor's counters, or None where
    perf stat cannot count them here."""
    if shutil.which("perf") is None:
        return None
    with open(path, "rb") as data:
        done = subprocess.run(["perf", "stat", "-x", ",", "-e", "instructions:u"] + command,
                              stdin=data, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                              text=True)
    for line in done.stderr.splitlines():
        fields = line.split(",")
        if len(fields) > 2 and fields[2].startswith("instructions") and fields[0].isdigit():
            return int(fields[0])
    return None


def callgrind_instructions(command, path):
    """Instructions of one run as callgrind counts them, or None without it."""
    if shutil.which("valgrind") is None:
        return None
    folder = os.path.dirname(path)
    with open(path, "rb") as data:
        done = subprocess.run(["valgrind", "--tool=callgrind",
                               "--callgrind-out-file=" + os.path.join(folder, "callgrind.out")]
                              + command, stdin=data, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
    found = re.search(r"I\s+refs:\s+([\d,]+)", done.stderr)
    return int(found.group(1).replace(",", "")) if found else None


def instructions(command, path):
    """(count, counter) of one run: perf stat's, else callgrind's."""
    counted = perf_instructions(command, path)
    if counted is not None:
        return counted, "perf stat"
    return callgrind_instructions(command, path), "callgrind"


def same_outputs(new, old, path, folder):
    """Whether the two programs write the same bytes for the input, on the
    standard output and the standard error, with the same status."""
    results = []
    for index, command in enumerate((new, old)):
        out = os.path.join(folder, "out-%d" % index)
        err = os.path.join(folder, "err-%d" % index)
        with open(path, "rb") as data, open(out, "wb") as o, open(err, "wb") as e:
            status = subprocess.run(command, stdin=data, stdout=o, stderr=e).returncode
        results.append((out, err, status))
    (out1, err1, status1), (out2, err2, status2) = results
    return (status1 == status2 and filecmp.cmp(out1, out2, shallow=False) and
            filecmp.cmp(err1, err2, shallow=False))


def make_mixed(path, lines):
    """Totals as people write them, good and bad: signs, marks, blanks,
    zeros, both separators, too many decimals, words, CR LF line ends."""
    rng = random.Random(13)
    shapes = ("%d,%02d", "%d.%02d", "+%d,%02d", "-%d,%02d", "(%d,%02d)", "€ %d,%02d",
              "  %d,%02d\t", "%d,%02d EUR", "%d,%02d\r", "%d,%02d3", "%d,,%02d", "x%d%02d")
    with open(path, "w", newline="") as f:
        for _ in range(lines):
            shape = rng.choice(shapes + ("%d,%02d",) * 8)
            f.write((shape % (rng.randrange(0, 10 ** rng.randrange(1, 13)), rng.randrange(100)))
                    + "\n")
        f.write("0\n\n1.234.567,8\n1.23.456\n999.999.999.999,99\n")


def main():
    arguments = sys.argv[1:]
    baseline = None
    if "--baseline" in arguments:
        at = arguments.index("--baseline")
        baseline = os.path.abspath(arguments[at + 1])
        del arguments[at:at + 2]
    program = os.path.abspath(arguments[0])
    copy = os.path.abspath(arguments[1])
    lines = int(arguments[2]) if len(arguments) > 2 else 1000000
    awk = shutil.which("mawk") or shutil.which("awk")
    list_options = ["--totale", "-", "--aliquota", "22", "--euro"]
    register_options = ["--totale", "-", "--colonna", "importo", "--colonna-aliquota", "aliquota",
                        "--euro"]
    ours = [program] + list_options
    register = [program] + register_options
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
        print("  the list mode makes %.1f %% of the line copy's lines a second (at least 30 %%)" %
              (100 * rates["velmorantis"] / rates["line copy"]))

        records = os.path.join(folder, "register")
        make_register(records, lines)
        print("a register of %d records of 4 fields:" % lines)
        column = {}
        for name, command in (("velmorantis", register), (os.path.basename(awk), [awk, AWK_REGISTER])):
            seconds, _ = best(command, records)
            column[name] = lines / seconds
            print("  %-12s %6.3f s  %10.0f records/s" % (name, seconds, lines / seconds))
        print("  the column mode is %.1f times the awk script (at least 15)" %
              (column["velmorantis"] / column[os.path.basename(awk)]))

        large = os.path.join(folder, "totals-10")
        make_totals(large, 10 * lines)
        seconds, memory = measure(ours, large, memory=True)
        print("%d lines:" % (10 * lines))
        print("  %-12s %6.3f s  %10.0f lines/s  peak %6d KiB" % ("velmorantis", seconds, 10 * lines / seconds, memory))

        counted = 100000
        small_totals = os.path.join(folder, "totals-small")
        small_register = os.path.join(folder, "register-small")
        empty = os.path.join(folder, "empty")
        make_totals(small_totals, counted)
        make_register(small_register, counted)
        open(empty, "w").close()
        start, counter = instructions(ours, empty)
        if start is None:
            print("instructions: neither perf stat nor callgrind counts them here")
        else:
            print("instructions (%s), %d lines; the start-up alone %d:" % (counter, counted, start))
            for name, command, path, most in (("list", ours, small_totals, 350),
                                              ("column", register, small_register, 1000)):
                total, _ = instructions(command, path)
                print("  %-7s %12d  %6.0f a line with the start-up, %6.0f without (at most %d)" %
                      (name, total, total / counted, (total - start) / counted, most))

        if baseline is not None:
            mixed = os.path.join(folder, "mixed")
            make_mixed(mixed, counted)
            print("outputs against %s:" % baseline)
            cases = [("list", list_options, totals), ("list, mixed", list_options, mixed),
                     ("column", register_options, records)]
            for known in ("--iva", "--imponibile"):
                cases.append(("list " + known, [known] + list_options[1:], totals))
            for method in ("registro",):
                cases.append(("list --metodo " + method, list_options + ["--metodo", method], totals))
                cases.append(("column --metodo " + method, register_options + ["--metodo", method],
                              records))
            cases.append(("list --lire", ["--totale", "-", "--aliquota", "22", "--lire"], totals))
            cases.append(("list --decimale punto", list_options + ["--decimale", "punto"], totals))
            for name, options, path in cases:
                same = same_outputs([program] + options, [baseline] + options, path, folder)
                print("  %-28s %s" % (name, "byte for byte the same" if same else "DIFFERENT"))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
