"""The Windows build under wine against the Linux build: each command-line
case run by both, its output, its messages and its status compared byte
for byte, the invoice check's among them; then the form started under wine
in tmux and ended with Esc; the form read back cell by cell through the
console's own interface (console_probe.exe beside the unit tests), with the
console's VT processing off and on, and the console's state before and
after Esc and Ctrl-C; and wine's console windows under Xvfb: the launcher's
size, and the notice on a screen too small.

Usage: windows_e2e.py LINUX_PROGRAM WINDOWS_PROGRAM WINE_PREFIX [WINDOWS_UNIT_TESTS [ZIP_FOLDER]]"""

import base64
import getpass
import os
import re
import select
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

from tmux_harness import Results, Terminal

GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "golden")
LINUX, WINDOWS, PREFIX = (os.path.abspath(path) for path in sys.argv[1:4])
UNIT_TESTS = os.path.abspath(sys.argv[4]) if len(sys.argv) > 4 else None
PROBE = os.path.join(os.path.dirname(UNIT_TESTS), "console_probe.exe") if UNIT_TESTS else None
ZIP_FOLDER = os.path.abspath(sys.argv[5]) if len(sys.argv) > 5 else None
WINE = shutil.which("wine") or "wine"

# E-invoices: a header, and bodies of lines and summaries.
NAMESPACE = "http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2"
HEADER = ("<FatturaElettronicaHeader><DatiTrasmissione><IdTrasmittente><IdPaese>IT</IdPaese>"
          "<IdCodice>01234567890</IdCodice></IdTrasmittente><ProgressivoInvio>00001</ProgressivoInvio>"
          "<FormatoTrasmissione>FPR12</FormatoTrasmissione><CodiceDestinatario>0000000"
          "</CodiceDestinatario></DatiTrasmissione></FatturaElettronicaHeader>")


def invoice_body(number, tax22="44.00", total="255.00"):
    return ("<FatturaElettronicaBody><DatiGenerali><DatiGeneraliDocumento><TipoDocumento>TD01"
            "</TipoDocumento><Divisa>EUR</Divisa><Data>2026-12-0%d</Data><Numero>%d</Numero>"
            "<ImportoTotaleDocumento>%s</ImportoTotaleDocumento></DatiGeneraliDocumento></DatiGenerali>"
            "<DatiBeniServizi>"
            "<DettaglioLinee><NumeroLinea>1</NumeroLinea><Descrizione>Caff\u00e8</Descrizione>"
            "<Quantita>2.00</Quantita><PrezzoUnitario>50.00</PrezzoUnitario><PrezzoTotale>100.00"
            "</PrezzoTotale><AliquotaIVA>22.00</AliquotaIVA></DettaglioLinee>"
            "<DettaglioLinee><NumeroLinea>2</NumeroLinea><PrezzoUnitario>100.00</PrezzoUnitario>"
            "<PrezzoTotale>100.00</PrezzoTotale><AliquotaIVA>22.00</AliquotaIVA></DettaglioLinee>"
            "<DettaglioLinee><NumeroLinea>3</NumeroLinea><PrezzoUnitario>10.00</PrezzoUnitario>"
            "<PrezzoTotale>10.00</PrezzoTotale><AliquotaIVA>10.00</AliquotaIVA></DettaglioLinee>"
            "<DatiRiepilogo><AliquotaIVA>22.00</AliquotaIVA><ImponibileImporto>200.00</ImponibileImporto>"
            "<Imposta>%s</Imposta></DatiRiepilogo>"
            "<DatiRiepilogo><AliquotaIVA>10.00</AliquotaIVA><ImponibileImporto>10.00</ImponibileImporto>"
            "<Imposta>1.00</Imposta></DatiRiepilogo></DatiBeniServizi></FatturaElettronicaBody>"
            % (number, number, total, tax22))


def invoice(*bodies, signature=""):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<p:FatturaElettronica versione="FPR12" xmlns:p="%s">'
            % NAMESPACE + HEADER + "".join(bodies) + signature + "</p:FatturaElettronica>\n").encode()


CORRECT = invoice(invoice_body(1))
LOTTO = invoice(invoice_body(1), invoice_body(2, tax22="43.50", total="254.50"), invoice_body(3, total="256.00"))
XADES = invoice(invoice_body(1), signature='<ds:Signature xmlns:ds="http://www.w3.org/2000/09/xmldsig#">'
                '<ds:SignedInfo/><ds:SignatureValue>AAAA</ds:SignatureValue></ds:Signature>')
LAUGHS = (b'<?xml version="1.0"?>\n<!DOCTYPE lolz [<!ENTITY lol "lol">'
          b'<!ENTITY lol2 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">]><lolz>&lol2;</lolz>')
EXTERNAL = (b'<?xml version="1.0"?>\n<!DOCTYPE p [<!ENTITY e SYSTEM "file:///etc/passwd">]>\n'
            + CORRECT[CORRECT.index(b"<p:"):].replace(b"<Numero>1", b"<Numero>&e;1"))


def invoice_files(folder):
    """The table's invoices in the folder: plain, a lotto, signed in DER and
    in base64 (with a key made here), XAdES, hostile ones."""
    files = {"corretta.xml": CORRECT, "lotto.xml": LOTTO, "xades.xml": XADES, "risate.xml": LAUGHS,
             "esterna.xml": EXTERNAL, "troncata.xml": LOTTO[:len(LOTTO) // 2]}
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    key, cert = os.path.join(folder, "chiave.pem"), os.path.join(folder, "certificato.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                    "-subj", "/CN=prova", "-days", "2"], check=True, capture_output=True)
    der = subprocess.run(["openssl", "cms", "-sign", "-binary", "-nodetach", "-outform", "DER", "-signer", cert,
                          "-inkey", key, "-in", os.path.join(folder, "lotto.xml")],
                         check=True, capture_output=True).stdout
    with open(os.path.join(folder, "lotto.xml.p7m"), "wb") as f:
        f.write(der)
    with open(os.path.join(folder, "lotto_base64.xml.p7m"), "wb") as f:
        f.write(base64.encodebytes(der))

EXPORT = ("\ufeffdata;descrizione;importo;aliquota\r\n"
          "2026-12-01;\"Caff\u00e8; cornetto\";3,50;10\r\n"
          "2026-12-02;\"Nota di\r\ncredito\";-12,20;22\r\n"
          "2026-12-02;Francobolli;2,50;esente\r\n"
          "2026-12-03;Errore;abc;22\r\n"
          "2026-12-05;Cena;\u20ac 122;22 %\r\n").encode()

# Excel's two exports of the same sheet: "Unicode text" and its CSV.
UNICODE_TEXT = ("\ufeffdata\tdescrizione\timporto\taliquota\r\n"
                "2026-12-01\tCaff\u00e8\t\u20ac 3,50\t10\r\n"
                "2026-12-05\tCena\t122,00\t22\r\n").encode("utf-16-le")
EXCEL_CSV = "data;descrizione;importo;aliquota\r\n2026-12-01;Caff\u00e8;\u20ac 3,50;10\r\n".encode("cp1252")
REGISTER = ["--totale", "-", "--colonna", "importo", "--colonna-aliquota", "aliquota", "--euro"]

# name, arguments, standard input, settings file text (VELMORANTIS_CONF)
CASES = [
    ("one amount", ["--totale", "1.220,00", "--aliquota", "22", "--euro"], None, None),
    ("one amount, \u20ac in the argument", ["--totale", "\u20ac 1.220,00", "--aliquota", "22"], None, None),
    ("one amount, the rate's notice", ["--totale", "122", "--euro"], None, None),
    ("one amount in Lire", ["--imponibile", "1.000", "--lire", "--aliquota", "10"], None, None),
    ("one amount whose total is too large", ["--imponibile", "999.999.999.999,99", "--aliquota", "22", "--euro"],
     None, None),
    ("one amount of zero", ["--totale", "0", "--euro", "--aliquota", "22"], None, None),
    ("bad amount", ["--totale", "12a", "--euro"], None, None),
    ("bad option", ["--bogus", "--help"], None, None),
    ("version", ["--version"], None, None),
    ("list, LF", ["--totale", "-", "--aliquota", "22", "--euro"], b"122\n1.220,00\n0\n", None),
    ("list, CRLF", ["--totale", "-", "--aliquota", "22", "--euro"], b"122\r\n1.220,00\r\n", None),
    ("list, Ctrl-Z inside", ["--totale", "-", "--aliquota", "22", "--euro"], b"122\n\x1a\n244\n\x1a", None),
    ("list, \u20ac rows", ["--totale", "-", "--aliquota", "22"], "\u20ac 122\n1.220,00 \u20ac\n".encode(), None),
    ("list, bad rows", ["--imponibile", "-", "--lire"], b"1000\nabc\n12\x00\n\xe2\x82\n", None),
    ("list, no input", ["--totale", "-", "--euro"], b"", None),
    ("register", ["--totale", "-", "--colonna", "importo", "--colonna-aliquota", "aliquota", "--euro"],
     EXPORT, None),
    ("register, summary", ["--totale", "-", "--colonna", "3", "--colonna-aliquota", "4", "--riepilogo",
                           "--metodo", "registro", "--euro"], EXPORT, None),
    ("register, missing column", ["--totale", "-", "--colonna", "nome"], EXPORT, None),
    ("settings file", ["--totale", "1.500"], None, "# today\n--aliquote 22/10/4   --metodo registro\n--lire\n"),
    ("settings file, CRLF", ["--totale", "1.500", "--euro"], None, "--aliquote 22/10/4\r\n--aliquota 10\r\n"),
    ("settings file, bad", ["--totale", "1"], None, "--aliquota cento\n"),
    ("settings file, a folder", ["--totale", "1"], None, "/folder"),
    ("settings file, missing", ["--totale", "1"], None, "/missing"),
    ("register in UTF-16 with tabs", REGISTER + ["--separatore", "tab"], UNICODE_TEXT, None),
    ("register in UTF-16, its summary", REGISTER + ["--separatore", "tab", "--riepilogo"], UNICODE_TEXT, None),
    ("register in Windows-1252", REGISTER + ["--codifica", "cp1252"], EXCEL_CSV, None),
    ("register in Windows-1252 read as UTF-8", REGISTER, EXCEL_CSV, None),
    ("list in UTF-16", ["--totale", "-", "--aliquota", "22", "--euro"], "\ufeff122\r\n1,5\r\n".encode("utf-16-le"),
     None),
    ("list not valid UTF-16", ["--totale", "-", "--aliquota", "22", "--euro"],
     "\ufeff122\n".encode("utf-16-le") + b"\x00\xd8", None),
    ("settings file in UTF-16", ["--totale", "1.500"], None, "\ufeff--aliquote 22/10/4\r\n--lire\r\n"),
    ("invoice, plain", ["--fattura", "corretta.xml"], None, None),
    ("invoice, a lotto with findings", ["--fattura", "lotto.xml"], None, None),
    ("invoice, a lotto as CSV with its summaries", ["--fattura", "lotto.xml", "--csv", "--riepilogo"], None, None),
    ("invoice, .p7m in DER", ["--fattura", "lotto.xml.p7m"], None, None),
    ("invoice, .p7m in base64", ["--fattura", "lotto_base64.xml.p7m", "--csv"], None, None),
    ("invoice, XAdES", ["--fattura", "xades.xml"], None, None),
    ("invoice, hostile and broken", ["--fattura", "risate.xml", "esterna.xml", "troncata.xml", "corretta.xml"],
     None, None),
    ("invoice, from standard input", ["--fattura", "-"], LOTTO, None),
    ("invoice, a file that is not there", ["--fattura", "manca.xml", "corretta.xml"], None, None),
]


def wine_env(extra=None):
    env = dict(os.environ, WINEPREFIX=PREFIX, WINEDEBUG="-all")
    env.pop("DISPLAY", None)  # nothing here needs a window
    env.update(extra or {})
    return env


def run_both(args, data, conf, folder):
    env = {"VELMORANTIS_CONF": ""}
    if conf == "/folder":
        os.makedirs(os.path.join(folder, "cartella"), exist_ok=True)
        env["VELMORANTIS_CONF"] = "cartella"
    elif conf == "/missing":
        env["VELMORANTIS_CONF"] = "nessuno.conf"
    elif conf is not None:
        with open(os.path.join(folder, "velmorantis.conf"), "wb") as f:
            f.write(conf.encode("utf-16-le") if conf.startswith("\ufeff") else conf.encode())
        env["VELMORANTIS_CONF"] = "velmorantis.conf"
    runs = []
    for command, environment in (([LINUX], dict(os.environ, **env)), ([WINE, WINDOWS], wine_env(env))):
        runs.append(subprocess.run(command + args, input=data if data is not None else b"",
                                   capture_output=True, env=environment, cwd=folder, timeout=60))
    return runs


def command_line(results):
    folder = tempfile.mkdtemp(prefix="velmorantis-windows-")
    invoice_files(folder)
    for name, args, data, conf in CASES:
        linux, windows = run_both(args, data, conf, folder)
        same = (linux.stdout, linux.stderr, linux.returncode) == (windows.stdout, windows.stderr,
                                                                    windows.returncode)
        results.check("same bytes and status: %s (status %d, %d+%d bytes)" %
                      (name, linux.returncode, len(linux.stdout), len(linux.stderr)), same,
                      "linux %r %r %d / windows %r %r %d" % (linux.stdout[:200], linux.stderr[:200], linux.returncode,
                                                             windows.stdout[:200], windows.stderr[:200],
                                                             windows.returncode))

    # A merge keeps the summaries' groups in a temporary file of its own:
    # one named and the same again on standard input, by day.
    by_day = REGISTER + ["--riepilogo", "--raggruppa", "data"]
    summary = subprocess.run([LINUX] + by_day, input=EXPORT, capture_output=True).stdout
    with open(os.path.join(folder, "giorni.csv"), "wb") as f:
        f.write(summary)
    linux, windows = run_both(by_day + ["--unisci", "giorni.csv", "-"], summary, None, folder)
    results.check("same bytes and status: a merge of summaries (status %d, %d bytes)" %
                  (linux.returncode, len(linux.stdout)),
                  (linux.stdout, linux.stderr, linux.returncode) == (windows.stdout, windows.stderr,
                                                                     windows.returncode)
                  and linux.stdout.count(b"\n") > 8,
                  repr((linux.stdout[:300], windows.stdout[:300], windows.stderr[:300])))

    # A reader that goes away: the same Italian reason and status.
    pipeline = "trap '' PIPE; yes 1 | head -300000 | %s --totale - --euro | head -1 > /dev/null; exit ${PIPESTATUS[2]}"
    linux = subprocess.run(["bash", "-c", pipeline % LINUX], capture_output=True)
    windows = subprocess.run(["bash", "-c", pipeline % ("%s %s" % (WINE, WINDOWS))], capture_output=True,
                             env=wine_env(), timeout=60)
    reason = b"velmorantis: scrittura dell'uscita non riuscita: chi leggeva ha chiuso\n"
    results.check("same message and status: the reader goes away (status %d)" % linux.returncode,
                  linux.returncode == windows.returncode == 1 and reason in linux.stderr and reason in windows.stderr,
                  repr((linux.stderr, windows.stderr, windows.returncode)))

    # The settings file's own place: %APPDATA% there, the XDG folder here.
    # Wine sets APPDATA itself, to a folder in its prefix.
    user = getpass.getuser()
    appdata = os.path.join(PREFIX, "drive_c", "users", user, "AppData", "Roaming")
    config = os.path.join(folder, "config")
    for base in (appdata, config):
        os.makedirs(os.path.join(base, "velmorantis"), exist_ok=True)
        with open(os.path.join(base, "velmorantis", "velmorantis.conf"), "w") as f:
            f.write("--lire\n")
    args = ["--totale", "1.220", "--aliquota", "22"]
    env = {k: v for k, v in os.environ.items() if k != "VELMORANTIS_CONF"}
    linux = subprocess.run([LINUX] + args, capture_output=True, env=dict(env, XDG_CONFIG_HOME=config))
    windows_env = wine_env()
    windows_env.pop("VELMORANTIS_CONF", None)
    windows = subprocess.run([WINE, WINDOWS] + args, capture_output=True, env=windows_env, timeout=60)
    os.remove(os.path.join(appdata, "velmorantis", "velmorantis.conf"))
    results.check("settings in %APPDATA%: the same as from the XDG folder",
                  (linux.stdout, linux.returncode) == (windows.stdout, windows.returncode) and b"L." in linux.stdout,
                  repr((linux.stdout, windows.stdout, windows.stderr)))

    # A device as the settings file: NUL there, /dev/null here, refused alike.
    linux = subprocess.run([LINUX, "--totale", "1"], capture_output=True,
                           env=dict(os.environ, VELMORANTIS_CONF="/dev/null"))
    windows = subprocess.run([WINE, WINDOWS, "--totale", "1"], capture_output=True,
                             env=wine_env({"VELMORANTIS_CONF": "NUL"}), timeout=60)
    results.check("settings file NUL refused as /dev/null is (status %d)" % windows.returncode,
                  (linux.stderr.replace(b"/dev/null", b"NUL"), linux.returncode) == (windows.stderr, windows.returncode)
                  and linux.returncode == 2, repr((linux.stderr, windows.stderr)))

    # The help differs in one place only: where the settings file is.
    linux = subprocess.run([LINUX, "--help"], capture_output=True).stdout.decode()
    windows = subprocess.run([WINE, WINDOWS, "--help"], capture_output=True, env=wine_env(), timeout=60).stdout.decode()

    def without_place(text):
        lines = text.split("\n")
        at = next(i for i, line in enumerate(lines) if line.startswith("Impostazioni:"))
        return lines[:at] + lines[at + 2:]

    results.check("help: the same but for the settings file's place",
                  without_place(linux) == without_place(windows) and "%APPDATA%" in windows)


def row(term, number):
    return term.lines()[number - 1]


# tmux's numbers for the console's 16 colours, as PC colour numbers.
PC_COLOUR = {30: 0, 34: 1, 32: 2, 36: 3, 31: 4, 35: 5, 33: 6, 37: 7, 90: 8, 94: 9, 92: 10, 96: 11, 91: 12, 95: 13,
             93: 14, 97: 15}


def golden(name):
    """The text rows and the colour rows (a hex digit a cell, "." blank) of a golden screen."""
    with open(os.path.join(GOLDEN, name), encoding="utf-8") as f:
        rows = f.read().split("\n")
    cut = rows.index("--")
    return rows[:cut], rows[cut + 1:cut + 44]


def differences(term, name, rows, columns):
    """The cells in the rows and columns whose glyph or colour is not the golden screen's."""
    text, colours = golden(name)
    cells = term.cells()
    wrong = []
    for row in rows:
        for column in columns:
            want = text[row - 1][column - 1]
            cell = cells[row - 1][column - 1] if column <= len(cells[row - 1]) else None
            glyph = cell.glyph if cell else " "
            # Wine's console writes light grey, its own default, as the
            # terminal's default colour.
            colour = (7 if cell.fg is None else PC_COLOUR.get(cell.fg)) if cell and glyph != " " else None
            wanted = None if colours[row - 1][column - 1] == "." else int(colours[row - 1][column - 1], 16)
            if glyph != want or (want != " " and colour != wanted):
                wrong.append((row, column, want, glyph, wanted, colour))
    return wrong


def bracket_colour(term, row):
    """The colour of the first "[" on the row: a check box's, which shows the focus."""
    cells = term.cells()[row - 1]
    return next((PC_COLOUR.get(cell.fg) for cell in cells if cell.glyph == "["), None)


def wine_terminal():
    return Terminal(env={"WINEPREFIX": PREFIX, "WINEDEBUG": "-all", "VELMORANTIS_CONF": ""})


def at_console(*args):
    """A terminal running the command line under wine, which prints the status after."""
    term = wine_terminal()
    term.run("%s %s %s; echo status=$?" % (WINE, WINDOWS, " ".join(args)))
    return term


def started():
    """The form in a console of wine's own, which draws its cells on the
    tty that tmux reads back; the tty's settings kept before
    and after, and the status."""
    term = wine_terminal()
    term.run("stty -a > %s; %s %s; echo $? > %s; stty -a > %s" %
             (term.path("before"), WINE, WINDOWS, term.path("status"), term.path("after")))
    return term


def ended(term, results, name, status):
    """The program ended with the status, the tty's settings as before; false while it runs."""
    done = term.wait_file("after", 15)
    results.check("%s: status %s" % (name, status), done and term.read("status").strip() == status,
                  term.read("status") if done else "still running")
    if done:
        results.check(name + ": the tty's settings as before", term.read("before") == term.read("after"))
    return done


def form(results):
    term = started()
    try:
        results.check("form under wine: logo and speed line", term.wait_for(lambda: "CPU MHz:" in term.text(), 30),
                      term.text()[:300])
        results.check("form under wine: introduction", term.wait_for(lambda: "S P A Z I O" in term.text(), 20))
        term.keys("-l", "q")
        time.sleep(1)
        term.keys("Escape")
        results.check("form under wine: the form", term.wait_for(lambda: "Inserimento dati noti:" in term.text(), 15),
                      term.text())
        results.check("form under wine: Euro focused", term.wait_for(lambda: "[X] Euro" in row(term, 12), 5),
                      row(term, 12))
        # What wine's console draws of the cells on the tty, the frame and
        # the form above the banners, cell by cell, glyphs and colours.
        time.sleep(1)
        wrong = differences(term, "form_euro.txt", range(1, 35), range(1, 81))
        results.check("form under wine: the form's cells and colours as the golden screen's", not wrong,
                      "%d cells differ, first %r" % (len(wrong), wrong[:3]))
        results.check("form under wine: the focus on Euro in yellow, Lire in white",
                      (bracket_colour(term, 12), bracket_colour(term, 13)) == (14, 15),
                      repr((bracket_colour(term, 12), bracket_colour(term, 13))))
        # The move is shown by what Enter does where the focus then stands.
        term.keys("Down", "Enter")
        results.check("form under wine: the down arrow moves the focus to Lire, Enter takes it",
                      term.wait_for(lambda: "[X] Lire" in term.text(), 5),
                      "\n".join(term.lines()[10:14]))
        term.keys("Escape")
        if ended(term, results, "form under wine, Esc", "0"):
            results.check("form under wine: the screen given back", "Inserimento" not in term.text())
    finally:
        term.close()


def to_console(results):
    """A message to a console shows its characters, "€" among them."""
    term = at_console("--totale", "'€ 1,2x'", "--euro")
    try:
        results.check("to a console: the message's € shown as one character",
                      term.wait_for(lambda: "status=2" in term.text(), 20)
                      and 'importo non valido "€ 1,2x"' in term.text(), term.text()[:400])
    finally:
        term.close()


def list_interrupted(results):
    """Ctrl-C in a list typed at the console ends it with the rows written, status 130."""
    term = at_console("--totale", "-", "--euro", "--aliquota", "22")
    try:
        time.sleep(2)
        term.keys("-l", "122")
        term.keys("Enter")
        results.check("a list at the console: each row as its line is typed",
                      term.wait_for(lambda: "122;100,00;22,00;122,00" in term.text(), 10), term.text()[:300])
        term.keys("C-c")
        results.check("a list at the console: Ctrl-C ends it with status 130",
                      term.wait_for(lambda: "status=130" in term.text(), 10), term.text()[:400])
    finally:
        term.close()


def interrupted(results):
    """Ctrl-C in the form ends it as on a terminal, the console given back."""
    term = started()
    try:
        results.check("Ctrl-C under wine: the logo", term.wait_for(lambda: "CPU MHz:" in term.text(), 30))
        term.keys("C-c")
        ended(term, results, "Ctrl-C under wine", "130")
    finally:
        term.close()


def system_dlls_only(results):
    """A static program: it needs no DLL that Windows does not bring."""
    dump = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", WINDOWS], capture_output=True, text=True).stdout
    dlls = sorted({line.split(":", 1)[1].strip().lower() for line in dump.splitlines() if "DLL Name:" in line})
    results.check("velmorantis.exe needs only system DLLs: " + ", ".join(dlls),
                  dlls and set(dlls) <= {"advapi32.dll", "kernel32.dll", "msvcrt.dll", "shell32.dll",
                                                                "user32.dll", "ws2_32.dll"}, repr(dlls))


def unit_tests(results):
    """The unit tests that need no terminal, as they run on Linux."""
    done = subprocess.run([WINE, UNIT_TESTS], capture_output=True, text=True, env=wine_env(), timeout=240)
    summary = [line for line in done.stdout.splitlines() if line.startswith(("[==========]", "[  PASSED  ]", "[  SKIPPED ]", "[  FAILED  ]"))]
    print("\n".join(summary))
    results.check("the unit tests under wine", done.returncode == 0, done.stdout[-3000:] + done.stderr[-1000:])


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def against_golden(screen, name):
    """The rows of a screen read back that are not the golden screen's,
    glyphs or colours; the banners' rows, which change while the form
    waits, may be those of any of the three banners."""
    def rows(text):
        lines = text.split("\n")
        cut = lines.index("--")
        return list(zip(lines[:cut], lines[cut + 1:cut + 44]))

    with open(os.path.join(GOLDEN, name), encoding="utf-8") as f:
        want = rows(f.read())
    got = rows(screen)
    banner_rows = range(34, 41)
    wrong = [i + 1 for i in range(43) if i not in banner_rows and got[i] != want[i]]
    banners = []
    for n in (1, 2, 3):
        with open(os.path.join(GOLDEN, "banner%d.txt" % n), encoding="utf-8") as f:
            banners.append(rows(f.read()))
    if not any(all(got[i] == banner[i] for i in banner_rows) for banner in banners):
        wrong.append("the banner")
    return wrong


def probe(vt, end, command):
    """console_probe.exe in a console of wine's own (tmux's tty): its files."""
    folder = tempfile.mkdtemp(prefix="velmorantis-probe-")
    term = wine_terminal()
    try:
        term.run("%s; echo $? > %s" % (" ".join(shlex.quote(word) for word in
                                                [WINE, PROBE, windows_path(folder), vt, end, command]),
                                                term.path("done")))
        term.wait_file("done", 120)
    finally:
        term.close()
    found = {}
    for name in os.listdir(folder):
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            found[name] = f.read()
    return found


def read_back(results):
    """The form as the console holds it, read through the console's own
    interface, whether the console has VT processing on or off; and the
    console as it was after Esc and after Ctrl-C."""
    for vt, label in (("plain", "VT off"), ("vt", "VT on")):
        out = probe(vt, "esc", windows_path(WINDOWS))
        failed = out.get("failed.txt", "")[:2000]
        for file, golden_name, what in (("form.txt", "form_euro.txt", "the form's first screen"),
                                        ("total.txt", "form_total.txt", "the form after 122,00 at 22 %")):
            wrong = against_golden(out[file], golden_name) if file in out else ["none read"]
            results.check("read back, %s: %s, cell by cell, as the golden screen" % (label, what), not wrong,
                          "rows %r %s" % (wrong, failed))
        results.check("read back, %s: Esc ends it with status 0" % label, out.get("status.txt", "").strip() == "0",
                      repr(out.get("status.txt")) + failed)
        results.check("read back, %s: after Esc the console's modes, code pages, size and cursor as before" % label,
                      "before.txt" in out and out.get("before.txt") == out.get("after.txt"),
                      repr((out.get("before.txt"), out.get("after.txt"))))
    out = probe("plain", "ctrl-c", windows_path(WINDOWS))
    results.check("read back: Ctrl-C ends it with status 130", out.get("status.txt", "").strip() == "130",
                  repr(out.get("status.txt")) + out.get("failed.txt", "")[:2000])
    results.check("read back: after Ctrl-C the console's modes, code pages, size and cursor as before",
                  "before.txt" in out and out.get("before.txt") == out.get("after.txt"),
                  repr((out.get("before.txt"), out.get("after.txt"))))


def x_server(screen):
    """Xvfb with a screen of that size on a display it picks itself, and
    that display once it is ready."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", screen, "-nolisten", "tcp"],
                              pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as told:
        ready = select.select([told], [], [], 30)[0]
        number = told.readline().strip() if ready else ""
    return server, ":" + number


def window_size(display, name):
    """The pixel width and height of the window of that name, once it shows."""
    found = subprocess.run(["xdotool", "search", "--sync", "--name", name, "getwindowgeometry", "--shell"],
                           env=dict(os.environ, DISPLAY=display), capture_output=True, text=True, timeout=60).stdout
    values = dict(line.split("=", 1) for line in found.splitlines() if "=" in line)
    return int(values.get("WIDTH", 0)), int(values.get("HEIGHT", 0))


def launcher(results, env, display):
    """velmorantis.cmd as a double click runs it: the form in a window of
    its own of 80 x 43 cells, measured by the cells of wine's own console
    window, which opens at 80 x 25."""
    subprocess.Popen([WINE, "wineconsole", "cmd"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    width, height = window_size(display, "cmd")
    cell = (width // 80, height / 25)  # a window of 80 x 25, its scroll bar narrower than a cell
    subprocess.Popen([WINE, "wineconsole", "cmd", "/c", windows_path(os.path.join(ZIP_FOLDER, "velmorantis.cmd"))],
                     env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    width, height = window_size(display, "^velmorantis$")
    size = (width // cell[0] if cell[0] else 0, height / cell[1] if cell[1] else 0)
    results.check("the launcher opens the form in a console of 80 x 43 (%d x %d pixels)" % (width, height),
                  size == (80, 43), repr((size, cell)))


def too_small(results, env, display):
    """On a screen too low for 43 rows the notice says what is needed, what
    there is and how to leave; Ctrl-C leaves, the console as before."""
    folder = tempfile.mkdtemp(prefix="velmorantis-probe-")
    subprocess.run([WINE, "wineconsole", PROBE, windows_path(folder), "plain", "notice", windows_path(WINDOWS)],
                   env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    found = {}
    for name in os.listdir(folder):
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            found[name] = f.read()
    notice = found.get("notice.txt", "")
    there = re.search(r"ora sono 80 colonne e (\d+) righe\.", notice)
    results.check("too small a screen: the notice with both sizes and the way out",
                  "Finestra troppo piccola." in notice and "Servono almeno 80 colonne e 43 righe;" in notice
                  and there is not None and int(there.group(1)) < 43 and "Premere Ctrl-C per uscire." in notice,
                  notice[:600] + found.get("failed.txt", "")[:600])
    results.check("too small a screen: Ctrl-C ends it with status 130, the console as before",
                  found.get("status.txt", "").strip() == "130" and "before.txt" in found
                  and found.get("before.txt") == found.get("after.txt"),
                  repr((found.get("status.txt"), found.get("before.txt"), found.get("after.txt"))))


def wine_windows(results):
    """Wine's console in a window of its own under Xvfb: the launcher on a
    screen that has room, the notice on one that has not."""
    if not ZIP_FOLDER or not PROBE or not (shutil.which("Xvfb") and shutil.which("xdotool")):
        print("skip wine's console windows: they need the unpacked zip, the probe, Xvfb and xdotool")
        return
    # Wine's desktop belongs to its server: one started without a display
    # makes no windows, so the server starts anew on each.
    wineserver = shutil.which("wineserver") or "/usr/lib/wine/wineserver64"
    for screen, test in (("1280x1024x24", launcher), ("800x480x24", too_small)):
        subprocess.run([wineserver, "-k"], env=wine_env(), timeout=60)
        server, display = x_server(screen)
        env = wine_env({"DISPLAY": display})
        try:
            test(results, env, display)
        finally:
            subprocess.run([wineserver, "-k"], env=env, timeout=60)
            server.terminate()
            server.wait()


def main():
    results = Results()
    started = time.time()
    # A server that stays between runs keeps them fast, and keeps a server
    # going away from speaking on a run's standard error. The first run
    # makes the prefix and starts wine's own services, which keep the
    # standard streams they were given: nothing that a test reads.
    server = shutil.which("wineserver") or "/usr/lib/wine/wineserver64"
    os.makedirs(PREFIX, exist_ok=True)
    subprocess.run([server, "-p"], env=wine_env(), timeout=60)
    subprocess.run([WINE, WINDOWS, "--version"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, env=wine_env(), timeout=120)
    try:
        system_dlls_only(results)
        if UNIT_TESTS:
            unit_tests(results)
        command_line(results)
        to_console(results)
        form(results)
        if PROBE:
            read_back(results)
        interrupted(results)
        list_interrupted(results)
        wine_windows(results)
    finally:
        subprocess.run([server, "-k"], env=wine_env(), timeout=60)
    print("%.1f s" % (time.time() - started))
    return results.finish()


if __name__ == "__main__":
    sys.exit(main())
