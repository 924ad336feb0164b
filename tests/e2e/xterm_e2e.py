"""The program in a real terminal emulator: xterm under Xvfb with DejaVu
Sans Mono 11, once in 24-bit colour, once with TERM=xterm-256color and no
COLORTERM, and once as xterm starts by default: TERM=xterm, no COLORTERM,
black on white with a border of 2 pixels, where the program sets the
terminal's own colours (the margin black, the 16 palette entries the PC
shades) and gives them back at the end. At each stop of the start sequence (and in 24-bit colour
after a banner change) a screenshot is read cell by cell against the
golden screen: a blank cell must hold only black pixels, a drawn cell
only its colour (blended with black at the glyph's edges), a block cell
every pixel in exactly its colour, and some pixel must show each colour
exactly: the PC shade in 24 bits and in 16 colours, its 256-colour entry
(no further from it than the program's table says) with 256."""

import os
import struct
import subprocess
import sys
import tempfile
import time

from tmux_harness import Results

PROGRAM = sys.argv[1]
QUERY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "colour_query.py")
GOLDEN = sys.argv[2]
COLUMNS, ROWS = 80, 43
PALETTE = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
# The 256-colour entries the program sends for each PC colour, and the
# largest distance its table allows from the PC shade.
PALETTE_256 = [0x000000, 0x0000AF, 0x00AF00, 0x00AFAF, 0xAF0000, 0xAF00AF, 0xAF5F00, 0xA8A8A8,
               0x585858, 0x5F5FFF, 0x5FFF5F, 0x5FFFFF, 0xFF5F5F, 0xFF5FFF, 0xFFFF5F, 0xFFFFFF]
MOST_256_DISTANCE = 14.2


def distance(a, b):
    return sum((((a >> s) & 0xFF) - ((b >> s) & 0xFF)) ** 2 for s in (16, 8, 0)) ** 0.5


def golden(name):
    with open(os.path.join(GOLDEN, name), encoding="utf-8") as f:
        lines = f.read().split("\n")
    return lines[:ROWS], lines[ROWS + 1:2 * ROWS + 1]


def with_banner(screen, banner):
    """The screen with the bottom box (rows 35 to 41) of another."""
    glyphs, colours = list(screen[0]), list(screen[1])
    for row in range(34, 41):
        glyphs[row], colours[row] = banner[0][row], banner[1][row]
    return glyphs, colours


def free_display():
    for number in range(90, 200):
        if not os.path.exists("/tmp/.X11-unix/X%d" % number) and not os.path.exists("/tmp/.X%d-lock" % number):
            return ":%d" % number
    raise RuntimeError("no free X display")


class Screenshot:
    def __init__(self, display):
        data = subprocess.run(["xwd", "-root", "-silent", "-display", display],
                              capture_output=True, check=True).stdout
        header = struct.unpack(">25I", data[:100])
        self.bytes_per_line = header[12]
        self.pixels = data[header[0] + header[19] * 12:]

    def lit_pixels(self, x, y, width, height):
        """The pixels of a rectangle that are not black, as 0xRRGGBB."""
        black = bytes(width * 4)
        lit = []
        for line in range(y, y + height):
            at = line * self.bytes_per_line + x * 4
            row = self.pixels[at:at + width * 4]
            if row == black:
                continue
            for i in range(0, width * 4, 4):
                # 32 bits a pixel, blue first.
                pixel = row[i + 2] << 16 | row[i + 1] << 8 | row[i]
                if pixel:
                    lit.append(pixel)
        return lit


def blend_of(pixel, shade):
    """Whether a pixel is the shade scaled towards black by one factor, as
    a glyph's edges are drawn."""
    channels = [(pixel >> s) & 0xFF for s in (16, 8, 0)]
    targets = [(shade >> s) & 0xFF for s in (16, 8, 0)]
    alpha = max(channels) / max(targets)
    return all(abs(c - alpha * t) <= 3 for c, t in zip(channels, targets))


def margin(shot, width, height, border):
    """The pixels round the cells, as 0xRRGGBB."""
    pixels = []
    for y in range(height):
        xs = range(width) if y < border or y >= height - border else \
            list(range(border)) + list(range(width - border, width))
        for x in xs:
            at = y * shot.bytes_per_line + x * 4
            pixels.append(shot.pixels[at + 2] << 16 | shot.pixels[at + 1] << 8 | shot.pixels[at])
    return pixels


def problems(shot, cell_width, cell_height, expected, palette, origin=0):
    """What differs from the expected screen: a blank cell with any pixel
    lit, a drawn cell with none or with a pixel not of its colour, a block
    cell not solid in it, and a colour of the screen that no pixel shows
    exactly."""
    glyphs, colours = expected
    found = []
    exact = set()
    used = set()
    for row in range(ROWS):
        for column in range(COLUMNS):
            blank = glyphs[row][column] == " "
            lit = shot.lit_pixels(origin + column * cell_width, origin + row * cell_height, cell_width,
                                  cell_height)
            if blank:
                if lit:
                    found.append("row %d column %d: blank, but %d pixels lit (#%06x)" % (
                        row + 1, column + 1, len(lit), lit[0]))
                continue
            shade = palette[int(colours[row][column], 16)]
            used.add(shade)
            wrong = [pixel for pixel in lit if not blend_of(pixel, shade)]
            if not lit or wrong:
                found.append("row %d column %d %r: %d pixels lit, %s not of #%06x" % (
                    row + 1, column + 1, glyphs[row][column], len(lit), len(wrong), shade))
            elif glyphs[row][column] == "\u2588" and (len(lit) != cell_width * cell_height
                                                     or any(pixel != shade for pixel in lit)):
                found.append("row %d column %d: a block not solid, %d of %d pixels exactly #%06x" % (
                    row + 1, column + 1, sum(pixel == shade for pixel in lit), cell_width * cell_height, shade))
            if shade in lit:
                exact.add(shade)
    for shade in sorted(used - exact):
        found.append("no pixel shows exactly #%06x" % shade)
    return found


def wait_for_file(path, timeout):
    end = time.time() + timeout
    while time.time() < end and not (os.path.exists(path) and os.path.getsize(path) > 0):
        time.sleep(0.1)
    return os.path.exists(path)


def session(results, display, env, name, command, palette, banner, own_frame=False):
    """One run of the program in xterm, checked at each stop. own_frame:
    xterm with its own colours and border, which are asked for and
    photographed before the program starts and after it ends."""
    terminal = None
    files = tempfile.mkdtemp(prefix="velmorantis-xterm-")
    status_file, before_file, after_file, go_file = (
        os.path.join(files, f) for f in ("status", "before", "after", "go"))
    border = 2 if own_frame else 0
    options = ["-b", str(border)] + ([] if own_frame else ["-bg", "black", "-fg", "white"])
    script = "%s %s; echo $? > %s" % (command, PROGRAM, status_file)
    if own_frame:
        script = ("python3 %s %s; while [ ! -e %s ]; do sleep 0.05; done; %s; python3 %s %s; sleep 60" % (
            QUERY, before_file, go_file, script, QUERY, after_file))
    try:
        terminal = subprocess.Popen(
            ["xterm", "-fa", "DejaVu Sans Mono", "-fs", "11", "-geometry", "80x43+0+0", "-w", "0"] + options +
            ["-xrm", "XTerm*directColor: true", "-e", "sh", "-c", script],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        geometry = subprocess.run(["xdotool", "search", "--sync", "--class", "xterm", "getwindowgeometry"],
                                  env=env, capture_output=True, text=True, timeout=20).stdout
        size = [line for line in geometry.split("\n") if "Geometry:" in line][0].split()[-1]
        width, height = (int(n) for n in size.split("x"))
        cell_width, cell_height = (width - 2 * border) // COLUMNS, (height - 2 * border) // ROWS
        results.check(name + ": a whole number of cells",
                      (width - 2 * border) % COLUMNS == 0 and (height - 2 * border) % ROWS == 0, size)
        subprocess.run(["xdotool", "mousemove", str(width // 2), str(height // 2)], env=env)
        if own_frame:
            wait_for_file(before_file, 10)
            time.sleep(0.3)
            margin_before = margin(Screenshot(display), width, height, border)
            results.check(name + ": before the start the margin is not black", any(margin_before),
                          "#%06x" % max(margin_before))
            open(go_file, "w").close()

        def reaches(stop, expected, timeout):
            last = ["no screenshot"]
            end = time.time() + timeout
            while time.time() < end:
                shot = Screenshot(display)
                last = problems(shot, cell_width, cell_height, expected, palette, border)
                lit = [pixel for pixel in margin(shot, width, height, border) if pixel]
                if lit:
                    last.append("%d pixels of the margin lit (#%06x)" % (len(lit), lit[0]))
                if not last:
                    break
                time.sleep(0.3)
            results.check(name + ": " + stop, not last, "; ".join(last[:6]) + (" (%d cells)" % len(last)))

        def key(keysym):
            subprocess.run(["xdotool", "key", keysym], env=env)

        form = golden("form_euro.txt")
        reaches("introduction art, cell by cell, the blocks solid", golden("introduction_art.txt"), 20)
        key("space")
        reaches("help text over the art, nothing of it left", golden("introduction_help.txt"), 10)
        key("Escape")
        reaches("the form, nothing of the introduction left", form, 10)
        if banner:
            # Nine seconds by the key wait's own count: in a sanitizer build,
            # whose key wait costs some five calibration passes, about 45.
            reaches("a banner change over the form", with_banner(form, golden("banner2.txt")), 150)
        key("Escape")
        end = time.time() + 10
        while time.time() < end and not (os.path.exists(status_file) and open(status_file).read().strip()):
            time.sleep(0.1)
        status = open(status_file).read().strip() if os.path.exists(status_file) else "none"
        results.check(name + ": Esc ends with status 0", status == "0", status)
        if own_frame:
            wait_for_file(after_file, 10)
            time.sleep(0.3)
            margin_after = margin(Screenshot(display), width, height, border)
            results.check(name + ": after the end the margin as before", margin_after == margin_before,
                          "#%06x, before #%06x" % (max(margin_after), max(margin_before)))
            before, after = (open(f, "rb").read() for f in (before_file, after_file))
            results.check(name + ": xterm answers for its colours and 16 entries",
                          before.count(b"\x1b]") == 18, repr(before))
            results.check(name + ": after the end its colours and palette as before", after == before,
                          "%r, before %r" % (after, before))
    finally:
        if terminal:
            terminal.kill()
            terminal.wait()
        for f in (status_file, before_file, after_file, go_file):
            if os.path.exists(f):
                os.remove(f)
        os.rmdir(files)


def main():
    results = Results()
    results.check("256 colours: every entry within the table's distance of its PC shade",
                  all(distance(a, b) <= MOST_256_DISTANCE for a, b in zip(PALETTE, PALETTE_256)))
    display = free_display()
    env = dict(os.environ, DISPLAY=display, LANG="C.UTF-8", LC_ALL="C.UTF-8")
    env.pop("COLORTERM", None)
    server = subprocess.Popen(["Xvfb", display, "-screen", "0", "1024x900x24", "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.time() + 10
        while not os.path.exists("/tmp/.X11-unix/X" + display[1:]) and time.time() < deadline:
            time.sleep(0.05)
        session(results, display, env, "xterm 24-bit", "COLORTERM=truecolor", PALETTE, True)
        session(results, display, env, "xterm 256", "TERM=xterm-256color", PALETTE_256, False)
        session(results, display, env, "xterm 16, its own colours", "TERM=xterm", PALETTE, False, True)
    finally:
        server.kill()
        server.wait()
    return results.finish()


if __name__ == "__main__":
    sys.exit(main())
