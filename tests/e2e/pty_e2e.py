"""End-to-end tests of the program on a bare pseudo-terminal whose other
side this test plays: a terminal that stops reading, one that is slow and
non-blocking, and a stream of arrow keys while the program is held up."""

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
# What the program sends last when it gives the terminal back: the cursor
# shown, the alternate screen left.
SHOW_CURSOR = b"\x1b[?25h"
LEAVE_ALTERNATE_SCREEN = b"\x1b[?1049l"


class Pty:
    """The program on a new pseudo-terminal of 80 x 43; reading its output
    is up to the test (reader), or nobody reads at all."""

    def __init__(self, nonblocking=False, command=None):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 43, 80, 0, 0))
        if nonblocking:
            flags = fcntl.fcntl(slave, fcntl.F_GETFL)
            fcntl.fcntl(slave, fcntl.F_SETFL, flags | os.O_NONBLOCK)
        env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", TERM="xterm", VELMORANTIS_CONF="")
        env.pop("COLORTERM", None)
        self.process = subprocess.Popen(command or [PROGRAM], stdin=slave, stdout=slave, stderr=slave, env=env,
                                        start_new_session=True, close_fds=True)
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
        with self.lock:
            return text.encode() in self.output

    def wait_for(self, text, timeout):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.seen(text):
                return True
            if self.process.poll() is not None:
                return False
            time.sleep(0.05)
        return self.seen(text)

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
        time.sleep(0.2)
        with pty.lock:
            return status, bytes(pty.output)
    finally:
        pty.close()


def main():
    results = Results()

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
    results.check("processor time limit: the terminal given back",
                  out.endswith(LEAVE_ALTERNATE_SCREEN) and SHOW_CURSOR in out[-80:], repr(out[-60:]))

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
