#!/usr/bin/env python3
"""Draws the README's picture of the form from a real run of the program:
runs it in tmux at 80 x 43, types a computation, and turns
`tmux capture-pane -e` into an SVG of coloured text on black.

    tools/form_picture.py build/release/velmorantis docs/form.svg
"""

import os
import sys
from xml.sax.saxutils import escape

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from tmux_harness import Terminal  # noqa: E402

# The 16 colours as a PC display shows them, by ANSI foreground number.
PALETTE = {30: "#000000", 31: "#aa0000", 32: "#00aa00", 33: "#aa5500", 34: "#0000aa", 35: "#aa00aa",
           36: "#00aaaa", 37: "#aaaaaa", 90: "#555555", 91: "#ff5555", 92: "#55ff55", 93: "#ffff55",
           94: "#5555ff", 95: "#ff55ff", 96: "#55ffff", 97: "#ffffff"}
CELL_W, CELL_H = 9, 18


def svg(cells):
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" font-family="DejaVu Sans Mono, monospace" '
           'font-size="15">' % (80 * CELL_W, 43 * CELL_H),
           '<rect width="100%" height="100%" fill="#000000"/>']
    for r, row in enumerate(cells[:43]):
        for c, cell in enumerate(row[:80]):
            if cell.glyph == " ":
                continue
            colour = PALETTE.get(cell.fg, "#aaaaaa")
            if cell.glyph == "█":
                out.append('<rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>' %
                           (c * CELL_W, r * CELL_H, CELL_W, CELL_H, colour))
                continue
            out.append('<text x="%d" y="%d" fill="%s">%s</text>' %
                       (c * CELL_W, r * CELL_H + 14, colour, escape(cell.glyph)))
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main(program, target):
    term = Terminal()
    try:
        term.run(program)
        term.wait_for(lambda: "S P A Z I O" in term.text(), 15)
        term.keys("-l", "q")
        term.wait_for(lambda: "Questo piccolo" in term.text(), 10)
        term.keys("-l", "q")
        term.wait_for(lambda: "Inserimento dati noti:" in term.text(), 10)
        term.keys(*["Down"] * 6)
        term.keys("-l", "12000")
        term.keys("Enter")
        term.wait_for(lambda: "100,00" in term.text(), 5)
        with open(target, "w", encoding="utf-8") as f:
            f.write(svg(term.cells()))
        term.keys("Escape")
    finally:
        term.close()


if __name__ == "__main__":
    main(os.path.abspath(sys.argv[1]), sys.argv[2])
