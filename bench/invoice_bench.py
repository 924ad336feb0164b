#!/usr/bin/env python3
"""The invoice check beside `xmllint --stream --noout` merely parsing the
same files, in one run: a lotto of 100 MB and 10,000 single-invoice files,
each in one call (best of three), then the check's peak memory on a lotto
of 1 GB streamed through a pipe, against a lotto of 10 MB.

    bench/invoice_bench.py build/release/velmorantis build/bench/bench/invoice_lotto [BASELINE]

With BASELINE, another build of the program (an earlier commit's), it
first compares the two programs' outputs on the same inputs, and on
copies of the lotto with faults in them, byte for byte: standard output,
standard error and exit status.

Needs xmllint (Debian package libxml2-utils).
"""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time


def timed(command, stdin=None):
    """Seconds of the best of three runs, and the exit status of the last."""
    best = None
    status = None
    for _ in range(3):
        start = time.perf_counter()
        status = subprocess.run(command, stdin=stdin, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL).returncode
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best, status


def peak_kib(command, generator):
    """The check's peak resident memory in KiB, fed by the generator: its
    high-water mark read while it runs, once it runs the program (before
    exec the child still counts this script's memory)."""
    feed = subprocess.Popen(generator, stdout=subprocess.PIPE)
    check = subprocess.Popen(command, stdin=feed.stdout, stdout=subprocess.DEVNULL)
    feed.stdout.close()
    peak = 0
    while check.poll() is None:
        try:
            if os.path.realpath("/proc/%d/exe" % check.pid) == os.path.realpath(command[0]):
                with open("/proc/%d/status" % check.pid) as f:
                    for line in f:
                        if line.startswith("VmHWM:"):
                            peak = max(peak, int(line.split()[1]))
        except OSError:
            pass
        time.sleep(0.02)
    feed.wait()
    return peak, check.returncode


def faulty_copies(big, folder):
    """Copies of the lotto with findings in it: figures, rates, codes and
    texts changed here and there, and one cut short."""
    with open(big, "rb") as f:
        text = f.read()
    changes = [(b"<PrezzoTotale>33.75<", b"<PrezzoTotale>33.76<", 97),
               (b"<AliquotaIVA>22.00<", b"<AliquotaIVA>22<", 131),
               (b"<AliquotaIVA>10.00<", b"<AliquotaIVA>0.10<", 89),
               (b"<Imposta>59.40<", b"<Imposta>59.41<", 53),
               (b"<Numero>FT/1", b"<Numero>FT/", 211),
               (b"<Descrizione>Articolo", b"<Descrizione>Articolo \xe2\x82\xac", 173),
               (b"<Tipo>SC<", b"<Tipo>XX<", 307),
               (b"<Data>2024-03-01<", b"<Data>2024-02-30<", 401),
               (b"<Quantita>3.00</Quantita>", b"", 233)]
    for old, new, every in changes:
        pieces = text.split(old)
        text = b"".join(piece + (new if k % every == every - 1 else old)
                        for k, piece in enumerate(pieces[:-1])) + pieces[-1]
    faulty = os.path.join(folder, "difettoso.xml")
    with open(faulty, "wb") as f:
        f.write(text)
    cut = os.path.join(folder, "troncato.xml")
    with open(cut, "wb") as f:
        f.write(text[:len(text) * 2 // 3])
    return [faulty, cut]


def compare(program, baseline, calls):
    """Each call's outputs of the two programs, byte for byte: the number of
    calls that differ."""
    differ = 0
    for call in calls:
        ours = subprocess.run([program] + call, capture_output=True)
        theirs = subprocess.run([baseline] + call, capture_output=True)
        same = (ours.stdout, ours.stderr, ours.returncode) == (
            theirs.stdout, theirs.stderr, theirs.returncode)
        differ += 0 if same else 1
        print("%-9s %s (%d bytes of output, status %d)" % (
            "same" if same else "DIFFERENT", " ".join(os.path.basename(a) for a in call[:4]) +
            (" ..." if len(call) > 4 else ""), len(ours.stdout) + len(ours.stderr),
            ours.returncode))
    return differ


def main():
    program, lotto = sys.argv[1], sys.argv[2]
    baseline = sys.argv[3] if len(sys.argv) > 3 else None
    xmllint = shutil.which("xmllint")
    if not xmllint:
        sys.exit("xmllint is missing: sudo apt-get install libxml2-utils")
    folder = tempfile.mkdtemp(prefix="invoice-bench-")
    try:
        big = os.path.join(folder, "lotto.xml")
        subprocess.run([lotto, "lotto", big, "100"], check=True)
        singles = os.path.join(folder, "singole")
        os.mkdir(singles)
        subprocess.run([lotto, "files", singles, "10000"], check=True)
        files = sorted(glob.glob(os.path.join(singles, "*.xml")))
        size = os.path.getsize(big) / 1e6
        singles_size = sum(os.path.getsize(f) for f in files) / 1e6

        if baseline:
            inputs = [[big]] + [[f] for f in faulty_copies(big, folder)] + [files]
            calls = [options + paths for paths in inputs
                     for options in (["--fattura"], ["--csv", "--fattura"],
                                     ["--riepilogo", "--csv", "--fattura"])]
            if compare(program, baseline, calls):
                sys.exit("the outputs differ from the baseline's")

        print("%-28s %10s %10s %8s" % ("", "--fattura", "xmllint", "ratio"))
        for name, ours, theirs, megabytes in (
                ("lotto of %.0f MB" % size, [program, "--fattura", big],
                 [xmllint, "--stream", "--noout", big], size),
                ("10,000 files, %.0f MB" % singles_size, [program, "--fattura"] + files,
                 [xmllint, "--stream", "--noout"] + files, singles_size)):
            mine, status = timed(ours)
            if status != 0:
                sys.exit("the check of %s ended with status %d" % (name, status))
            yardstick, _ = timed(theirs)
            print("%-28s %8.2f s %8.2f s %7.2fx   (%.0f and %.0f MB/s)" % (
                name, mine, yardstick, yardstick / mine, megabytes / mine, megabytes / yardstick))

        small, status_small = peak_kib([program, "--fattura", "-"], [lotto, "lotto", "-", "10"])
        large, status_large = peak_kib([program, "--fattura", "-"], [lotto, "lotto", "-", "1024"])
        print("peak memory: %d KiB on 10 MB, %d KiB on 1 GB (statuses %d and %d)" % (
            small, large, status_small, status_large))
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
