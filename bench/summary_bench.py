#!/usr/bin/env python3
"""The register's summary by month beside the plain summary of the same
file, one run after the other, best of 5; then the summary of a register
ten times larger in one process and split by GNU parallel over 1, 2, 4
and 8 processes, each part's summary merged with --unisci, checked to be
the one process's summary byte for byte.

    bench/summary_bench.py build/release/velmorantis [records]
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


def main():
    program = os.path.abspath(sys.argv[1])
    records = int(sys.argv[2]) if len(sys.argv) > 2 else 1000000
    summary = [program, "--totale", "-", "--colonna", "importo", "--colonna-aliquota", "aliquota",
               "--euro", "--metodo", "registro", "--riepilogo"]
    by_month = summary + ["--per", "mese", "--colonna-data", "data"]
    folder = tempfile.mkdtemp(prefix="velmorantis-bench-")
    try:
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
