"""End-to-end tests of the command line: the program as a filter in real
pipes, its messages and exit statuses, and its help against the man page."""

import os
import random
import re
import signal
import tempfile
import time
import subprocess
import sys

from tmux_harness import Results

PROGRAM = sys.argv[2]
MAN_PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "velmorantis.1")


def run(*args, data=None, stdout=subprocess.PIPE):
    return subprocess.run([PROGRAM] + list(args), input=data, stdout=stdout, stderr=subprocess.PIPE,
                          stdin=None if data is not None else subprocess.DEVNULL)


def main():
    results = Results()

    # A list through a real pipe: a byte-order mark, CRLF, blank lines and
    # bad lines in the middle; every good line still written, in order.
    producer = subprocess.Popen(["printf", r"\357\273\2771.220,00\r\n\r\n  244 \n-5\nx5\n1.2345\n12,2\n"],
                                stdout=subprocess.PIPE)
    consumer = subprocess.run([PROGRAM, "--totale", "-", "--aliquota", "22", "--euro"], stdin=producer.stdout,
                              capture_output=True)
    producer.wait()
    results.check("list: rows", consumer.stdout.decode() ==
                  "importo;imponibile;iva;totale\n"
                  "1.220,00;1000,00;220,00;1220,00\n"
                  "244;200,00;44,00;244,00\n"
                  "-5;-4,10;-0,90;-5,00\n"
                  "12,2;10,00;2,20;12,20\n", repr(consumer.stdout))
    errors = consumer.stderr.decode().splitlines()
    results.check("list: one line for each bad line, by number",
                  len(errors) == 2 and errors[0].startswith("riga 5: importo non valido \"x5\"")
                  and errors[1].startswith("riga 6: importo non valido \"1.2345\""), repr(errors))
    results.check("list: status 1 with a bad line", consumer.returncode == 1, str(consumer.returncode))
    clean = run("--imponibile", "-", "--lire", data=b"1000\n200\n")
    results.check("list: status 0 when all lines are good", clean.returncode == 0 and clean.stdout ==
                  b"importo;imponibile;iva;totale\n1000;1000;200;1200\n200;200;40;240\n", repr(clean.stdout))

    # Many lines stream through: what comes out matches line for line.
    many = run("--totale", "-", "--euro", data=b"120\n" * 200000)
    results.check("list: 200000 lines", many.returncode == 0 and many.stdout.count(b"\n") == 200001
                  and many.stdout.endswith(b"120;100,00;20,00;120,00\n"))

    # A reader that goes away: with SIGPIPE ignored the list stops at the
    # first failed write, at once, with its message and status 1.
    start = time.time()
    gone = subprocess.run(["bash", "-c", "trap '' PIPE; yes 1 | %s --totale - --euro | head -1" % PROGRAM],
                          capture_output=True, timeout=20)
    results.check("list: a closed pipe stops it at once", time.time() - start < 5
                  and gone.stdout == b"importo;imponibile;iva;totale\n"
                  and b"chi leggeva ha chiuso" in gone.stderr, repr(gone.stderr[-200:]))

    # A live pipe gets each row back before its next line is sent.
    live = subprocess.Popen([PROGRAM, "--totale", "-", "--euro", "--aliquota", "22"], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    answers = []
    for amount in (b"122", b"x", b"244"):
        live.stdin.write(amount + b"\n")
        live.stdin.flush()
        if amount == b"122":
            live.stdout.readline()  # the header comes with the first answer
        if amount != b"x":
            answers.append(live.stdout.readline())
        else:
            answers.append(live.stderr.readline())
    live.stdin.close()
    live.wait(5)
    results.check("list: a live pipe answers each line at once", answers == [
        b"122;100,00;22,00;122,00\n", b"riga 2: importo non valido \"x\": carattere non ammesso 'x' "
        b"(solo cifre, punti delle migliaia e una virgola)\n", b"244;200,00;44,00;244,00\n"], repr(answers))

    # Killed anywhere in a long list, what came out is a prefix of the whole
    # output that ends with a whole row.
    data = b"".join(b"%d,%02d\n" % (i * 7919 % 100000, i % 100) for i in range(1, 400001))
    full = run("--totale", "-", "--euro", "--aliquota", "22", data=data).stdout
    whole = True
    rng = random.Random(5)
    for attempt in range(20):
        sig = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)[attempt % 3]
        with tempfile.TemporaryFile() as sink:
            killed = subprocess.Popen([PROGRAM, "--totale", "-", "--euro", "--aliquota", "22"],
                                      stdin=subprocess.PIPE, stdout=sink, stderr=subprocess.DEVNULL)
            try:
                killed.stdin.write(data[:rng.randrange(100000, len(data))])
            except BrokenPipeError:
                pass
            time.sleep(rng.random() * 0.05)
            killed.send_signal(sig)
            killed.wait(5)
            sink.seek(0)
            out = sink.read()
        if not (full.startswith(out) and (out == b"" or out.endswith(b"\n")) and killed.returncode == -sig):
            whole = False
            results.check("list: killed by %s, a whole prefix" % sig.name, False,
                          "status %s, ends %r" % (killed.returncode, out[-30:]))
            break
    results.check("list: 20 kills leave only whole rows", whole)

    # Input quoted in a message is shown, never sent to the terminal as it is.
    nasty = run("--totale", "-", "--euro", data=b"1\x1b]0;owned\x07\n\x1b[2J\n12\x00\n12\xe2\x82\n")
    lines = nasty.stderr.decode("utf-8", "replace").splitlines()
    results.check("list: messages escape control bytes, NUL and broken UTF-8",
                  nasty.returncode == 1 and len(lines) == 4 and all(32 <= ord(c) for line in lines for c in line)
                  and "\\x1b]0;owned\\x07" in lines[0] and "\\x1b[2J" in lines[1] and "12\\x00" in lines[2]
                  and "12\\xe2\\x82" in lines[3], repr(nasty.stderr))

    one = run("--totale", "1.220,00", "--aliquota", "22", "--euro")
    results.check("one amount: the summary lines", one.returncode == 0 and one.stdout.decode() ==
                  "Imponibile  E.       1.000,00\nI.V.A.      E.         220,00\nTotale      E.       1.220,00\n",
                  repr(one.stdout))
    unsaid = run("--totale", "122", "--euro")
    results.check("one amount without a rate: the lines, and which rate on stderr",
                  unsaid.returncode == 0 and unsaid.stdout.decode().startswith("Imponibile  E.         101,67")
                  and unsaid.stderr == b"velmorantis: aliquota 20% (la prima aliquota fissa predefinita); "
                  b"un'altra con --aliquota\n", repr(unsaid.stderr))
    refused = run("--iva", "858993,46", "--aliquota", "4", "--euro")
    results.check("one amount: refused out of range", refused.returncode == 1 and refused.stdout == b""
                  and refused.stderr.decode().count("\n") == 1, repr(refused.stderr))

    # Help and version.
    help_run = run("--help")
    results.check("--help", help_run.returncode == 0 and help_run.stdout.startswith(b"Uso: velmorantis"))
    both = run("--help", "--version")
    results.check("--help --version: the first wins", both.returncode == 0 and both.stdout == help_run.stdout
                  and both.stderr == b"")
    version = run("--version", "--help")
    results.check("--version --help: the first wins", version.returncode == 0
                  and version.stdout.startswith(b"velmorantis "))
    bad = run("--bogus", "--help")
    results.check("a wrong option by its own name, status 2, one line", bad.returncode == 2
                  and bad.stderr.decode() == "velmorantis: opzione non valida: '--bogus' (vedere velmorantis --help)\n"
                  and bad.stdout == b"", repr(bad.stderr))
    with open("/dev/full", "wb") as full:
        failed = run("--help", stdout=full)
    results.check("--help > /dev/full: status 1 and an Italian line", failed.returncode == 1 and
                  failed.stderr.decode() == "velmorantis: scrittura dell'uscita non riuscita: spazio esaurito\n",
                  repr(failed.stderr))
    with open("/dev/full", "wb") as full:
        failed = run("--totale", "-", data=b"1\n", stdout=full)
    results.check("list > /dev/full: status 1", failed.returncode == 1 and b"non riuscita" in failed.stderr)

    # Every option of the help is in the man page, and the other way round.
    with open(MAN_PAGE, encoding="utf-8") as f:
        page = f.read().replace("\\-", "-")
    in_help = set(re.findall(r"--[a-z]+", help_run.stdout.decode()))
    in_page = set(re.findall(r"--[a-z]+", page))
    results.check("man page and --help name the same options", in_help == in_page,
                  "help only: %s; page only: %s" % (sorted(in_help - in_page), sorted(in_page - in_help)))
    return results.finish()


if __name__ == "__main__":
    sys.exit(main())
