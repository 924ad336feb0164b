#!/usr/bin/env python3
"""The register's summary by month beside the plain summary of the same
file, one run after the other, best of 5; then the summary of a register
ten times larger in one process and split by GNU parallel over 1, 2, 4
and 8 processes, each part's summary merged with --unisci, checked to be
the one process's summary byte for byte. Then a register of many
invoices (a group for every few records) summarised plain and by invoice,
cut into 8 parts whose summaries are merged, and its own summary merged,
each with its time and peak memory (/usr/bin/time -v); given a baseline
build (--base), the same runs of it beside, and every output compared
with the baseline's byte for byte.

    bench/summary_bench.py build/release/velmorantis [records] [--base old/velmorantis]
"""

import os
import random
import resource
import shutil
import subprocess
import sys
import tempfile
import time


def make_register(path, records, copies=1):
    """A year of takings in date order, four rates; copies times over."""
    rng = random.Random(13)
    per_day = max(1, records // 365)
    body = []
    for i in range(records):
        day = min(364, i // per_day)
        month, mday = divmod(day, 28)
        body.append("2026-%02d-%02d;articolo %d;%d,%02d;%s\n" % (
            month % 12 + 1, mday + 1, i, rng.randrange(1, 100000), rng.randrange(100),
            rng.choice(("22", "10", "5", "4"))))
    text = "".join(body)
    with open(path, "w") as f:
        f.write("data;descrizione;importo;aliquota\n")
        for _ in range(copies):
            f.write(text)


def seconds(command, path=None, shell=False, cpu=False):
    """Wall seconds of one run (with cpu, the seconds of processor its
    processes took instead, which a busy machine disturbs less) and its
    output."""
    with tempfile.TemporaryFile() as sink:
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        if shell:
            done = subprocess.run(command, shell=True, stdout=sink, stderr=subprocess.DEVNULL)
        else:
            with open(path, "rb") as data:
                done = subprocess.run(command, stdin=data, stdout=sink, stderr=subprocess.DEVNULL)
        took = time.perf_counter() - start
        if cpu:
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            took = after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime
        sink.seek(0)
        out = sink.read()
    if done.returncode not in (0, 1):
        raise RuntimeError("%s failed" % command)
    return took, out


def make_invoices(path, records, groups):
    """Records of groups invoices, each invoice's records together, four rates."""
    rng = random.Random(7)
    with open(path, "w") as f:
        f.write("data;fattura;importo;aliquota\n")
        body = []
        for i in range(records):
            g = i * groups // records
            body.append("2026-%02d-%02d;F%d;%d,%02d;%s\n" % (
                g % 12 + 1, g % 28 + 1, g, rng.randrange(1, 100000), rng.randrange(100),
                rng.choice(("22", "10", "5", "4"))))
        f.write("".join(body))


def measured(command, stdin=None, output=None):
    """Wall seconds and peak resident megabytes of one run, its output to output."""
    with tempfile.TemporaryFile() as report, open(output or os.devnull, "wb") as sink:
        start = time.perf_counter()
        source = open(stdin, "rb") if stdin else subprocess.DEVNULL
        done = subprocess.run(["/usr/bin/time", "-v"] + command, stdin=source, stdout=sink,
                              stderr=report)
        took = time.perf_counter() - start
        if stdin:
            source.close()
        report.seek(0)
        text = report.read().decode(errors="replace")
    if done.returncode not in (0, 1):
        raise RuntimeError("%s failed" % command)
    peak = int(text.split("Maximum resident set size (kbytes):")[1].split()[0]) / 1024
    return took, peak


def many_groups(programs, records, folder):
    """The register of many invoices, by each program, best of 3."""
    groups = records * 4 // 15
    path = os.path.join(folder, "invoices")
    make_invoices(path, records, groups)
    summary = ["--totale", "-", "--colonna", "importo", "--colonna-aliquota", "aliquota", "--euro",
               "--metodo", "registro", "--riepilogo"]
    by_invoice = summary + ["--raggruppa", "fattura"]
    with open(path) as f:
        lines = f.readlines()
    parts = []
    for p in range(8):
        part = os.path.join(folder, "part%d" % p)
        with open(part, "w") as f:
            f.write(lines[0] + "".join(lines[1 + p * (len(lines) - 1) // 8:1 + (p + 1) * (len(lines) - 1) // 8]))
        parts.append(part)
    print("%d records in %d invoices, best of 3 (seconds, peak MB):" % (records, groups))
    outputs = {}
    for name, program in programs:
        whole = os.path.join(folder, "whole-" + name)
        part_summaries = []
        for p, part in enumerate(parts):
            part_summaries.append(os.path.join(folder, "summary%d-%s" % (p, name)))
            measured([program] + by_invoice, part, part_summaries[-1])
        runs = [("--riepilogo", [program] + summary, path),
                ("--raggruppa fattura", [program] + by_invoice, path),
                ("--unisci of 8 parts", [program] + by_invoice + ["--unisci"] + part_summaries, None),
                ("--unisci of the whole", [program] + by_invoice + ["--unisci", whole], None)]
        figures = {}
        for label, command, stdin in runs:
            out = os.path.join(folder, "out-%s" % name)
            best = min(measured(command, stdin, out if label != "--riepilogo" else whole + "-plain")
                       for _ in range(3))
            if label == "--raggruppa fattura":
                shutil.copy(out, whole)
            with open(out if label != "--riepilogo" else whole + "-plain", "rb") as f:
                outputs.setdefault(label, {})[name] = f.read()
            figures[label] = best
            print("  %-8s %-22s %6.3f s %8.1f MB" % (name, label, best[0], best[1]))
        plain = figures["--riepilogo"][0]
        print("  %-8s by invoice at %.1f times the plain summary's time; the merge of 8 parts at %.2f "
              "of the by-invoice summary's" % (name, figures["--raggruppa fattura"][0] / plain,
                                               figures["--unisci of 8 parts"][0] / figures["--raggruppa fattura"][0]))
        parallel = shutil.which("parallel")
        if parallel:
            quoted = " ".join(by_invoice)
            command = ("%s --pipe-part -a %s --header : --block -1 -j 8 %s %s | %s %s --unisci -" %
                       (parallel, path, program, quoted, program, quoted))
            took, out = min(seconds(command, shell=True) for _ in range(3))
            if out != outputs["--raggruppa fattura"][name]:
                raise RuntimeError("the parallel recipe's summary is not the whole's")
            print("  %-8s GNU parallel, 8 processes %6.3f s  %.2f times one process" %
                  (name, took, figures["--raggruppa fattura"][0] / took))
    if len(programs) > 1:
        for label, by_program in outputs.items():
            if len(set(by_program.values())) != 1:
                raise RuntimeError("%s: the output is not the baseline's" % label)
        print("  every output byte for byte the baseline's")


def main():
    arguments = sys.argv[1:]
    base = None
    if "--base" in arguments:
        at = arguments.index("--base")
        base = os.path.abspath(arguments[at + 1])
        del arguments[at:at + 2]
    program = os.path.abspath(arguments[0])
    records = int(arguments[1]) if len(arguments) > 1 else 1000000
    summary = [program, "--totale", "-", "--colonna", "importo", "--colonna-aliquota", "aliquota",
               "--euro", "--metodo", "registro", "--riepilogo"]
    by_month = summary + ["--per", "mese", "--colonna-data", "data"]
    folder = tempfile.mkdtemp(prefix="velmorantis-bench-")
    try:
        programs = [("new", program)] + ([("baseline", base)] if base else [])
        many_groups(programs, 3 * records, folder)
        path = os.path.join(folder, "register")
        make_register(path, records)
        plain, month, plain_cpu, month_cpu = [], [], [], []
        for _ in range(5):  # side by side, so that a busy machine slows both
            plain.append(seconds(summary, path)[0])
            month.append(seconds(by_month, path)[0])
            plain_cpu.append(seconds(summary, path, cpu=True)[0])
            month_cpu.append(seconds(by_month, path, cpu=True)[0])
        print("%d records in date order, best of 5:" % records)
        for name, wall, cpu in (("--riepilogo", plain, plain_cpu), ("--riepilogo --per mese", month, month_cpu)):
            print("  %-24s %6.3f s  %10.0f records/s  (processor %6.3f s)" %
                  (name, min(wall), records / min(wall), min(cpu)))
        print("  by month at %.0f %% of the plain summary's speed (%.0f %% by processor time)" %
              (100 * min(plain) / min(month), 100 * min(plain_cpu) / min(month_cpu)))

        parallel = shutil.which("parallel")
        if parallel is None:
            print("GNU parallel not found (Debian package parallel): the split is left out")
            return
        large = os.path.join(folder, "register-10")
        make_register(large, records, copies=10)
        one, whole = min(seconds(by_month, large) for _ in range(3))
        print("%d records, --per mese:" % (10 * records))
        print("  one process              %6.3f s" % one)
        quoted = " ".join(by_month[1:])
        for jobs in sorted({1, 2, 4, 8, os.cpu_count()}):
            command = ("%s --pipe-part -a %s --header : --block -1 -j %d %s %s | %s %s --unisci -" %
                       (parallel, large, jobs, program, quoted, program, quoted))
            took, out = min(seconds(command, shell=True) for _ in range(3))
            if out != whole:
                raise RuntimeError("the merged summary of %d parts is not the whole's" % jobs)
            print("  GNU parallel, %2d process%s %6.3f s  %.2f times one process%s" %
                  (jobs, "es" if jobs > 1 else "  ", took, one / took,
                   " (every core)" if jobs == os.cpu_count() else ""))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
