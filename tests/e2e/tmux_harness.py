"""A terminal for end-to-end tests: a private tmux server running an
interactive shell at 80 x 43, read back cell by cell with colours."""

import itertools
import os
import re
import subprocess
import tempfile
import time

SGR = re.compile(r"\x1b\[([0-9;]*)m")
_servers = itertools.count()


class Cell:
    __slots__ = ("glyph", "fg", "bg")

    def __init__(self, glyph, fg, bg):
        self.glyph, self.fg, self.bg = glyph, fg, bg


def parse_capture(text):
    """Rows of cells from `capture-pane -e`: fg and bg as SGR numbers
    (30-37, 90-97; 40-47, 100-107) or None for the terminal's default."""
    rows = []
    fg = bg = None
    for line in text.split("\n"):
        row = []
        pos = 0
        while pos < len(line):
            match = SGR.match(line, pos)
            if match:
                params = [int(p) if p else 0 for p in match.group(1).split(";")] if match.group(1) else [0]
                i = 0
                while i < len(params):
                    p = params[i]
                    if p == 0:
                        fg = bg = None
                    elif 30 <= p <= 37 or 90 <= p <= 97:
                        fg = p
                    elif 40 <= p <= 47 or 100 <= p <= 107:
                        bg = p
                    elif p == 39:
                        fg = None
                    elif p == 49:
                        bg = None
                    elif p in (38, 48) and i + 2 < len(params) and params[i + 1] == 5:
                        n = params[i + 2]
                        code = (30 + n if n < 8 else 90 + n - 8) if n < 16 else 1000 + n
                        if p == 38:
                            fg = code
                        else:
                            bg = code + 10
                        i += 2
                    i += 1
                pos = match.end()
                continue
            row.append(Cell(line[pos], fg, bg))
            pos += 1
        rows.append(row)
    return rows


class Terminal:
    def __init__(self, columns=80, rows=43, env=None):
        # A server of its own each time: a closed one may still be going away.
        self.socket = "velmorantis-e2e-%d-%d" % (os.getpid(), next(_servers))
        self.dir = tempfile.mkdtemp(prefix="velmorantis-e2e-")
        self.env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", TERM="screen-256color")
        self.env.pop("TMUX", None)
        self.env.pop("COLORTERM", None)  # the captures are read as 16 colours
        if env:
            self.env.update(env)
        # The shell's TERM is a 16-colour one unless a test says otherwise,
        # so that the captures read as ANSI numbers.
        self.tmux("-f", "/dev/null", "new-session", "-d", "-s", "e2e", "-x", str(columns), "-y", str(rows),
                  "env PS1='$ ' TERM=%s bash --norc --noprofile -i" % (env or {}).get("TERM", "screen"))
        self.tmux("set-option", "-g", "status", "off")
        self.wait_for(lambda: "$" in self.text(), 5)

    def tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-u", "-L", self.socket] + list(args), env=self.env,
                              capture_output=True, text=True, check=check).stdout

    def close(self):
        self.tmux("kill-server", check=False)

    def path(self, name):
        return os.path.join(self.dir, name)

    def run(self, command):
        self.tmux("send-keys", "-t", "e2e", "-l", command)
        self.tmux("send-keys", "-t", "e2e", "Enter")

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "e2e", *keys)

    def text(self):
        return self.tmux("capture-pane", "-t", "e2e", "-p")

    def cells(self):
        return parse_capture(self.tmux("capture-pane", "-t", "e2e", "-p", "-e", "-N"))

    def screen(self):
        """What a person sees: each cell's glyph, its colour unless it is
        blank, and its background. (The raw capture also differs with the
        colours of blanks, which show the same.)"""
        return [[(c.glyph, None if c.glyph == " " else c.fg, c.bg) for c in row] for row in self.cells()]

    def lines(self):
        return self.text().split("\n")

    def wait_for(self, predicate, timeout):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if predicate():
                return True
            time.sleep(0.05)
        return predicate()

    def wait_file(self, name, timeout=10):
        return self.wait_for(lambda: os.path.exists(self.path(name)) and open(self.path(name)).read().strip(),
                             timeout)

    def read(self, name):
        with open(self.path(name)) as f:
            return f.read()


def signalled_while_writing(command, data, sig, **streams):
    """Runs command on data (from a file, so that it never waits to read)
    with the given output streams, sends sig once the output has had time
    to fill, and gives the exit status (None if still running 5 s after)
    and the seconds it took to end."""
    with tempfile.TemporaryFile() as source:
        source.write(data)
        source.seek(0)
        process = subprocess.Popen(command, stdin=source, **streams)
        for stream in streams.values():
            if isinstance(stream, int) and stream >= 0:
                os.close(stream)  # the program's alone, so that a reader sees its end
        time.sleep(0.5)
        sent = time.time()
        process.send_signal(sig)
        try:
            status = process.wait(5)
        except subprocess.TimeoutExpired:
            status = None
            process.kill()
            process.wait()
        return status, time.time() - sent


class Results:
    """Counts checks and prints the closing line CTest and CI read."""

    def __init__(self):
        self.passed = self.failed = 0

    def check(self, name, condition, detail=""):
        if condition:
            self.passed += 1
            print("ok   " + name)
        else:
            self.failed += 1
            print("FAIL " + name + (": " + detail if detail else ""))

    def finish(self):
        print("%d passed, %d failed" % (self.passed, self.failed))
        return 1 if self.failed else 0
