#!/usr/bin/env python3
"""Writes the golden screens straight from the screen tables, without the
program's code: each file holds 43 rows of 80 glyphs, a line "--", then 43
rows of colours (a hex digit for each non-blank cell, "." for a blank).

Run it from this folder after a deliberate change of a table; the addresses
are the default build settings."""

WEB, WEB_SHORT = "https://velmorantis.test", "velmorantis.test"
DOWNLOAD, DOWNLOAD_SHORT = "https://velmorantis.test/download", "velmorantis.test/download"
EMAIL = "info@velmorantis.test"
PAGE_SHORT = "velmorantis.test/scorporo"


class Screen:
    def __init__(self):
        self.cells = [[(" ", 0)] * 80 for _ in range(43)]

    def put(self, row, col, text, colour):
        for i, ch in enumerate(text):
            self.cells[row - 1][col - 1 + i] = (ch, colour)

    def save(self, name):
        rows = ["".join(ch for ch, _ in r) for r in self.cells]
        colours = ["".join("." if ch == " " else "%x" % c for ch, c in r) for r in self.cells]
        with open(name, "w", encoding="utf-8") as f:
            f.write("\n".join(rows + ["--"] + colours) + "\n")


def centred(text, width):
    left = (width - len(text)) // 2
    return " " * left + text + " " * (width - len(text) - left)


BOX = ["┌┐┌" + "─" * 64 + "┐┌┐", "└┼┘" + " " * 64 + "└┼┘", " │" + " " * 66 + "│  ",
       "┌┼┐" + " " * 64 + "┌┼┐", "└┘└" + "─" * 64 + "┘└┘"]
CORNER = ["│ ┌──┐ ││" + " " * 52 + "││ ┌──┐ │", "│ │  │ ││" + " " * 52 + "││ │  │ │",
          "│ └──┘ ││" + " " * 52 + "││ └──┘ │"]
FRAME = (BOX
         + ["┌──────┐┌" + "─" * 52 + "┐┌──────┐"] + CORNER
         + ["└──────┼┘" + " " * 52 + "└┼──────┘",
            "┌─────┐│" + " " * 54 + "│┌─────┐",
            "└┬┬┬┬┬┘│" + " " * 54 + "│└┬┬┬┬┬┘"]
         + [" │││││ │" + " " * 54 + "│ │││││ "] * 15
         + ["┌┴┴┴┴┴┐│" + " " * 54 + "│┌┴┴┴┴┴┐",
            "└─────┘│" + " " * 54 + "│└─────┘",
            "┌──────┼┐" + " " * 52 + "┌┼──────┐"] + CORNER
         + ["└──────┘└" + "─" * 52 + "┘└──────┘"]
         + BOX[:3] + [BOX[2], BOX[2]] + BOX[3:])
assert len(FRAME) == 41


def frame(screen):
    for row, line in enumerate(FRAME, start=1):
        screen.put(row, 6, line, 15)
    screen.put(3, 22, "I . V . A .    V E L M O R A N T I S", 7)


def bottom(screen, lines, colour):
    for row, line in zip(range(35, 42), lines):
        screen.put(row, 6, line, colour)


BANNER1 = BOX[:3] + [BOX[2], BOX[2]] + BOX[3:]
BLOCK_UP = "└┼┘ " + "█" * 62 + " └┼┘"
BLOCK_DOWN = "┌┼┐ " + "█" * 62 + " ┌┼┐"


def banner1(screen):
    bottom(screen, BANNER1, 15)
    screen.put(38, 14, "Un programma freeware di " + DOWNLOAD_SHORT, 14)


def banner2(screen):
    banner1(screen)
    bottom(screen, [BOX[0], BLOCK_UP,
                    " │  ██          S P A Z I O   P U B B L I C I T A R I O         ██  │  ",
                    " │  ██                    I N  V E N D I T A                    ██  │  ",
                    " │  ██" + centred(EMAIL, 58) + "██  │  ",
                    BLOCK_DOWN, BOX[4]], 10)


def banner3(screen):
    banner1(screen)
    bottom(screen, [BOX[0], BLOCK_UP,
                    " │  ██ ┌───────────┐" + centred(WEB_SHORT, 30) + "┌───────────┐ ██  │  ",
                    " │  ██ │ VISITACI! │  L'ALBEA A PORTATA DI MOUSE  │ VISITACI! │ ██  │  ",
                    " │  ██ └───────────┘" + centred(EMAIL, 30) + "└───────────┘ ██  │  ",
                    BLOCK_DOWN, BOX[4]], 14)


LOGO = [
    r"                  /\           ",
    r"                  \ \    /\    ",
    WEB_SHORT.ljust(18) + r" \ \  / /    ",
    r"                    \ \/ /     ",
    r"                     \  /      ",
    r"                     /  \      ",
    r"    /\    /\    /\  / /\ \     ",
    r"   /  \  /  \  /  \/ /  \ \    ",
    r"  / /\ \/ /\ \/ /\ \/    \ \   ",
    r" / /  \  /  \ \/ /\ \     \ \  ",
    r"/ /    \/   /\ \/ /\ \     \ \ ",
    r"\/         / /\  /  \ \     \ \ ".rstrip(),
    r"          / /  \/    \ \     \/",
    r"          \/          \ \      ",
    r"                       \/      ",
    centred(PAGE_SHORT, 31),
]


def logo(screen):
    for i, line in enumerate(LOGO):
        assert len(line) == 31
        for j, ch in enumerate(line):
            screen.put(10 + i, 24 + j, ch, 4 if ch == "/" else 12)


ART = [
    "    ██    █    █      ██                       ",
    "    ██    █    █     ████                      ",
    "    ██    ██  ██    ██  ██                     ",
    "    ██     █  █     ██  ██                     ",
    "    ██     ████     ██████                     ",
    "    ██ ██   ██   ██ ██  ██ ██                  ",
    "    ██ ██   ██   ██ ██  ██ ██                  ",
    "",
    "",
    "    ██   ██ ███████ ██      ██   ██  █████     ",
    "    ██   ██ ██      ██      ███ ███ ██   ██    ",
    "    ██   ██ ██      ██      ███████ ██   ██    ",
    "    ██   ██ ██████  ██      ██ █ ██ ██   ██    ",
    "     ██ ██  ██      ██      ██   ██ ██   ██    ",
    "      ███   ██      ██      ██   ██ ██   ██    ",
    "       █    ███████ ███████ ██   ██  █████     ",
    "",
    "",
    "██████    ███   ██   ██ ███████ ███████  ██████",
    "██   ██  ██ ██  ███  ██ ███████   ███   ██     ",
    "██   ██ ██   ██ ████ ██   ███     ███   ██     ",
    "██████  ██   ██ ██ ████   ███     ███    █████ ",
    "██ ██   ███████ ██  ███   ███     ███        ██",
    "██  ██  ██   ██ ██   ██   ███     ███        ██",
    "██   ██ ██   ██ ██   ██   ███   ███████ ██████ ",
]


def art(screen):
    for n, line in enumerate(ART, start=1):
        row = n + 7
        for j, ch in enumerate(line, start=1):
            if ch != " ":
                # Last pass: light grey where row and position agree in parity.
                screen.put(row, 17 + j, ch, 7 if row % 2 == j % 2 else 15)


HELP = [
    (15, "Questo piccolo programma consente di eseguire i"),
    (15, "calcoli di scorporo dell'I.V.A. in modo sempli-"),
    (15, "ed intuitivo. Conoscendo due soli dati, tra cui"),
    (15, "uno e' sempre l'aliquota percentuale I.V.A., si"),
    (15, "potranno ricavare tutti gli altri importi della"),
    (15, "fattura. Il conteggio puo' avvenire sia in Lire"),
    (15, "che in Euro, e il programma passerà in modo del"),
    (15, "tutto automatico alla moneta unica il 1/1/2002."),
    (15, "Si raccomanda di verificare sempre il conteggio"),
    (15, "che puo', in alcuni casi, risultare arrotondato"),
    (15, "per eccesso o per difetto."),
    (9, "LICENZA"),
    (3, "Il programma e' freeware: si puo' usare e"),
    (3, "copiare liberamente, purche' gratuitamente e"),
    (3, "senza modifiche. Non puo' essere venduto ne'"),
    (3, "incluso in prodotti commerciali senza permesso."),
    (9, "RESPONSABILITA'"),
    (3, "Il programma viene fornito 'as it is' esente da"),
    (3, "virus alla fonte.  Utilizzando questo programma"),
    (3, "gratuito l'utente acconsente a farsi carico  di"),
    (3, "ogni e qualsiasi danno che ne possa derivare."),
    (9, "AUTORE"),
    (3, " Website: " + WEB),
    (3, "Download: " + DOWNLOAD),
    (3, "   Email: " + EMAIL),
]


def helptext(screen):
    for n, (colour, text) in enumerate(HELP, start=1):
        assert len(text) <= 47, text
        screen.put(n + 7, 18, text.ljust(47), colour)


def form(screen, letter="E", zero="000.000.000,00"):
    labels = [
        (10, "Valuta:          Imponibile  E. 000.000.000,00"),
        (12, "  [ ] Euro       I.V.A.      E. 000.000.000,00"),
        (13, "  [ ] Lire                   ─────────────────"),
        (15, "Aliquota:        Totale      E. 000.000.000,00"),
        (16, "                             ═════════════════"),
        (17, "  [ ] 20.00%"), (18, "  [ ] 10.00%"), (19, "  [ ]  4.00%"), (20, "  [ ] Altra%"),
        (22, "Inserimento dati noti:"),
        (24, "    Importo Totale [ *. 000.000.000,00 ]"),
        (25, "    Importo I.V.A. [ *. 000.000.000,00 ]"),
        (26, "Importo Imponibile [ *. 000.000.000,00 ]"),
    ]
    for row in (11, 14, 21, 23):
        screen.put(row, 20, " ", 15)
    for row, text in labels:
        screen.put(row, 20, text, 15)
    for row, text in ((10, "Valuta:"), (22, "Inserimento dati noti:"), (15, "Aliquota:")):
        screen.put(row, 20, text, 12)
    for row in (10, 12, 15):
        screen.put(row, 49, letter, 15)
    euro, lire = (1, 0) if letter == "E" else (0, 1)
    for i, (row, mark) in enumerate(zip((12, 13, 17, 18, 19, 20), (euro, lire, 1, 0, 0, 0))):
        screen.put(row, 22, "[X]" if mark else "[ ]", 14 if i == 0 else 15)
    for row in (24, 25, 26):
        screen.put(row, 39, "[ " + letter + ". " + zero + " ]", 15)


def total(screen):
    """After a custom rate of 22 % and a total of 122,00 in Euro, the focus
    on the total's entry line."""
    for row, box in ((12, "[X]"), (17, "[ ]")):
        screen.put(row, 22, box, 15)
    screen.put(20, 22, "[X] 22.00%", 15)
    for row, amount in ((10, "100,00"), (12, "22,00"), (15, "122,00")):
        screen.put(row, 52, amount.rjust(14), 15)
    screen.put(24, 39, "[ E. " + "122,00".rjust(14) + " ]", 14)


def build(name, *steps):
    screen = Screen()
    for step in steps:
        step(screen)
    screen.save(name)


build("main_frame.txt", frame)
build("banner1.txt", frame, banner1)
build("banner2.txt", frame, banner2)
build("banner3.txt", frame, banner3)
build("logo.txt", logo)
build("introduction_art.txt", frame, banner2, art)
build("introduction_help.txt", frame, banner2, art, helptext, banner3)
build("form_euro.txt", frame, banner1, form)
build("form_total.txt", frame, banner1, form, total)
build("form_lire.txt", frame, banner1, lambda s: form(s, "L", "00.000.000.000"))
