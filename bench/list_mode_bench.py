#!/usr/bin/env python3
"""The list mode against an awk one-liner that does the same division and
rounding, side by side on the same file of totals, and the program's peak
memory on one million and on ten million lines.

    bench/list_mode_bench.py build/release/velmorantis [lines]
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


def make_totals(path, lines):
    rng = random.Random(7)
    with open(path, "w") as f:
        for start in range(0, lines, 100000):
            f.write("".join("%d.%02d\n" % (rng.randrange(1, 1000000), rng.randrange(100))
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


def measure(command, path):
    """Seconds and peak resident memory (KiB) of one run, output discarded."""
    executable = shutil.which(command[0])
    with open(path, "rb") as data, open(os.devnull, "wb") as sink:
        start = time.perf_counter()
        child = subprocess.Popen(command, stdin=data, stdout=sink)
        memory = 0
        while child.poll() is None:
            memory = max(memory, peak_memory(child.pid, executable))
            time.sleep(0.005)
        seconds = time.perf_counter() - start
    if child.returncode != 0:
        raise RuntimeError("%s failed" % command[0])
    return seconds, memory


def main():
    program = os.path.abspath(sys.argv[1])
    lines = int(sys.argv[2]) if len(sys.argv) > 2 else 1000000
    awk = shutil.which("mawk") or shutil.which("awk")
    ours = [program, "--totale", "-", "--aliquota", "22", "--euro"]
    folder = tempfile.mkdtemp(prefix="velmorantis-bench-")
    try:
        small = os.path.join(folder, "totals-1")
        make_totals(small, lines)
        print("%d lines, best of 3:" % lines)
        for name, command in (("velmorantis", ours), (os.path.basename(awk), [awk, AWK])):
            seconds, memory = min(measure(command, small) for _ in range(3))
            print("  %-12s %6.3f s  %10.0f lines/s  peak %6d KiB" % (name, seconds, lines / seconds, memory))
        large = os.path.join(folder, "totals-10")
        make_totals(large, 10 * lines)
        seconds, memory = measure(ours, large)
        print("%d lines:" % (10 * lines))
        print("  %-12s %6.3f s  %10.0f lines/s  peak %6d KiB" % ("velmorantis", seconds, 10 * lines / seconds, memory))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
