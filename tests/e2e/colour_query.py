"""Asks the terminal it runs in for its own colours and writes the answers
to the file named on the command line: the default foreground and
background (OSC 10 and 11) and the 16 ANSI palette entries (OSC 4), then
the device attributes (DA1), which every terminal answers last and so ends
the wait."""

import os
import re
import select
import sys
import termios
import time
import tty

QUERY = (b"\x1b]10;?\x1b\\\x1b]11;?\x1b\\" + b"".join(b"\x1b]4;%d;?\x1b\\" % i for i in range(16))
         + b"\x1b[c")
DEVICE_ATTRIBUTES = re.compile(rb"\x1b\[\?[0-9;]*c")


def main():
    fd = os.open("/dev/tty", os.O_RDWR)
    saved = termios.tcgetattr(fd)
    tty.setraw(fd)
    try:
        os.write(fd, QUERY)
        answer = b""
        deadline = time.time() + 5
        while time.time() < deadline and not DEVICE_ATTRIBUTES.search(answer):
            if select.select([fd], [], [], 0.1)[0]:
                answer += os.read(fd, 4096)
    finally:
        termios.tcsetattr(fd, termios.TCSAFLUSH, saved)
    with open(sys.argv[1], "wb") as f:
        f.write(DEVICE_ATTRIBUTES.sub(b"", answer))


if __name__ == "__main__":
    main()
