"""End-to-end tests of the program on a bare pseudo-terminal whose other
side this test plays: a terminal that stops reading, one that is slow and
non-blocking, a stream of arrow keys while the program is held up, and the
terminal's own colours taken and given back on every way out."""

import fcntl
import os
import random
import signal
import struct
import subprocess
import sys
import termios
import threading
import time

from tmux_harness import Results, signalled_while_writing

PROGRAM = sys.argv[2]


class Pty:
    """The program on a new pseudo-terminal of 80 x 43; reading its output
    is up to the test (reader), or nobody reads at all."""

    def __init__(self, nonblocking=False, term="xterm", can_stop=False, command=None):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 43, 80, 0, 0))
        if nonblocking:
            flags = fcntl.fcntl(slave, fcntl.F_GETFL)
            fcntl.fcntl(slave, fcntl.F_SETFL, flags | os.O_NONBLOCK)
        env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", TERM=term, VELMORANTIS_CONF="")
        env.pop("COLORTERM", None)
        self.started = time.time()
        # In a session of its own the program's group has no parent outside
        # it, and the kernel drops the stop of a suspend; a group of its own
        # in this session can stop, as a shell's job does.
        self.process = subprocess.Popen(command or [PROGRAM], stdin=slave, stdout=slave, stderr=slave, env=env,
                                        start_new_session=not can_stop, close_fds=True,
                                        preexec_fn=os.setpgrp if can_stop else None)
        os.close(slave)
        self.output = bytearray()
        self.lock = threading.Lock()
        self.stop = False
        self.reader = None

    def read_slowly(self, chunk, pause):
        """A terminal that takes chunk bytes every pause seconds."""
        def run():
            while not self.stop:
                try:
                    data = os.read(self.master, chunk)
                except OSError:
                    return
                with self.lock:
                    self.output += data
                time.sleep(pause)
        self.reader = threading.Thread(target=run, daemon=True)
        self.reader.start()

    def seen(self, text):
        if isinstance(text, str):
            text = text.encode()
        with self.lock:
            return text in self.output

    def received(self):
        with self.lock:
            return bytes(self.output)

    def drained(self, timeout):
        """Everything the program wrote, once it has ended and the reader
        has found the terminal's other side closed."""
        self.reader.join(timeout)
        return self.received()

    def wait_for(self, text, timeout, pause=0.05):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.seen(text):
                return True
            if self.process.poll() is not None:
                return False
            time.sleep(pause)
        return self.seen(text)

    def stopped(self, timeout):
        """Whether the program has stopped itself (state T) within the timeout."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            with open("/proc/%d/stat" % self.process.pid) as f:
                if f.read().rsplit(")", 1)[1].split()[0] == "T":
                    return True
            time.sleep(0.01)
        return False

    def type(self, data):
        os.write(self.master, data)

    def ended(self, timeout):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def close(self):
        self.stop = True
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        os.close(self.master)


def under_limit(limit, timeout):
    """The program on a terminal under a shell's limit: how it ended and
    all it wrote."""
    pty = Pty(command=["bash", "-c", limit + "; exec \"$0\"", PROGRAM])
    try:
        pty.read_slowly(65536, 0.001)
        status = pty.ended(timeout)
        return status, pty.drained(3)
    finally:
        pty.close()

# The terminal's own colours as the terminal receives them, written out by
# hand: the take, the questions for the colours about to be set (on the
# first take only), then (where nothing announces 256 or 24-bit colour) the
# 16 ANSI palette entries as the PC shades, one sequence each; the restore
# gives them back first. This terminal answers nothing, so its default
# colours, which could not be given back, are never set (DEFAULTS is what
# one that answers gets), and the restore has only the palette's reset.
TAKE = b"\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[?2004h\x1b[0m\x1b[40m\x1b[2J"
ASK_DEFAULTS = b"\x1b]10;?\x1b\\\x1b]11;?\x1b\\"
ASK_PALETTE = b"".join(b"\x1b]4;%d;?\x1b\\" % entry for entry in range(16))
ASK_ATTRIBUTES = b"\x1b[c"
DEFAULTS = b"\x1b]10;rgb:aa/aa/aa\x1b\\\x1b]11;rgb:00/00/00\x1b\\"
PALETTE = (b"\x1b]4;0;rgb:00/00/00\x1b\\\x1b]4;4;rgb:00/00/aa\x1b\\\x1b]4;2;rgb:00/aa/00\x1b\\"
           b"\x1b]4;6;rgb:00/aa/aa\x1b\\\x1b]4;1;rgb:aa/00/00\x1b\\\x1b]4;5;rgb:aa/00/aa\x1b\\"
           b"\x1b]4;3;rgb:aa/55/00\x1b\\\x1b]4;7;rgb:aa/aa/aa\x1b\\\x1b]4;8;rgb:55/55/55\x1b\\"
           b"\x1b]4;12;rgb:55/55/ff\x1b\\\x1b]4;10;rgb:55/ff/55\x1b\\\x1b]4;14;rgb:55/ff/ff\x1b\\"
           b"\x1b]4;9;rgb:ff/55/55\x1b\\\x1b]4;13;rgb:ff/55/ff\x1b\\\x1b]4;11;rgb:ff/ff/55\x1b\\"
           b"\x1b]4;15;rgb:ff/ff/ff\x1b\\")
RESTORE = b"\x1b[0m\x1b[?2004l\x1b[?7h\x1b[?25h\x1b[2J\x1b[?1049l"
PALETTE_BACK = b"\x1b]104\x1b\\"
# TERM, and what is taken first, taken again on a resume and given back there.
FRAMES = {
    "xterm": (TAKE + ASK_DEFAULTS + ASK_PALETTE + ASK_ATTRIBUTES + PALETTE,
              TAKE + PALETTE, PALETTE_BACK + RESTORE),
    "xterm-256color": (TAKE + ASK_DEFAULTS + ASK_ATTRIBUTES, TAKE, RESTORE),
    "linux": (TAKE, TAKE, RESTORE),
}


def ends_with(results, name, out, restore):
    results.check(name + ": the restore is the last thing sent", out.endswith(restore),
                  repr(out[-len(restore) - 20:]))


def frame_checks(results):
    """Each way out on each kind of terminal: the output begins with the
    take and ends with the restore, byte by byte, and sets no colour of the
    terminal's own anywhere else."""
    ends = [("Esc", None), ("SIGTERM", signal.SIGTERM), ("SIGINT", signal.SIGINT),
            ("SIGHUP", signal.SIGHUP), ("SIGQUIT", signal.SIGQUIT), ("crash, SIGSEGV", signal.SIGSEGV),
            ("crash, SIGABRT", signal.SIGABRT)]
    for term, (take, _, restore) in FRAMES.items():
        for end, sig in ends if term == "xterm" else ends[:2]:
            name = "colours, TERM=%s, %s" % (term, end)
            pty = Pty(term=term)
            try:
                pty.read_slowly(65536, 0.001)
                if sig is None:
                    pty.wait_for("MHz:", 20)
                    pty.type(b"qq")
                    pty.wait_for("Inserimento", 30)
                    time.sleep(0.3)
                    pty.type(b"\x1b")
                else:
                    pty.wait_for(take, 5, 0.005)
                    time.sleep(0.3)
                    pty.process.send_signal(sig)
                status = pty.ended(5)
                out = pty.drained(3)
                results.check(name + ": ended", status is not None, str(status))
                results.check(name + ": the take is the first thing sent", out.startswith(take),
                              repr(out[:len(take) + 20]))
                ends_with(results, name, out, restore)
                middle = out[len(take):len(out) - len(restore)]
                results.check(name + ": no other colour of the terminal's own", b"\x1b]" not in middle,
                              repr(middle[middle.find(b"\x1b]"):][:40]))
            finally:
                pty.close()

    # A suspend gives everything back before the program stops, and the
    # resume takes it again.
    take, retake, restore = FRAMES["xterm"]
    pty = Pty(can_stop=True)
    try:
        pty.read_slowly(65536, 0.001)
        pty.wait_for("MHz:", 20)
        pty.type(b"qq")
        pty.wait_for("Inserimento", 30)
        time.sleep(0.3)
        pty.process.send_signal(signal.SIGTSTP)
        results.check("colours, suspend: stopped", pty.stopped(5))
        time.sleep(0.1)
        before = pty.received()
        results.check("colours, suspend: taken once", before.count(take) == 1, str(before.count(take)))
        ends_with(results, "colours, suspend", before, restore)
        pty.process.send_signal(signal.SIGCONT)
        results.check("colours, resume: taken again, without asking", pty.wait_for(restore + retake, 5, 0.005))
        time.sleep(0.3)
        pty.type(b"\x1b")
        status = pty.ended(5)
        out = pty.drained(3)
        results.check("colours, resume then Esc: status 0", status == 0, str(status))
        ends_with(results, "colours, resume then Esc", out, restore)
        results.check("colours, suspend and resume: one take, one retake, two restores",
                      out.count(take) == 1 and out.count(retake) == 1 and out.count(restore) == 2,
                      "%d, %d, %d" % (out.count(take), out.count(retake), out.count(restore)))
    finally:
        pty.close()

    # A terminal that answers the question for its colours, slowly, and a
    # stop (Ctrl-Z) at a moment of the start, the question included; while
    # the program is stopped the shell puts its own settings back (cooked,
    # echo on), as shells do. After fg the program has taken the terminal
    # again: raw, no echo, and the colours set, the answered defaults too.
    answers = (b"\x1b]10;rgb:1111/2222/3333\x1b\\\x1b]11;rgb:4444/5555/6666\x1b\\"
               + b"".join(b"\x1b]4;%d;rgb:0000/0000/0000\x1b\\" % entry for entry in range(16))
               + b"\x1b[?64;1c")
    for delay in (0.0, 0.005, 0.02, 0.04, 0.06, 0.1, 0.3):
        name = "stopped %d ms into the start" % (delay * 1000)
        pty = Pty(can_stop=True)
        try:
            pty.read_slowly(65536, 0.001)
            started = time.time()
            if delay > 0.03:
                # The answer comes, in pieces, 30 ms after the question.
                pty.wait_for(ASK_ATTRIBUTES, 5, 0.001)
                time.sleep(0.03)
                pty.type(answers[:40])
                time.sleep(0.002)
                pty.type(answers[40:])
            time.sleep(max(0.0, started + delay - time.time()))
            pty.process.send_signal(signal.SIGTSTP)
            stopped = pty.stopped(5)
            results.check(name + ": stopped", stopped)
            mark = len(pty.received())
            cooked = termios.tcgetattr(pty.master)
            cooked[3] |= termios.ICANON | termios.ECHO
            termios.tcsetattr(pty.master, termios.TCSANOW, cooked)
            pty.process.send_signal(signal.SIGCONT)
            # The last take after the stop: the first one, when the stop
            # came before it, or the take again.
            colours = (DEFAULTS if delay > 0.03 else b"") + PALETTE
            deadline = time.time() + 5
            taken = b""
            while time.time() < deadline:
                tail = pty.received()[mark:]
                if TAKE in tail:
                    taken = tail[tail.rfind(TAKE) + len(TAKE):].replace(
                        ASK_DEFAULTS + ASK_PALETTE + ASK_ATTRIBUTES, b"", 1)
                    if len(taken) >= len(colours):
                        break
                time.sleep(0.005)
            results.check(name + ": taken again with its colours", taken.startswith(colours),
                          repr(taken[:120]))
            time.sleep(0.1)
            lflag = termios.tcgetattr(pty.master)[3]
            results.check(name + ": raw again after fg", lflag & (termios.ICANON | termios.ECHO) == 0,
                          "lflag %#o" % lflag)
        finally:
            pty.close()

    # A terminal that answers nothing holds the start up by the program's
    # wait for the answers alone: from the start of the process to its
    # colours set, the slowest of ten starts.
    slowest = 0
    for _ in range(10):
        pty = Pty()
        try:
            pty.read_slowly(65536, 0.0005)
            seen = pty.wait_for(FRAMES["xterm"][0], 5, 0.001)
            slowest = max(slowest, time.time() - pty.started if seen else 99)
        finally:
            pty.close()
    results.check("a silent terminal: the take within 1 s of the start", slowest < 1.0,
                  "%.3f s" % slowest)
    print("slowest start to the take: %.1f ms" % (slowest * 1000))


def main():
    results = Results()
    frame_checks(results)

    # A terminal that takes nothing (a paused emulator, a full buffer): each
    # exit signal still ends the program within the restore's one second.
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        pty = Pty()
        try:
            time.sleep(3)  # the presentation fills what the terminal holds
            sent = time.time()
            pty.process.send_signal(sig)
            status = pty.ended(4)
            took = time.time() - sent
            results.check("stuck terminal, %s: ends within the bound" % sig.name,
                          status is not None and took < 2.5, "%s after %.2f s" % (status, took))
            results.check("stuck terminal, %s: status 128 + signal" % sig.name, status == -sig or
                          status == 128 + sig, str(status))
        finally:
            pty.close()

    # A limit of processor time, which the form (busy by design) soon
    # meets: SIGXCPU gives the terminal back before it ends the program.
    status, out = under_limit("ulimit -S -t 1", 20)
    results.check("processor time limit: ended by SIGXCPU", status == -signal.SIGXCPU, str(status))
    ends_with(results, "processor time limit", out, FRAMES["xterm"][2])

    # No descriptor left for the program's own: an Italian reason, status 1.
    status, out = under_limit("ulimit -n 4", 10)
    results.check("no descriptors left: status 1 and why, in Italian", status == 1 and out ==
                  b"velmorantis: impossibile preparare i segnali: troppi file aperti dal programma\r\n",
                  "%s %r" % (status, out))

    # A list whose output is a terminal that nobody reads: Ctrl-C's signal
    # ends it within a second all the same.
    data = b"".join(b"%d,%02d\n" % (i * 7919 % 100000, i % 100) for i in range(1, 200001))
    for sig in (signal.SIGINT, signal.SIGTERM):
        master, slave = os.openpty()
        status, took = signalled_while_writing([PROGRAM, "--totale", "-", "--euro", "--aliquota", "22"], data, sig,
                                               stdout=slave, stderr=os.dup(slave))
        os.close(master)
        results.check("list on a terminal nobody reads, %s: ends within a second, by the signal" % sig.name,
                      status == -sig and took < 1.0, "%s after %.2f s" % (status, took))

    # A non-blocking terminal that reads slowly: every "not now" is waited
    # for; the form shows, and only Esc ends it.
    pty = Pty(nonblocking=True)
    try:
        pty.read_slowly(512, 0.005)
        results.check("non-blocking: speed line", pty.wait_for("MHz:", 20))
        pty.type(b"qq")  # the introduction takes both once its art is drawn
        results.check("non-blocking: form", pty.wait_for("Inserimento", 30))
        time.sleep(0.5)
        results.check("non-blocking: still running", pty.process.poll() is None, str(pty.process.poll()))
        pty.type(b"\x1b")
        results.check("non-blocking: Esc ends it, status 0", pty.ended(5) == 0, str(pty.process.poll()))
    finally:
        pty.close()

    # Arrow keys whose bytes the program finds apart: it has read the ESC
    # when it is held up (stopped, then continued, which redraws the whole
    # screen) for far longer than the 40 ms of a lone Esc, and the rest of
    # the arrow is waiting when it looks again. It is the arrow, never the
    # Esc key that would end the form.
    pty = Pty()
    try:
        pty.read_slowly(65536, 0.001)
        pty.wait_for("MHz:", 20)
        pty.type(b"qq")
        results.check("arrows: form", pty.wait_for("Inserimento", 60))
        time.sleep(0.5)
        cut = random.Random(11)
        sent = 0
        for _ in range(40):
            if pty.process.poll() is not None:
                break
            arrow = cut.choice([b"\x1b[A", b"\x1b[B", b"\x1bOA"])
            split = cut.choice([1, 2])
            pty.type(arrow[:split])
            time.sleep(0.01)  # read at once: the program looks every millisecond
            pty.process.send_signal(signal.SIGSTOP)
            pty.type(arrow[split:])
            time.sleep(0.15)
            pty.process.send_signal(signal.SIGCONT)
            time.sleep(0.05)
            sent += 1
        time.sleep(0.3)
        results.check("arrows: 40 arrows held up apart never end the form", pty.process.poll() is None,
                      "ended with %s after %d arrows" % (pty.process.poll(), sent))
        pty.type(b"\x1b")
        results.check("arrows: Esc ends it", pty.ended(5) == 0, str(pty.process.poll()))
    finally:
        pty.close()

    return results.finish()


if __name__ == "__main__":
    sys.exit(main())
