"""End-to-end tests of the terminal layer: a program that draws a known grid
through the real backend, run in tmux at 80 x 43."""

import os
import signal
import subprocess
import sys
import time

from tmux_harness import Results, Terminal

DEMO = sys.argv[1]
GLYPHS = ["─", "│", "┌", "┐", "└", "┘", "┬", "┴", "┼", "═", "█", "à", "é", "A", "7", "%"]
PC_TO_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]


def running(pid):
    """Whether the process lives and is no zombie: from /proc on Linux, from ps elsewhere."""
    if os.path.isdir("/proc/self"):
        return os.path.exists("/proc/%d" % pid) and open("/proc/%d/stat" % pid).read().split()[2] != "Z"
    state = subprocess.run(["ps", "-o", "stat=", "-p", str(pid)], capture_output=True, text=True)
    return state.returncode == 0 and not state.stdout.strip().startswith("Z")


def expected_cell(row, column):
    """Glyph, foreground and background the grid demo's cell should show:
    a block is a blank on a background of its colour."""
    if (row * 7 + column) % 5 == 0:
        return " ", None, 40
    colour = (row + column) % 16
    ansi = (90 if colour >= 8 else 30) + PC_TO_ANSI[colour & 7]
    glyph = GLYPHS[(row * 3 + column) % 16]
    if glyph == "█":
        return " ", None, ansi + 10
    return glyph, ansi, 40


def grid_problems(cells):
    problems = []
    for row in range(1, 43):
        for column in range(1, 81):
            glyph, fg, bg = expected_cell(row, column)
            try:
                cell = cells[row - 1][column - 1]
            except IndexError:
                return ["row %d is short" % row]
            if cell.glyph != glyph or (fg is not None and cell.fg != fg) or cell.bg != bg:
                problems.append("%d,%d: %r fg %s bg %s, wanted %r fg %s bg %s" %
                                (row, column, cell.glyph, cell.fg, cell.bg, glyph, fg, bg))
    for column in range(1, 81):
        if cells[42][column - 1].bg != 40:
            problems.append("row 43 column %d not on black" % column)
    return problems


def notice(columns, rows):
    """The size notice as it should fill a terminal of that size."""
    lines = ["Terminale troppo piccolo.",
             "Servono almeno 80 colonne e 43 righe;",
             "ora sono %d colonne e %d righe." % (columns, rows),
             "Ingrandire la finestra per continuare,",
             "oppure premere Ctrl-C per uscire."]
    shown = [line[:columns] for line in lines[:rows]]
    return shown + [""] * (rows - len(shown))


def record_end(term):
    return "echo $? > %s; stty -a > %s" % (term.path("status"), term.path("after"))


def start(term, results, name, wrapper="", job=False, arguments=""):
    """Starts the demo in the shell, stty recorded before; its pid once drawn.
    A job of its own records how it ended only when told to (see record_end)."""
    for f in ("pid", "status", "before", "after"):
        if os.path.exists(term.path(f)):
            os.remove(term.path(f))
    command = "%s%s %s %s" % (wrapper, DEMO, term.path("pid"), arguments)
    if job:
        term.run("stty -a > %s" % term.path("before"))
        term.wait_file("before")
        term.run(command)
    else:
        term.run("stty -a > %s; %s; %s" % (term.path("before"), command, record_end(term)))
    drawn = term.wait_for(lambda: "pronto" in term.text() or "key 115" in term.text(), 10) \
        and term.wait_file("pid")
    results.check(name + ": draws", drawn)
    return int(term.read("pid")) if drawn else None


def finished(term, results, name, status):
    ended = term.wait_file("status") and term.wait_file("after")
    results.check(name + ": ends", ended, term.text()[-400:])
    if not ended:
        return
    results.check(name + ": exit status %d" % status, term.read("status").strip() == str(status),
                  term.read("status").strip())
    results.check(name + ": stty -a as before", term.read("before") == term.read("after"))
    results.check(name + ": alternate screen left", "stty -a >" in term.text())


def main():
    results = Results()

    # Not a terminal: one Italian line, status 1.
    run = subprocess.run([DEMO], stdin=subprocess.DEVNULL, capture_output=True, text=True)
    results.check("no terminal: status 1", run.returncode == 1, str(run.returncode))
    results.check("no terminal: one line", run.stderr.count("\n") == 1 and "terminale" in run.stderr, run.stderr)

    term = Terminal()
    try:
        # The grid glyph for glyph and colour for colour, black behind all.
        pid = start(term, results, "grid")
        if pid:
            problems = grid_problems(term.cells())
            results.check("grid: glyphs and colours", not problems, "; ".join(problems[:5]))
            original = term.screen()

            # A resize below 80 x 43 shows the notice; back, the same screen.
            term.tmux("resize-window", "-t", "e2e", "-x", "80", "-y", "24")
            results.check("small: notice", term.wait_for(
                lambda: "Servono almeno 80 colonne e 43 righe;" in term.text()
                and "ora sono 80 colonne e 24 righe." in term.text()
                and "premere Ctrl-C per uscire" in term.text(), 5), term.text()[:300])
            # Keys typed meanwhile are thrown away: "x" would change a cell.
            term.keys("-l", "x")
            time.sleep(0.3)
            term.tmux("resize-window", "-t", "e2e", "-x", "80", "-y", "43")
            results.check("small: restored exactly, the key unseen discarded", term.wait_for(
                lambda: term.screen() == original, 5))

            # The notice follows every too-small size, drawn whole each time,
            # from its first line and within the rows and columns there are.
            for columns, rows in ((60, 30), (70, 35), (60, 2), (79, 43), (30, 5), (80, 42)):
                term.tmux("resize-window", "-t", "e2e", "-x", str(columns), "-y", str(rows))
                wanted = notice(columns, rows)
                results.check("small: notice at %d x %d, the whole screen" % (columns, rows), term.wait_for(
                    lambda: [line.rstrip() for line in term.lines()[:rows]] == wanted, 5),
                    repr(term.lines()[:rows]))
            term.tmux("resize-window", "-t", "e2e", "-x", "80", "-y", "43")
            results.check("small: back to the grid", term.wait_for(lambda: term.screen() == original, 5))

            # Many small frames: compared below with the same grid sent as one.
            term.keys("-l", "s")
            term.wait_for(lambda: "key 115" in term.text(), 5)
            incremental = term.screen()
            results.check("frames: the changes show", incremental != original)

            # Keys: an arrow split by tmux into bytes is one key.
            term.keys("Up")
            results.check("keys: up arrow is NUL H", term.wait_for(lambda: "key 0 72" in term.text(), 3),
                          term.lines()[42])
            term.keys("-l", "5")
            results.check("keys: digit", term.wait_for(lambda: "key 53" in term.text(), 3))
            term.keys("Escape")
            finished(term, results, "esc", 0)

            # The grid the small frames left, sent as one full repaint.
            if start(term, results, "one frame", arguments="scrambled"):
                term.wait_for(lambda: "key 115" in term.text(), 5)
                results.check("frames: small ones show what one full repaint shows",
                              term.screen() == incremental)
                term.keys("Escape")
                finished(term, results, "one frame", 0)

        # Without a UTF-8 locale the glyphs go out as ASCII stand-ins.
        if start(term, results, "ascii", wrapper="LC_ALL=C "):
            top = term.lines()[0]
            results.check("ascii: stand-ins", "-" in top and "|" in top and "+" in top and "#" in top
                          and not any(g in top for g in GLYPHS[:11]), top)
            term.keys("Escape")
            finished(term, results, "ascii", 0)

        # Exit signals, and every other whose default ends the program: the
        # terminal back, status 128 + the signal.
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGUSR1,
                    signal.SIGUSR2, signal.SIGALRM, signal.SIGXCPU, signal.SIGXFSZ, signal.SIGVTALRM,
                    signal.SIGPROF, signal.SIGSYS, signal.SIGTRAP, signal.SIGRTMIN):
            name = sig.name
            pid = start(term, results, name)
            if pid:
                os.kill(pid, sig)
                finished(term, results, name, 128 + sig)

        # Ctrl-C typed at the keyboard.
        pid = start(term, results, "ctrl-c")
        if pid:
            term.keys("C-c")
            finished(term, results, "ctrl-c", 130)

        # Crashes: the terminal back, then death by the signal.
        for key, status, name in (("c", 128 + signal.SIGSEGV, "crash"), ("a", 128 + signal.SIGABRT, "exception")):
            pid = start(term, results, name)
            if pid:
                term.keys("-l", key)
                finished(term, results, name, status)

        # Suspend and resume: the shell gets its terminal, then the screen comes back.
        pid = start(term, results, "suspend", job=True)
        if pid:
            term.keys("x")
            term.wait_for(lambda: "key 120" in term.text(), 3)
            before = term.screen()
            term.keys("C-z")
            results.check("suspend: shell shows", term.wait_for(lambda: "Stopped" in term.text(), 5), term.text()[-300:])
            term.run("stty -a > %s" % term.path("stopped"))
            term.wait_file("stopped")
            results.check("suspend: stty -a as before while stopped",
                          term.read("stopped") == term.read("before"))
            term.run("fg")
            results.check("suspend: screen back after fg", term.wait_for(
                lambda: term.screen() == before, 5))
            term.keys("Escape")
            term.wait_for(lambda: "$ fg" in term.text(), 5)  # back on the shell's screen
            term.run(record_end(term))
            finished(term, results, "suspend", 0)
    finally:
        term.close()

    # The terminal goes away: exit within a second, SIGHUP ignored or not.
    for ignore in (False, True):
        name = "hang-up" + (" with SIGHUP ignored" if ignore else "")
        term = Terminal()
        try:
            pid = start(term, results, name, "trap '' HUP; " if ignore else "")
            if pid:
                term.close()
                gone = False
                deadline = time.time() + 1.0
                while time.time() < deadline:
                    if not running(pid):
                        gone = True
                        break
                    time.sleep(0.02)
                results.check(name + ": exits within a second", gone)
                if not gone:
                    os.kill(pid, signal.SIGKILL)
        finally:
            term.close()

    return results.finish()


if __name__ == "__main__":
    sys.exit(main())
