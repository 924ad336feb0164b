"""End-to-end tests of the program: the real binary in tmux at 80 x 43,
from start through the introduction to the form; its command line; its
installation."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from tmux_harness import Results, Terminal

PROGRAM = sys.argv[2]
FAKE_YEAR = sys.argv[3]
BUILD_DIR = os.path.dirname(PROGRAM)


def start(term, results, name, wrapper=""):
    term.run("stty -a > %s; %s%s; echo $? > %s; stty -a > %s" %
             (term.path("before"), wrapper, PROGRAM, term.path("status"), term.path("after")))
    results.check(name + ": logo and speed line", term.wait_for(lambda: "CPU MHz:" in term.text(), 10),
                  term.text()[:300])
    results.check(name + ": introduction", term.wait_for(lambda: "S P A Z I O" in term.text(), 15))
    term.keys("-l", "q")
    results.check(name + ": help text", term.wait_for(lambda: "Questo piccolo programma" in term.text(), 10))
    term.keys("Escape")  # Esc here only moves on
    return term.wait_for(lambda: "Inserimento dati noti:" in term.text(), 10)


def paste(term, text):
    """Pastes as an emulator does where the program asked for brackets."""
    term.tmux("set-buffer", "-b", "e2e", text)
    term.tmux("paste-buffer", "-p", "-b", "e2e", "-t", "e2e")


def row(term, number):
    return term.lines()[number - 1]


def main():
    results = Results()

    term = Terminal()
    try:
        results.check("euro: form", start(term, results, "euro"))
        results.check("euro: preselected", "[X] Euro" in row(term, 12) and "E. 000.000.000,00" in row(term, 24),
                      row(term, 12))
        # A total of 120,00 at 20 %.
        term.keys("Down", "Down", "Down", "Down", "Down", "Down")
        term.keys("-l", "12000")
        term.keys("Enter")
        results.check("euro: total typed", term.wait_for(lambda: "E.         120,00 ]" in row(term, 24), 5), row(term, 24))
        results.check("euro: taxable derived", term.wait_for(lambda: "E.         100,00" in row(term, 10), 5), row(term, 10))
        results.check("euro: VAT derived", "E.          20,00" in row(term, 12), row(term, 12))
        # 10 %: derived again from the total.
        term.keys("Up", "Up", "Up", "Enter")
        results.check("euro: 10 % from the total", term.wait_for(lambda: "109,09" in row(term, 10), 5), row(term, 10))
        # Pasted as a terminal pastes (bracketed): on the VAT, a figure whole.
        term.keys("Down", "Down", "Down", "Down")
        paste(term, "1.000,00 €")
        results.check("paste: the VAT entry takes the figure whole",
                      term.wait_for(lambda: "E.       1.000,00 ]" in row(term, 25), 5), row(term, 25))
        # Keys inside a paste act as none: the focus stays, the entry too.
        paste(term, "\x1b[A\r12")
        time.sleep(0.3)
        results.check("paste: keys inside it act as none", "E.       1.000,00 ]" in row(term, 25)
                      and "E. 000.000.000,00 ]" in row(term, 24), row(term, 24) + "|" + row(term, 25))
        term.keys("Enter")
        results.check("paste: computes on Enter", term.wait_for(lambda: "10.000,00" in row(term, 10), 5),
                      row(term, 10))
        term.keys("Escape")
        ended = term.wait_file("after")
        results.check("euro: Esc ends", ended)
        if ended:
            results.check("euro: status 0", term.read("status").strip() == "0", term.read("status"))
            results.check("euro: stty -a as before", term.read("before") == term.read("after"))
            results.check("euro: screen given back", "Inserimento" not in term.text())
    finally:
        term.close()

    # Lire preselected by a date before 2002: faketime where it is installed
    # (CI installs it), else a preloaded time() of our own. Either preloads
    # itself, which a sanitizer build must be told is fine.
    if shutil.which("faketime"):
        fake = "faketime -f '@2001-06-01 12:00:00' "
    elif sys.platform.startswith("linux"):
        fake = "LD_PRELOAD=%s " % FAKE_YEAR
    else:
        fake = None
        print("skip the 2001 date: without faketime it needs Linux's LD_PRELOAD")
    if fake is not None:
        term = Terminal()
        try:
            results.check("lire: form", start(term, results, "lire", "ASAN_OPTIONS=verify_asan_link_order=0 " + fake))
            results.check("lire: preselected", "[X] Lire" in row(term, 13) and "[ ] Euro" in row(term, 12),
                          row(term, 13))
            results.check("lire: letters and zero text", "L. 00.000.000.000 ]" in row(term, 24)
                          and "L. 000.000.000,00" in row(term, 10), row(term, 24) + "|" + row(term, 10))
            term.keys("Escape")
            results.check("lire: Esc ends", term.wait_file("after"))
        finally:
            term.close()

    # A settings file gives the form today's rates, the register's way and
    # the Lire: 1.500 at 22 % splits as 1.230 + 270 (the form's way: 1.229 + 271).
    folder = tempfile.mkdtemp(prefix="velmorantis-conf-")
    conf = os.path.join(folder, "velmorantis.conf")
    with open(conf, "w") as f:
        f.write("# today\n--aliquote 22/10/4   --metodo registro\n--lire\n")
    term = Terminal()
    try:
        results.check("settings: form", start(term, results, "settings", "VELMORANTIS_CONF=%s " % conf))
        results.check("settings: fixed rates", "[X] 22.00%" in row(term, 17) and "[ ]  4.00%" in row(term, 19),
                      row(term, 17) + "|" + row(term, 19))
        results.check("settings: Lire", "[X] Lire" in row(term, 13), row(term, 13))
        term.keys("Down", "Down", "Down", "Down", "Down", "Down")
        term.keys("-l", "1500")
        term.keys("Enter")
        results.check("settings: the register's split", term.wait_for(lambda: "L.          1.230" in row(term, 10), 5)
                      and "L.            270" in row(term, 12), row(term, 10) + "|" + row(term, 12))
        term.keys("Escape")
        results.check("settings: Esc ends", term.wait_file("after"))
    finally:
        term.close()
    with open(conf, "w") as f:
        f.write("--aliquote 22/10/4\n--totale 5\n")
    broken = subprocess.run([PROGRAM], stdin=subprocess.DEVNULL, capture_output=True, text=True,
                            env=dict(os.environ, VELMORANTIS_CONF=conf))
    results.check("settings: a bad line stops before the terminal, status 2",
                  broken.returncode == 2 and broken.stderr ==
                  "velmorantis: %s:2: --totale non si da' nel file delle impostazioni\n" % conf, broken.stderr)
    shutil.rmtree(folder, ignore_errors=True)

    # The command line, without a terminal.
    def run(*args):
        return subprocess.run([PROGRAM] + list(args), stdin=subprocess.DEVNULL, capture_output=True, text=True)
    help_run = run("--help")
    results.check("--help", help_run.returncode == 0 and "Uso: velmorantis" in help_run.stdout, help_run.stderr)
    version = run("--version")
    results.check("--version", version.returncode == 0 and version.stdout.startswith("velmorantis "))
    bad = run("totale")
    results.check("bad argument: status 2, one line", bad.returncode == 2 and bad.stderr.count("\n") == 1
                  and "argomento non valido" in bad.stderr and bad.stdout == "", bad.stderr)
    plain = run()
    results.check("no terminal: status 1", plain.returncode == 1 and "terminale" in plain.stderr, plain.stderr)

    # Installation into a prefix of our own.
    prefix = tempfile.mkdtemp(prefix="velmorantis-install-")
    install = subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", prefix], capture_output=True, text=True)
    results.check("install", install.returncode == 0, install.stderr)
    results.check("install: program", os.access(os.path.join(prefix, "bin", "velmorantis"), os.X_OK))
    page = os.path.join(prefix, "share", "man", "man1", "velmorantis.1.gz")
    results.check("install: man page", os.path.exists(page))
    if os.path.exists(page) and shutil.which("man"):
        man = subprocess.run(["man", "-l", page], capture_output=True, text=True,
                             env=dict(os.environ, MANPAGER="cat", PAGER="cat", LANG="C.UTF-8"))
        results.check("man -l renders it", man.returncode == 0 and "STATO D'USCITA" in man.stdout
                      and not man.stderr, man.stderr)
    shutil.rmtree(prefix, ignore_errors=True)

    return results.finish()


if __name__ == "__main__":
    sys.exit(main())
