"""End-to-end tests of the command line: the program as a filter in real
pipes, its messages and exit statuses, and its help against the man page."""

import datetime
import os
import random
import re
import resource
import shutil
import signal
import tempfile
import time
import subprocess
import sys

from tmux_harness import Results, signalled_while_writing

PROGRAM = sys.argv[2]
MAN_PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "velmorantis.1")


def run(*args, data=None, stdout=subprocess.PIPE):
    return subprocess.run([PROGRAM] + list(args), input=data, stdout=stdout, stderr=subprocess.PIPE,
                          stdin=None if data is not None else subprocess.DEVNULL)


EXPORT = ("\ufeffdata;descrizione;importo;aliquota\r\n"
          "2026-12-01;\"Caff\u00e8; cornetto\";3,50;10\r\n"
          "2026-12-01;\"Libro \"\"Il nome\"\"\";18,00;4\r\n"
          "2026-12-02;\"Nota di\r\ncredito\";-12,20;22\r\n"
          "2026-12-02;Francobolli;2,50;esente\r\n"
          "2026-12-03;Errore;abc;22\r\n"
          "2026-12-03;Aliquota;10,00;cento\r\n"
          "2026-12-04;Corto\r\n"
          "2026-12-05;Cena;\u20ac 122;22 %\r\n").encode()


def nearest(n, d):
    """n / d to the nearest integer, halves away from zero, for n >= 0."""
    return (2 * n + d) // (2 * d)


def register_split(total, hundredths):
    """The register's way, written here in integers: taxable and VAT."""
    if hundredths == 0:
        return total, 0
    sign = -1 if total < 0 else 1
    taxable = sign * nearest(abs(total) * 10000, 10000 + hundredths)
    return taxable, total - taxable


def cents(text):
    return int(text.replace(",", "")) if text else None


def register_checks(results):
    register = [PROGRAM, "--totale", "-", "--colonna", "importo", "--colonna-aliquota", "aliquota", "--euro"]
    done = subprocess.run(register, input=EXPORT, capture_output=True)
    out = done.stdout.decode()
    results.check("register: every record kept, in order, bytes as they were", out ==
                  "\ufeffdata;descrizione;importo;aliquota;imponibile;iva;totale\r\n"
                  "2026-12-01;\"Caff\u00e8; cornetto\";3,50;10;3,18;0,32;3,50\r\n"
                  "2026-12-01;\"Libro \"\"Il nome\"\"\";18,00;4;17,31;0,69;18,00\r\n"
                  "2026-12-02;\"Nota di\r\ncredito\";-12,20;22;-10,00;-2,20;-12,20\r\n"
                  "2026-12-02;Francobolli;2,50;esente;2,50;0,00;2,50\r\n"
                  "2026-12-03;Errore;abc;22;;;\r\n"
                  "2026-12-03;Aliquota;10,00;cento;;;\r\n"
                  "2026-12-04;Corto;;;\r\n"
                  "2026-12-05;Cena;\u20ac 122;22 %;100,00;22,00;122,00\r\n", repr(out))
    errors = done.stderr.decode().splitlines()
    results.check("register: bad records by the line of the file they begin on, status 1",
                  done.returncode == 1 and len(errors) == 3 and errors[0].startswith("riga 7: importo non valido")
                  and errors[1].startswith("riga 8: aliquota non valida \"cento\"")
                  and errors[2] == "riga 9: il record ha 2 campi, l'intestazione 4", repr(errors))

    # By number, with --intestazione, and each separator: a comma-separated
    # file has point decimals unless told otherwise, and then its figures
    # with a decimal comma are quoted.
    for name, sep, decimal in ((",", ",", []), (",", ",", ["--decimale", "virgola"]), ("|", "|", []),
                               ("tab", "\t", []), (";", ";", [])):
        data = ("d%sn%simporto\nx%s\"a%sb\"%s1220\ny%sz%s-244\n" % ((sep,) * 7)).encode()
        got = subprocess.run([PROGRAM, "--totale", "-", "--colonna", "3", "--intestazione", "--separatore", name,
                              "--aliquota", "22", "--euro"] + decimal, input=data, capture_output=True)
        q = '"' if sep == "," and decimal else ""
        point = sep == "," and not decimal
        fig = lambda t: q + (t.replace(",", ".") if point else t) + q
        wanted = ("d{s}n{s}importo{s}imponibile{s}iva{s}totale\n"
                  "x{s}\"a{s}b\"{s}1220{s}{a}{s}{b}{s}{c}\n"
                  "y{s}z{s}-244{s}{d}{s}{e}{s}{f}\n").format(
            s=sep, a=fig("1000,00"), b=fig("220,00"), c=fig("1220,00"), d=fig("-200,00"), e=fig("-44,00"),
            f=fig("-244,00"))
        results.check("register: separator %s %s" % (name, " ".join(decimal)), got.returncode == 0 and got.stdout.decode() == wanted,
                      repr(got.stdout) + repr(got.stderr))

    # Totals per rate, checked against sums and splits computed here.
    summary = subprocess.run(register + ["--riepilogo", "--metodo", "registro"], input=EXPORT,
                             capture_output=True)
    rows = [line.split(";") for line in summary.stdout.decode().splitlines()]
    good = [(350, 1000), (1800, 400), (-1220, 2200), (250, 0), (12200, 2200)]
    wanted = [["aliquota", "righe", "totale", "imponibile", "iva", "imponibile_sul_totale", "iva_sul_totale"]]
    all_split = [0, 0]
    for rate, label in ((0, "esente"), (400, "4"), (1000, "10"), (2200, "22")):
        members = [t for t, r in good if r == rate]
        splits = [register_split(t, rate) for t in members]
        total = sum(members)
        whole = register_split(total, rate)
        all_split = [all_split[0] + whole[0], all_split[1] + whole[1]]
        wanted.append([label, len(members), total, sum(s[0] for s in splits), sum(s[1] for s in splits),
                       whole[0], whole[1]])
    wanted.append(["tutte", len(good), sum(t for t, _ in good), sum(w[3] for w in wanted[1:]),
                   sum(w[4] for w in wanted[1:]), all_split[0], all_split[1]])
    wanted.append(["scartate", 3, None, None, None, None, None])
    parsed = [rows[0]] + [[r[0], int(r[1])] + [cents(x) for x in r[2:]] for r in rows[1:-1]]
    results.check("register: --riepilogo, sums and splits as computed here", summary.returncode == 1
                  and parsed == wanted, repr(parsed) + " != " + repr(wanted))

    results.check("register: --riepilogo ends with the method", rows[-1] == ["metodo", "registro"], repr(rows[-1]))

    # A random register of 100000 records, 1 % of them bad: as many records
    # out as in, in the same order.
    rng = random.Random(3)
    lines = ["n;descrizione;importo"]
    bad = 0
    for i in range(100000):
        if rng.random() < 0.01:
            amount = rng.choice(["x", "", "1,2,3", "1,234"])
            bad += 1
        else:
            amount = "%d,%02d" % (rng.randrange(0, 100000), rng.randrange(1, 100))
        text = rng.choice(["semplice", "\"con; separatore\"", "\"a capo\nqui\"", "\"\"\"citato\"\"\""])
        lines.append("%d;%s;%s" % (i, text, amount))
    data = ("\n".join(lines) + "\n").encode()
    big = subprocess.run([PROGRAM, "--totale", "-", "--colonna", "importo", "--aliquota", "22", "--euro"],
                         input=data, capture_output=True)
    import csv
    import io
    records = list(csv.reader(io.StringIO(big.stdout.decode(), newline=""), delimiter=";"))
    order = [r[0] for r in records[1:]] == [str(i) for i in range(100000)]
    results.check("register: 100000 records out of 100000 in, in order, %d bad" % bad,
                  len(records) == 100001 and order and big.stderr.decode().count("\n") == bad
                  and big.returncode == 1, "%d records, order %s" % (len(records), order))

    # The exit statuses.
    missing = subprocess.run([PROGRAM, "--totale", "-", "--colonna", "nome"], input=EXPORT, capture_output=True)
    results.check("register: a named column not in the header, status 2", missing.returncode == 2
                  and missing.stdout == b"" and b"la colonna \"nome\"" in missing.stderr, repr(missing.stderr))
    clean = subprocess.run([PROGRAM, "--totale", "-", "--colonna", "2", "--lire", "--aliquota", "10"],
                           input=b"a;1100\nb;-1100\n", capture_output=True)
    results.check("register: all good, status 0", clean.returncode == 0 and clean.stdout ==
                  b"a;1100;1000;100;1100\nb;-1100;-1000;-100;-1100\n", repr(clean.stdout))

def read_csv(data):
    """Records as Python's csv module reads them, an independent reading."""
    import csv
    import io
    return [r for r in csv.reader(io.StringIO(data.decode("utf-8"), newline=""), delimiter=";") if r]


def amount_cents(text):
    """Cents of a plain "122,00" or "-5", else None: the amounts the random registers hold."""
    m = re.fullmatch(r"(-?)(\d{1,6})(?:,(\d\d))?", text)
    if not m:
        return None
    return (-1 if m.group(1) else 1) * (int(m.group(2)) * 100 + int(m.group(3) or 0))


def as_figure(units):
    sign = "-" if units < 0 else ""
    return "%s%d,%02d" % (sign, abs(units) // 100, abs(units) % 100)


def independently_read(data, out, column):
    """Whether the output holds the records of the input as Python's csv
    reads them, each with the split of its amount (or three empty fields)."""
    records, rows = read_csv(data), read_csv(out)
    if len(records) != len(rows):
        return False
    for record, row in zip(records, rows):
        if row[:-3] != record:
            return False
    for record, row in zip(records[1:], rows[1:]):
        units = amount_cents(record[column]) if column < len(record) else None
        if units is None:
            if row[-3:] != ["", "", ""]:
                return False
            continue
        taxable, vat = register_split(units, 2200)
        if row[-3:] != [as_figure(taxable), as_figure(vat), as_figure(units)]:
            return False
    return True


def record_checks(results):
    """Records that cannot be computed as they stand, and rates no one gave:
    each said, never computed on a guess, and counted in the summary."""
    notice = b"velmorantis: aliquota 20% (la prima aliquota fissa predefinita); un'altra con --aliquota\n"
    shop = ["--totale", "-", "--colonna", "Totale", "--colonna-aliquota", "aliquota", "--separatore", ",", "--euro"]
    cut = b"data,cliente,aliquota,Totale\n2026-01-01,Rossi,22,1,000.00\n2026-01-02,Bianchi,22,\"1,000.00\"\n"
    summary_of = lambda sep, rows: b"".join(sep.join(row).encode() + b"\n" for row in
                                           [["aliquota", "righe", "totale", "imponibile", "iva", "imponibile_sul_totale",
                                             "iva_sul_totale"]] + rows)
    mixed = b"n;importo\n1;1.822,73\n2;12.50\n3;7,00\n"
    both_ways = (b"riga 3: \"12.50\" ha il punto decimale, \"1.822,73\" alla riga 2 quello delle migliaia: la colonna "
                 b"usa il punto nei due modi; dire quale con --decimale punto o --decimale virgola\n")
    semicolon = ["--totale", "-", "--aliquota", "22", "--euro"]
    # name, options, input, output, status, standard error
    rows = [
        ("more fields than the header: a bad record, not a cut amount", shop, cut,
         b"data,cliente,aliquota,Totale,imponibile,iva,totale_calcolato\n2026-01-01,Rossi,22,1,000.00,,,\n"
         b"2026-01-02,Bianchi,22,\"1,000.00\",819.67,180.33,1000.00\n", 1,
         b"riga 2: il record ha 5 campi, l'intestazione 4\n"),
        ("more fields than the header: counted in scartate", shop + ["--riepilogo"], cut,
         summary_of(",", [["22", "1", "1000.00", "819.67", "180.33", "819.67", "180.33"],
                          ["tutte", "1", "1000.00", "819.67", "180.33", "819.67", "180.33"],
                          ["scartate", "1", "", "", "", "", ""]]) + b"metodo,modulo\n", 1,
         b"riga 2: il record ha 5 campi, l'intestazione 4\n"),
        ("more fields than the header, the rate after the cut: the count, not the rate, is blamed",
         ["--totale", "-", "--colonna", "Totale", "--colonna-aliquota", "aliquota", "--separatore", ",", "--euro"],
         b"data,cliente,Totale,aliquota\n2026-01-01,Rossi,1,000.00,22\n",
         b"data,cliente,Totale,aliquota,imponibile,iva,totale_calcolato\n2026-01-01,Rossi,1,000.00,22,,,\n", 1,
         b"riga 2: il record ha 5 campi, l'intestazione 4\n"),
        ("fewer fields than the first record, without a header", ["--totale", "-", "--colonna", "1", "--aliquota",
                                                                   "22", "--euro"],
         b"122,00;a;b\n244,00;\"a;b\"\n\n244,00;a\"b;c\n",
         b"122,00;a;b;100,00;22,00;122,00\n244,00;\"a;b\";;;\n\n244,00;a\"b;c;200,00;44,00;244,00\n", 1,
         b"riga 2: il record ha 2 campi, il primo record 3\n"),
        ("no rate in a list: which one it took, and from where", ["--totale", "-", "--euro"], b"122,00\n",
         b"importo;imponibile;iva;totale\n122,00;101,67;20,33;122,00\n", 0, notice),
        ("no rate in a register: the same", ["--totale", "-", "--colonna", "2", "--euro"], b"a;122,00\n",
         b"a;122,00;101,67;20,33;122,00\n", 0, notice),
        ("a rate column: nothing to say", ["--totale", "-", "--colonna", "2", "--colonna-aliquota", "1", "--euro"],
         b"22;122,00\n", b"22;122,00;100,00;22,00;122,00\n", 0, b""),
        ("--aliquota with --colonna-aliquota refused at once",
         ["--totale", "-", "--colonna", "2", "--colonna-aliquota", "1", "--aliquota", "10", "--euro"], b"22;122,00\n",
         b"", 2, b"velmorantis: --aliquota e --colonna-aliquota: un'aliquota sola, per tutti i record o da un campo "
                 b"(vedere velmorantis --help)\n"),
        ("a point read the other way: a bad record", semicolon + ["--colonna", "importo"], mixed,
         b"n;importo;imponibile;iva;totale\n1;1.822,73;1494,04;328,69;1822,73\n2;12.50;;;\n3;7,00;5,74;1,26;7,00\n",
         1, both_ways),
        ("a point read the other way: counted in scartate", semicolon + ["--colonna", "importo", "--riepilogo"],
         mixed, summary_of(";", [["22", "2", "1829,73", "1499,78", "329,95", "1499,78", "329,95"],
                                 ["tutte", "2", "1829,73", "1499,78", "329,95", "1499,78", "329,95"],
                                 ["scartate", "1", "", "", "", "", ""]]) + b"metodo;modulo\n", 1, both_ways),
        ("a point read the other way in a list: no row", semicolon, b"1.822,73\n12.50\n7,00\n",
         b"importo;imponibile;iva;totale\n1.822,73;1494,04;328,69;1822,73\n7,00;5,74;1,26;7,00\n", 1,
         both_ways.replace(b"alla riga 2", b"alla riga 1").replace(b"riga 3:", b"riga 2:")),
        ("a point read the other way, with --decimale virgola: as told", semicolon + ["--decimale", "virgola"],
         b"1.822,73\n12.500\n", b"importo;imponibile;iva;totale\n1.822,73;1494,04;328,69;1822,73\n"
                               b"12.500;10245,90;2254,10;12500,00\n", 0, b""),
        ("a CR LF file's last record without its line end keeps CR LF", semicolon + ["--colonna", "2"],
         b"a;122,00\r\nb;244,00", b"a;122,00;100,00;22,00;122,00\r\nb;244,00;200,00;44,00;244,00\r\n", 0, b""),
        ("an LF file's last record without its line end: LF", semicolon + ["--colonna", "2"],
         b"a;122,00\nb;244,00", b"a;122,00;100,00;22,00;122,00\nb;244,00;200,00;44,00;244,00\n", 0, b""),
        ("a name twice in the header for a named column, status 2", semicolon + ["--colonna", "totale"],
         b"Totale;totale \n122,00;244,00\n", b"", 2,
         b"velmorantis: la colonna \"totale\" e' due volte nell'intestazione (riga 1): campi 1 e 2\n"),
        ("a name twice in the header, the column by number: as it stands",
         semicolon + ["--colonna", "2", "--intestazione"], b"Totale;totale\n122,00;244,00\n",
         b"Totale;totale;imponibile;iva;totale_calcolato\n122,00;244,00;200,00;44,00;244,00\n", 0, b""),
        ("an appended name never doubles", semicolon + ["--colonna", "importo"],
         b"importo;imponibile;Imponibile_Calcolato;imponibile_calcolato_2;iva\n122,00;a;b;c;d\n",
         b"importo;imponibile;Imponibile_Calcolato;imponibile_calcolato_2;iva;imponibile_calcolato_3;iva_calcolata;"
         b"totale\n122,00;a;b;c;d;100,00;22,00;122,00\n", 0, b""),
    ]
    for name, options, data, out, status, errors in rows:
        done = subprocess.run([PROGRAM] + options, input=data, capture_output=True)
        results.check("records: " + name, done.returncode == status and done.stdout == out and done.stderr == errors,
                      "status %d, %r, %r" % (done.returncode, done.stdout, done.stderr))

    # Endless input without a line end: the reader stops at the limit.
    for mode, options, message in (
            ("register", ["--colonna", "1"], b"record troppo lungo (oltre 65536 byte)"),
            ("list", [], b"riga troppo lunga per un importo (oltre 4096 byte)")):
        start = time.time()
        try:
            with open("/dev/zero", "rb") as zero:
                done = subprocess.run([PROGRAM, "--totale", "-", "--aliquota", "22", "--euro"] + options, stdin=zero,
                                      capture_output=True, timeout=10)
        except subprocess.TimeoutExpired:
            results.check("records: /dev/zero as the %s's input ends promptly" % mode, False, "still reading after 10 s")
            continue
        results.check("records: /dev/zero as the %s's input ends promptly, status 2" % mode,
                      time.time() - start < 2 and done.returncode == 2
                      and done.stderr == b"velmorantis: standard input: riga 1: " + message + b"\n",
                      "%.2f s, status %d, %r" % (time.time() - start, done.returncode, done.stderr))


def hostile_register_checks(results):
    register = [PROGRAM, "--totale", "-", "--aliquota", "22", "--euro"]
    named = ["--colonna", "importo"]
    inch = b'descrizione;importo\nMonitor 24" LG;122,00\nCavo;122,00\nMouse;122,00\n'
    many = b'descrizione;importo\nMonitor 24" LG;122,00\n' + b"Cavo;122,00\n" * 5000
    long_header = b"h" * 70000 + b";importo\na;122,00\n"
    record = lambda size: b"122,00;" + b"x" * (size - 7)
    short = b"1,00;a\n2,00;b\n3,00;c\n"
    mark = b"\xef\xbb\xbf"
    too_long = lambda line: b"velmorantis: standard input: riga %d: record troppo lungo (oltre 65536 byte)\n" % line
    # name, input, options, output (None: not compared), status, standard error
    rows = [
        ("an inch mark in a field", inch, named,
         b'descrizione;importo;imponibile;iva;totale\nMonitor 24" LG;122,00;100,00;22,00;122,00\n'
         b"Cavo;122,00;100,00;22,00;122,00\nMouse;122,00;100,00;22,00;122,00\n", 0, b""),
        ("an inch mark, 5000 records after it: a summary of all", many, named + ["--riepilogo"],
         b"aliquota;righe;totale;imponibile;iva;imponibile_sul_totale;iva_sul_totale\n"
         b"22;5001;610122,00;500100,00;110022,00;500100,00;110022,00\n"
         b"tutte;5001;610122,00;500100,00;110022,00;500100,00;110022,00\nscartate;0;;;;;\nmetodo;modulo\n", 0, b""),
        ("a header over the limit ends the register, status 2", long_header,
         ["--colonna", "2", "--intestazione"], b"", 2, too_long(1)),
        ("a header over the limit with a named column, status 2", long_header, named, b"", 2, too_long(1)),
        ("a record of 65536 bytes at the start", record(65536) + b"\n", ["--colonna", "1"],
         record(65536) + b";100,00;22,00;122,00\n", 0, b""),
        ("a record of 65536 bytes after three short lines", short + record(65536) + b"\r\n",
         ["--colonna", "1"], None, 0, b""),
        ("a record of 65537 bytes at the start ends the register", record(65537) + b"\n1,22\n",
         ["--colonna", "1"], b"", 2, too_long(1)),
        ("a record of 65537 bytes after three short lines: those three, then the end",
         short + record(65537) + b"\n4,00;d\n", ["--colonna", "1"],
         b"1,00;a;0,82;0,18;1,00\n2,00;b;1,64;0,36;2,00\n3,00;c;2,46;0,54;3,00\n", 2, too_long(4)),
        ("a record of 65537 bytes in a summary: no summary", short + record(65537) + b"\n",
         ["--colonna", "1", "--riepilogo"], b"", 2, too_long(4)),
        ("a quoted field never closed", b"importo\n1,22\n\"2,44\n3,66\n", named,
         b"importo;imponibile;iva;totale\n1,22;1,00;0,22;1,22\n\"2,44\n3,66\n;;;\n", 1,
         b"riga 3: un campo tra virgolette non si chiude prima della fine\n"),
        ("only a byte-order mark: as an empty input", mark, ["--colonna", "1"], b"", 0, b""),
        ("a byte-order mark is kept", mark + b"importo\n1,22\n", named,
         mark + b"importo;imponibile;iva;totale\n1,22;1,00;0,22;1,22\n", 0, b""),
        ("a byte-order mark before a record too long", mark + record(65537) + b"\n",
         ["--colonna", "1"], b"", 2, too_long(1)),
    ]
    for name, data, options, wanted, status, errors in rows:
        done = subprocess.run(register + options, input=data, capture_output=True)
        out_ok = wanted is None or done.stdout == wanted
        if wanted is None:  # the long record computed or refused in its place
            out_ok = done.stdout.count(b"\n") == data.count(b"\n")
        results.check("register: " + name, out_ok and done.returncode == status and done.stderr == errors,
                      "status %d, %r, %r" % (done.returncode, done.stdout[-80:], done.stderr[-200:]))
    inch_out = subprocess.run(register + named, input=inch, capture_output=True).stdout
    results.check("register: an inch mark, as Python's csv reads it", independently_read(inch, inch_out, 1))

    # Random registers of stray and proper quotes, read here by Python's
    # csv: every record as it reads it, with its figures.
    rng = random.Random(17)
    pieces = ["a", "b", " ", "24\"", "\"", "x\"y"]
    agree = True
    for attempt in range(300):
        lines = ["descrizione;importo;nota"]
        for _ in range(rng.randrange(1, 12)):
            fields = []
            for _ in range(3):
                kind = rng.random()
                if kind < 0.3:
                    text = "".join(rng.choice(pieces + [";", "\n", "\"\""]) for _ in range(rng.randrange(4)))
                    fields.append("\"" + text.replace("\"\"", "\"").replace("\"", "\"\"") + "\"")
                else:
                    fields.append("".join(rng.choice(pieces) for _ in range(rng.randrange(4))).lstrip("\""))
            if rng.random() < 0.7:
                fields[1] = rng.choice(["122,00", "-5", "10", "1,5x", "\"244,00\"", "0"])
            lines.append(";".join(fields))
        data = ("\n".join(lines) + "\n").encode()
        done = subprocess.run(register + named, input=data, capture_output=True)
        if not independently_read(data, done.stdout, 1):
            agree = False
            results.check("register: random quotes as Python's csv reads them", False, repr(data))
            break
    results.check("register: 300 random registers of stray quotes as Python's csv reads them", agree)

def blocked_output_checks(results):
    """An exit signal while the output takes nothing (a reader of a FIFO
    that does not read): the list and the register end within a second,
    by the signal, and the FIFO holds only whole rows."""
    data = b"".join(b"%d,%02d\n" % (i * 7919 % 100000, i % 100) for i in range(1, 200001))
    folder = tempfile.mkdtemp()
    fifo = os.path.join(folder, "out")
    os.mkfifo(fifo)
    modes = (("list", []), ("register", ["--colonna", "1"]))
    for (mode, options), sig in zip(modes * 2, (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGTERM)):
        full = run("--totale", "-", "--euro", "--aliquota", "22", *options, data=data).stdout
        reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        writer = os.open(fifo, os.O_WRONLY)
        status, took = signalled_while_writing([PROGRAM, "--totale", "-", "--euro", "--aliquota", "22"] + options,
                                               data, sig, stdout=writer, stderr=subprocess.DEVNULL)
        out = b""
        while True:
            try:
                chunk = os.read(reader, 65536)
            except BlockingIOError:
                break
            if not chunk:
                break
            out += chunk
        os.close(reader)
        results.check("%s, output blocked, %s: ends within a second, by the signal" % (mode, sig.name),
                      status == -sig and took < 1.0, "%s after %.2f s" % (status, took))
        results.check("%s, output blocked, %s: only whole rows" % (mode, sig.name),
                      out != b"" and full.startswith(out) and out.endswith(b"\n"), repr(out[-40:]))
    os.unlink(fifo)
    os.rmdir(folder)

def settings_checks(results):
    """Settings files of every kind: only a regular file is read, nothing
    waits on a FIFO, and help and version work whatever the file holds."""
    home = tempfile.mkdtemp()
    folder = os.path.join(home, ".config", "velmorantis")
    os.makedirs(folder)
    usual = os.path.join(folder, "velmorantis.conf")
    fifo = os.path.join(home, "fifo.conf")
    os.mkfifo(fifo)
    loop = os.path.join(home, "loop.conf")
    os.symlink(loop, loop)
    bad = os.path.join(home, "bad.conf")
    with open(bad, "w") as f:
        f.write("--bogus\n")
    marked = os.path.join(home, "marked.conf")
    with open(marked, "wb") as f:
        f.write(b"\xef\xbb\xbf--aliquote 22/10/4\n")
    reason = lambda path, why: ("velmorantis: %s: impossibile leggere le impostazioni: %s\n" % (path, why)).encode()
    one = b"Imponibile  E.         100,00\nI.V.A.      E.          22,00\nTotale      E.         122,00\n"
    # name, VELMORANTIS_CONF (None: unset, the usual place is a FIFO), options, status, output, errors
    rows = [
        ("a FIFO", fifo, ["--totale", "122", "--euro"], 2, b"", reason(fifo, "e' una pipe con nome, non un file")),
        ("a FIFO in the usual place", None, ["--totale", "122", "--euro"], 2, b"",
         reason(usual, "e' una pipe con nome, non un file")),
        ("a folder", home, ["--totale", "122", "--euro"], 2, b"", reason(home, "e' una cartella")),
        ("a device", "/dev/zero", ["--totale", "122", "--euro"], 2, b"",
         reason("/dev/zero", "e' un dispositivo, non un file")),
        ("a symbolic link to itself", loop, ["--totale", "122", "--euro"], 2, b"",
         reason(loop, "troppi collegamenti simbolici (forse un ciclo)")),
        ("a byte-order mark before the first line", marked, ["--totale", "122", "--euro"], 0, one,
         ("velmorantis: aliquota 22%% (la prima di --aliquote in %s); un'altra con --aliquota\n" % marked).encode()),
        ("a bad line, --totale", bad, ["--totale", "122"], 2, b"",
         ("velmorantis: %s:1: opzione non valida: '--bogus'\n" % bad).encode()),
    ]
    help_text = run("--help").stdout
    version_text = run("--version").stdout
    for conf in (fifo, None, bad, loop, home):
        rows.append(("--help over %s" % conf, conf, ["--help"], 0, help_text, b""))
        rows.append(("--version over %s" % conf, conf, ["--version"], 0, version_text, b""))
    os.mkfifo(usual)
    for name, conf, options, status, out, errors in rows:
        env = dict(os.environ, HOME=home)
        env.pop("XDG_CONFIG_HOME", None)
        env.pop("VELMORANTIS_CONF", None)
        if conf is not None:
            env["VELMORANTIS_CONF"] = conf
        try:
            done = subprocess.run([PROGRAM] + options, env=env, capture_output=True, stdin=subprocess.DEVNULL,
                                  timeout=5)
        except subprocess.TimeoutExpired:
            results.check("settings: " + name, False, "still running after 5 s")
            continue
        results.check("settings: " + name, done.returncode == status and done.stdout == out
                      and done.stderr == errors, "status %d, %r, %r" % (done.returncode, done.stdout[:80],
                                                                        done.stderr))
    for path in (usual, fifo, loop, bad, marked):
        os.unlink(path)
    os.removedirs(folder)


def cents_text(units):
    return "%s%d,%02d" % ("-" if units < 0 else "", abs(units) // 100, abs(units) % 100)


NATURES = ["N1", "N2", "N2.1", "N2.2", "N3", "N3.1", "N3.2", "N3.3", "N3.4", "N3.5", "N3.6", "N4", "N5", "N6",
           "N6.1", "N6.2", "N6.3", "N6.4", "N6.5", "N6.6", "N6.7", "N6.8", "N6.9", "N7"]


def rate_name(code):
    """A rate code (hundredths; 0 exempt; -1 - i the nature code i) as the summary names it."""
    if code == 0:
        return "esente"
    if code < 0:
        return NATURES[-1 - code]
    return str(code // 100) if code % 100 == 0 else "%d,%02d" % divmod(code, 100)


def code_order(code):
    """Exempt rows, the nature codes in their order, then the rates upwards."""
    return code + 100 if code > 0 else -code


def code_split(total, code):
    return register_split(total, code) if code > 0 else (total, 0)


def key_order(key):
    """Runs of digits as numbers, other bytes by their code; then the bytes."""
    tokens = [(48, int(t)) if t[:1].isdigit() else (t[0], 0) for t in re.findall(rb"\d+|\D", key.encode())]
    return tokens, key.encode()


DATE_SHAPES = ((r"(\d{4})-(\d{1,2})-(\d{1,2})", (1, 2, 3)), (r"(\d{1,2})([/.-])(\d{1,2})\2(\d{4})", (4, 3, 1)))


def period_of(text, kind):
    """The period of a date as the program reads it, or None."""
    date = re.split(r"[ T]", text.strip(), maxsplit=1)[0]
    for shape, (y, m, d) in DATE_SHAPES:
        found = re.fullmatch(shape, date)
        if found:
            year, month, day = int(found.group(y)), int(found.group(m)), int(found.group(d))
            try:
                datetime.date(year, month, day)
            except ValueError:
                return None
            return {"mese": "%04d-%02d" % (year, month), "trimestre": "%04d-T%d" % (year, (month + 2) // 3),
                    "anno": "%04d" % year}[kind]
    return None


def expected_summary(rows, title):
    """The summary by the register's method, computed here: rows are
    (group key or None when the record is refused, rate, total in cents);
    title names the group column (None: not grouped)."""
    groups = {}
    refused = 0
    for key, rate, total in rows:
        if key is None:
            refused += 1
            continue
        taxable, vat = code_split(total, rate)
        sums = groups.setdefault(key, {}).setdefault(rate, [0, 0, 0, 0])
        for i, value in enumerate((1, total, taxable, vat)):
            sums[i] += value
    label = (lambda key: key + ";") if title is not None else (lambda key: "")
    lines = [(title + ";" if title is not None else "") +
             "aliquota;righe;totale;imponibile;iva;imponibile_sul_totale;iva_sul_totale"]

    def block(key, rates):
        all_sums = [0, 0, 0, 0, 0, 0]
        for rate in sorted(rates, key=code_order):
            count, total, taxable, vat = rates[rate]
            split = code_split(total, rate)
            row = [count, total, taxable, vat, split[0], split[1]]
            all_sums = [a + b for a, b in zip(all_sums, row)]
            lines.append(label(key) + ";".join([rate_name(rate), str(count)] + [cents_text(x) for x in row[1:]]))
        lines.append(label(key) + ";".join(["tutte", str(all_sums[0])] + [cents_text(x) for x in all_sums[1:]]))

    if title is None:
        block("", groups.get("", {}))
    else:
        over_all = {}
        for key in sorted(groups, key=key_order):
            block(key, groups[key])
            for rate, sums in groups[key].items():
                into = over_all.setdefault(rate, [0, 0, 0, 0])
                for i in range(4):
                    into[i] += sums[i]
        block("tutti", over_all)
    lines.append(label("tutti") + "scartate;%d;;;;;" % refused)
    lines.append(label("tutti") + "metodo;registro")
    return "\n".join(lines) + "\n"


RATES = dict({"22": 2200, "10": 1000, "4": 400, "esente": 0, "0": 0},
             **{code.lower(): -1 - i for i, code in enumerate(NATURES)})


def register_rows(records, grouping):
    """(key, rate, cents) of records (date, invoice, amount, rate) as the
    program takes them under a grouping ("" plain, a period kind, or
    "fattura"), the key None for a refused record."""
    rows = []
    for date, invoice, amount, rate in records:
        good = re.fullmatch(r"-?\d+,\d\d", amount) and rate.lower() in RATES
        key = "" if grouping == "" else invoice if grouping == "fattura" else period_of(date, grouping)
        total = int(amount.replace(",", "")) if good else 0
        rows.append((key if good else None, RATES.get(rate.lower()), total))
    return rows


GROUPINGS = (("", [], None), ("mese", ["--per", "mese", "--colonna-data", "data"], "periodo"),
             ("trimestre", ["--per", "trimestre", "--colonna-data", "data"], "periodo"),
             ("anno", ["--per", "anno", "--colonna-data", "data"], "periodo"),
             ("fattura", ["--raggruppa", "fattura"], "fattura"))


def grouping_checks(results):
    summary = [PROGRAM, "--totale", "-", "--colonna", "importo", "--colonna-aliquota", "aliquota", "--euro",
               "--metodo", "registro", "--riepilogo"]
    # Three months over two quarters: rates, exempt rows, credit notes and
    # bad dates, in no order.
    records = [("2026-05-02", "9", "122,00", "22"), ("03/05/2026", "10", "15,00", "22"),
               ("2026-06-30 23:59:59", "10", "-12,20", "22"), ("30.06.2026", "A-2", "2,50", "esente"),
               ("01-07-2026", "9", "110,00", "10"), ("2026-07-31T08:00:00+02:00", "10", "18,00", "4"),
               ("2026-06-31", "9", "5,00", "22"), ("", "11", "7,00", "22"), ("ieri", "9", "1,00", "10"),
               ("2026-05-20", "11", "abc", "22"), ("2026-05-21", "A-10", "3,33", "0"),
               ("2026-07-01", "A-2", "-0,99", "10"), ("2026-06-15", "9", "1.234,56", "cento"),
               ("2026-05-09", "A-2", "40,00", "N2.2"), ("2026-06-01", "10", "-5,00", "n4"),
               ("2026-07-10", "11", "1000000000,00", "N6.3"), ("2026-07-11", "11", "0,00", "22"),
               ("2026-06-11", "9", "1,00", "N3.7")]
    data = "data;fattura;descrizione;importo;aliquota\n" + "".join(
        '%s;%s;"riga\ndi %s";%s;%s\n' % (d, f, f, a, r) for d, f, a, r in records)
    for name, options, title in GROUPINGS:
        done = subprocess.run(summary + options, input=data.encode(), capture_output=True)
        wanted = expected_summary(register_rows(records, name), title)
        results.check("summary %s: sums and splits as computed here" % (name or "plain"),
                      done.stdout.decode() == wanted and done.returncode == 1,
                      "%r != %r (%s)" % (done.stdout.decode(), wanted, done.stderr.decode()))
    bad_dates = subprocess.run(summary + GROUPINGS[1][1], input=data.encode(), capture_output=True)
    errors = bad_dates.stderr.decode().splitlines()
    results.check("summary by month: bad dates reported by their line", len(errors) == 6
                  and 'riga 14: data non valida "2026-06-31": giugno 2026 ha 30 giorni' in errors
                  and "riga 16: data non valida \"\": si scrive AAAA-MM-GG, GG/MM/AAAA, GG-MM-AAAA o GG.MM.AAAA, "
                  "con l'ora dopo uno spazio o una T" in errors, repr(errors))

    # A random register cut at random record boundaries: the parts'
    # summaries merged in any order are the whole's, byte for byte.
    rng = random.Random(17)
    lines = []
    for i in range(100000):
        day = datetime.date(2025, 11, 1) + datetime.timedelta(days=rng.randrange(430))
        date = rng.choice(("%04d-%02d-%02d" % (day.year, day.month, day.day),
                           "%02d/%02d/%04d %02d:%02d" % (day.day, day.month, day.year, i % 24, i % 60),
                           "%d.%d.%04d" % (day.day, day.month, day.year)))
        if rng.random() < 0.005:
            date = "2026-02-30"
        amount = "%d,%02d" % (rng.randrange(-2000, 2000000), rng.randrange(100))
        if rng.random() < 0.005:
            amount = "x"
        text = rng.choice(("semplice", '"con; separatore"', '"a capo\nqui"'))
        lines.append("%s;F%d;%s;%s;%s\n" % (date, rng.randrange(400), text, amount,
                                           rng.choice(("22", "10", "4", "esente", "N2.2", "N6.3"))))
    header = "data;fattura;descrizione;importo;aliquota\n"
    whole_data = (header + "".join(lines)).encode()
    folder = tempfile.mkdtemp(prefix="velmorantis-e2e-")
    path = lambda name: os.path.join(folder, name)
    # The register and its parts in files; the cuts of each number of parts
    # serve every method and grouping.
    with open(path("whole"), "wb") as f:
        f.write(whole_data)
    parts_of = {}
    for parts in (2, 3, 8):
        cuts = sorted([0, len(lines)] + rng.sample(range(1, len(lines)), parts - 1))
        parts_of[parts] = ["cut%d.%d" % (parts, p) for p in range(parts)]
        for p, name in enumerate(parts_of[parts]):
            with open(path(name), "wb") as f:
                f.write((header + "".join(lines[cuts[p]:cuts[p + 1]])).encode())

    def summarised(command, names):
        """Each file summarised by its own process, all at once."""
        running = []
        for name in names:
            with open(path(name), "rb") as data, open(path(name + ".sum"), "wb") as out:
                running.append(subprocess.Popen(command, stdin=data, stdout=out, stderr=subprocess.DEVNULL))
        for process in running:
            process.wait()

    same = True
    for method in ("modulo", "registro"):
        for name, options, _ in GROUPINGS:
            command = summary[:-3] + ["--metodo", method, "--riepilogo"] + options
            summarised(command, ["whole"] + [n for parts in (2, 3, 8) for n in parts_of[parts]])
            whole = open(path("whole.sum"), "rb").read()
            for parts in (2, 3, 8):
                names = [path(n + ".sum") for n in parts_of[parts]]
                rng.shuffle(names)
                # Some named, the rest one after the other on standard input.
                named, piped = names[:parts // 2], names[parts // 2:]
                stdin = b"".join(open(n, "rb").read() for n in piped)
                merged = subprocess.run(command + ["--unisci"] + named + ["-"], input=stdin, capture_output=True)
                if merged.stdout != whole or merged.returncode != 1 or merged.stderr != b"":
                    same = False
                    results.check("merge: %s %s in %d parts" % (method, name or "plain", parts), False,
                                  repr(merged.stderr[:300]))
    results.check("merge: 100000 records cut into 2, 3 and 8 parts, both methods, each grouping", same)

    # More summaries than a process may hold files open, on standard input
    # and named: 300 summaries under a limit of 32 are 300 times the
    # register, in a merge of more runs than are merged at once.
    command = summary + ["--raggruppa", "fattura"]
    one = subprocess.run(command, input=data.encode(), capture_output=True).stdout
    with open(path("one.sum"), "wb") as f:
        f.write(one)
    body = data[data.index("\n") + 1:]
    many = subprocess.run(command, input=(data + body * 299).encode(), capture_output=True).stdout
    limited = lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (32, 32))
    merged = subprocess.run(command + ["--unisci"] + [path("one.sum")] * 150 + ["-"], input=one * 150,
                            capture_output=True, preexec_fn=limited)
    results.check("merge: 300 summaries with 32 files open at most", merged.stdout == many
                  and merged.returncode == 1 and merged.stderr.count(b"\n") == 149, repr(merged.stderr[-300:]))

    # Without room for its temporary files a merge says why, and writes nothing.
    no_room = subprocess.run(command + ["--unisci", path("one.sum")], capture_output=True,
                             env=dict(os.environ, TMPDIR=path("nessuna-cartella")))
    results.check("merge: no folder for the temporary files, status 2", no_room.returncode == 2
                  and no_room.stdout == b"" and no_room.stderr == "velmorantis: un file temporaneo per l'unione: "
                  "non esiste\n".encode(), repr(no_room.stderr))

    # A stream that never ends and is no summary is refused at its first
    # line, not read to an end that never comes.
    endless = subprocess.run(["bash", "-c", "yes | %s --unisci -" % " ".join(command)], capture_output=True,
                             timeout=30)
    results.check("merge: an endless stream that is no summary, refused at once", endless.returncode == 2
                  and endless.stderr.startswith(b"velmorantis: standard input: riga 1: l'intestazione \"y\""),
                  repr(endless.stderr[:200]))

    # Summaries are checked side by side, yet what is said is what reading
    # them one after another says: the first refused in their order, and
    # no note on a file named twice after it.
    with open(path("late.sum"), "wb") as f:
        f.write(one.replace(b"tutti;metodo;registro", b"tutti;metodo;modulo"))
    with open(path("early.sum"), "wb") as f:
        f.write(b"fattura;x\n" + one)
    order = subprocess.run(command + ["--unisci", path("one.sum"), path("late.sum"), path("early.sum"),
                                      path("early.sum")], capture_output=True)
    results.check("merge: the first summary refused in the files' order is said", order.returncode == 2
                  and order.stdout == b"" and order.stderr.decode() == "velmorantis: %s: riga %d: un riepilogo "
                  "scritto col metodo modulo, non registro\n" % (path("late.sum"), one.count(b"\n")),
                  repr(order.stderr))

    # Another method or grouping is refused with its line, nothing written.
    with open(os.path.join(folder, "registro"), "wb") as f:
        f.write(subprocess.run(summary + GROUPINGS[1][1], input=data.encode(), capture_output=True).stdout)
    other = subprocess.run(summary[:-3] + ["--metodo", "modulo", "--riepilogo", "--per", "mese", "--unisci",
                                           os.path.join(folder, "registro")], capture_output=True)
    results.check("merge: a summary of the other method refused, status 2", other.returncode == 2
                  and other.stdout == b"" and other.stderr.decode() == "velmorantis: %s: riga 24: un riepilogo "
                  "scritto col metodo registro, non modulo\n" % os.path.join(folder, "registro"), repr(other.stderr))
    # A summary's groups out of their order (the last month first) are
    # refused at the first group out of place, as a merge reads them.
    rows = open(os.path.join(folder, "registro"), "rb").read().decode().splitlines(True)
    groups = [r for r in rows[1:] if not r.startswith("tutti;")]
    months = sorted({r.split(";")[0] for r in groups})
    last = [r for r in groups if r.startswith(months[-1] + ";")]
    with open(os.path.join(folder, "disordine"), "w") as f:
        f.write("".join([rows[0]] + last + [r for r in rows[1:] if r not in last]))
    disorder = subprocess.run(summary + ["--per", "mese", "--unisci", os.path.join(folder, "disordine")],
                              capture_output=True)
    results.check("merge: groups out of order refused at their line, status 2", disorder.returncode == 2
                  and disorder.stdout == b"" and disorder.stderr.decode() == "velmorantis: %s: riga %d: il gruppo "
                  "\"%s\" viene dopo \"%s\": righe fuori ordine\n" % (os.path.join(folder, "disordine"),
                                                                     len(last) + 2, months[0], months[-1]),
                  repr(disorder.stderr))
    quarter = subprocess.run(summary + ["--per", "trimestre", "--unisci", "-"],
                             input=open(os.path.join(folder, "registro"), "rb").read(), capture_output=True)
    results.check("merge: a summary by month is no summary by quarter", quarter.returncode == 2
                  and quarter.stderr.decode() == "velmorantis: standard input: riga 2: \"2026-05\" non e' un "
                  "periodo di questo riepilogo\n", repr(quarter.stderr))

    # A comma-separated register's summary, read with the point as the
    # register wrote it, with no more than its separator given.
    comma = ("data,importo,aliquota\n2026-10-03,122.00,22\n2026-11-04,12.500,22\n"
             "2026-12-05,100.00,N4\n").encode()
    comma_summary = subprocess.run([PROGRAM, "--euro", "--totale", "-", "--colonna", "importo", "--colonna-aliquota",
                                    "aliquota", "--separatore", ",", "--intestazione", "--riepilogo"],
                                   input=comma, capture_output=True).stdout
    comma_merge = subprocess.run([PROGRAM, "--euro", "--separatore", ",", "--unisci", "-"], input=comma_summary,
                                 capture_output=True)
    results.check("merge: a comma-separated summary in the point's convention, by default",
                  comma_merge.returncode == 0 and comma_merge.stdout == comma_summary
                  and b"122.00" not in comma_summary and b"134.50" in comma_summary,
                  repr((comma_summary, comma_merge.stderr)))

    # GNU parallel over every core: records end with CR LF, line ends in
    # quoted fields are LF alone, so --recend cuts only between records.
    if shutil.which("parallel") is None:
        print("skip GNU parallel not installed (Debian package parallel)")
    else:
        crlf = os.path.join(folder, "crlf.csv")
        with open(crlf, "wb") as f:
            f.write((header + "".join(lines)).replace("\n", "\r\n").replace('a capo\r\nqui', 'a capo\nqui').encode())
        command = summary + GROUPINGS[1][1]
        whole = subprocess.run(command, stdin=open(crlf, "rb"), capture_output=True).stdout
        split = subprocess.run("parallel --pipe --header : --recend '\\r\\n' --block 300k -j %d %s | %s --unisci -" % (
            os.cpu_count(), " ".join(command), " ".join(command)), shell=True, stdin=open(crlf, "rb"),
            capture_output=True)
        results.check("GNU parallel over %d cores: the whole's summary" % os.cpu_count(),
                      split.stdout == whole and split.returncode == 1 and b"--unisci" not in split.stderr,
                      repr(split.stderr[-300:]))
    shutil.rmtree(folder, ignore_errors=True)


def merge_checks(results):
    """Merges that cannot lie: counts and sums at their limits, rows whose
    figures contradict each other, readers that stop at an overlong line,
    and the slips of a command line."""
    folder = tempfile.mkdtemp(prefix="velmorantis-merge-")
    path = lambda name: os.path.join(folder, name)
    header = b"aliquota;righe;totale;imponibile;iva;imponibile_sul_totale;iva_sul_totale\n"
    end = b"scartate;0;;;;;\nmetodo;modulo\n"
    good = header + b"22;1;122,00;100,00;22,00;100,00;22,00\ntutte;1;122,00;100,00;22,00;100,00;22,00\n" + end
    most = (header + b"22;999999999999999999;122,00;100,00;22,00;100,00;22,00\n"
            b"tutte;999999999999999999;122,00;100,00;22,00;100,00;22,00\n"
            b"scartate;999999999999999999;;;;;\nmetodo;modulo\n")
    # The largest amount twice and its credit note: whole, and cut after
    # the first record and after the second.
    register = [PROGRAM, "--totale", "-", "--colonna", "1", "--aliquota", "22", "--euro", "--riepilogo"]
    records = [b"999999999999,99\n", b"999999999999,99\n", b"-999999999999,99\n"]
    for cut in (1, 2):
        for part, lines in enumerate((records[:cut], records[cut:])):
            with open(path("cut%d.%d" % (cut, part)), "wb") as f:
                f.write(subprocess.run(register, input=b"".join(lines), capture_output=True).stdout)
    largest = (header + b"22;3;999999999999,99;819672131147,53;180327868852,46;819672131147,53;180327868852,46\n"
               b"tutte;3;999999999999,99;819672131147,53;180327868852,46;819672131147,53;180327868852,46\n" + end)
    with open(path("good"), "wb") as f:
        f.write(good)
    os.mkdir(path("folder"))
    with open(path("zeros"), "wb") as f:
        f.truncate(300 << 20)  # 300 MB of NUL bytes, sparse
    customers = b"cliente;importo\ntutti;122,00\nScartate;12,20\nmetodo;1,22\n'x;2,44\nRossi;1,00\n"
    grouped = ["--aliquota", "22", "--euro", "--raggruppa", "cliente"]
    by_customer = (b"cliente;aliquota;righe;totale;imponibile;iva;imponibile_sul_totale;iva_sul_totale\n"
                   b"''x;22;1;2,44;2,00;0,44;2,00;0,44\n''x;tutte;1;2,44;2,00;0,44;2,00;0,44\n"
                   b"Rossi;22;1;1,00;0,82;0,18;0,82;0,18\nRossi;tutte;1;1,00;0,82;0,18;0,82;0,18\n"
                   b"'Scartate;22;1;12,20;10,00;2,20;10,00;2,20\n'Scartate;tutte;1;12,20;10,00;2,20;10,00;2,20\n"
                   b"'metodo;22;1;1,22;1,00;0,22;1,00;0,22\n'metodo;tutte;1;1,22;1,00;0,22;1,00;0,22\n"
                   b"'tutti;22;1;122,00;100,00;22,00;100,00;22,00\n'tutti;tutte;1;122,00;100,00;22,00;100,00;22,00\n"
                   b"tutti;22;5;138,86;113,82;25,04;113,82;25,04\ntutti;tutte;5;138,86;113,82;25,04;113,82;25,04\n"
                   b"tutti;scartate;0;;;;;\ntutti;metodo;modulo\n")
    damaged = lambda old, new: good.replace(old, new, 1)
    stdin_line = lambda line, why: ("velmorantis: standard input: riga %d: %s\n" % (line, why)).encode()
    # name, arguments, standard input, output, status, standard error
    rows = [
        ("ten summaries of the most records: no count wraps", ["--unisci", "-"], most * 10,
         header + b"22;;;;;;\ntutte;;;;;;\nscartate;;;;;;\nmetodo;modulo\n", 1,
         b"velmorantis: riepilogo: il numero delle righe al 22% supera il limite\n"
         b"velmorantis: riepilogo: il numero di tutte le righe supera il limite\n"
         b"velmorantis: riepilogo: il numero delle scartate supera il limite\n"),
        ("a cent more on a row's and tutte's taxable amount", ["--unisci", "-"],
         good.replace(b";122,00;100,00;", b";122,00;100,01;"), b"", 2,
         stdin_line(2, "il totale non e' la somma di imponibile e I.V.A.")),
        ("an exempt row with VAT", ["--unisci", "-"],
         header + b"esente;1;1,00;0,50;0,50;1,00;0,00\ntutte;1;1,00;0,50;0,50;1,00;0,00\n" + end, b"", 2,
         stdin_line(2, "un'aliquota esente ha I.V.A.")),
        ("a row of 0 records with 122,00", ["--unisci", "-"],
         damaged(b"22;1;", b"22;0;").replace(b"tutte;1;", b"tutte;0;"), b"", 2,
         stdin_line(2, "una riga di 0 record ha importi diversi da zero")),
        ("the largest amount twice and its credit note, whole", register[1:], b"".join(records), largest, 0, b""),
        ("the same cut after the first record, merged", ["--unisci", path("cut1.0"), path("cut1.1")], b"",
         largest, 0, b""),
        ("the same cut after the second record, merged", ["--unisci", path("cut2.0"), path("cut2.1")], b"",
         largest, 0, b""),
        ("--unisci /dev/zero ends at once", ["--unisci", "/dev/zero"], b"", b"", 2,
         b"velmorantis: /dev/zero: riga 1: record troppo lungo\n"),
        ("300 MB of NUL bytes refused at once", ["--unisci", path("zeros")], b"", b"", 2,
         ("velmorantis: %s: riga 1: record troppo lungo\n" % path("zeros")).encode()),
        ("--unisci --euro: an option, not a file", ["--unisci", "--euro"], b"", b"", 2,
         b"velmorantis: --unisci: manca il file di un riepilogo (- per lo standard input) "
         b"(vedere velmorantis --help)\n"),
        ("a file twice: added twice, with a note", ["--unisci", path("good"), path("good")], b"",
         header + b"22;2;244,00;200,00;44,00;200,00;44,00\ntutte;2;244,00;200,00;44,00;200,00;44,00\n" + end, 0,
         ("velmorantis: %s: dato piu' di una volta: le sue somme si contano ogni volta\n" % path("good")).encode()),
        ("a folder, by its name", ["--unisci", path("folder")], b"", b"", 2,
         ("velmorantis: %s: e' una cartella, non un riepilogo\n" % path("folder")).encode()),
        ("customers named as the summary's rows, marked", grouped + ["--totale", "-", "--colonna", "importo",
                                                                     "--riepilogo"], customers, by_customer, 0, b""),
        ("customers named as the summary's rows, merged back", grouped + ["--unisci", "-"], by_customer,
         by_customer, 0, b""),
    ]
    for name, arguments, data, wanted, status, errors in rows:
        try:
            done = subprocess.run([PROGRAM] + arguments, input=data, capture_output=True, timeout=5)
        except subprocess.TimeoutExpired:
            results.check("merge: " + name, False, "still running after 5 s")
            continue
        results.check("merge: " + name, done.stdout == wanted and done.returncode == status
                      and done.stderr == errors, "status %d, %r, %r" % (done.returncode, done.stdout[-200:],
                                                                        done.stderr[-300:]))
    shutil.rmtree(folder, ignore_errors=True)


# A shop's order export: comma-separated, point decimals, a "totale" and
# an "IVA" column of its own, signs as banks write them, nature codes.
SHOP = ("ordine,cliente,totale,IVA,aliquota\n"
        "1,\"Rossi, Mario\",122.00,22.00,22\n"
        "2,Bianchi,12.500,2.25,22\n"
        "3,Verdi,\"1,220.00\",220.00,22\n"
        "4,Neri,0.00,0,22\n"
        "5,Gialli,+10.00,,N4\n"
        "6,Blu,(24.40),,22\n"
        "7,Rosa,24.40-,,n2.2\n"
        "8,Viola,abc,,22\n"
        "9,Oro,5.00,,N9\n").encode()
# The good records as this test reads them: order, total in cents, rate
# in hundredths (a nature code as itself).
SHOP_GOOD = [("1", 12200, 2200), ("2", 1250, 2200), ("3", 122000, 2200), ("4", 0, 2200),
             ("5", 1000, "N4"), ("6", -2440, 2200), ("7", -2440, "N2.2")]


def point_figure(units):
    sign = "-" if units < 0 else ""
    return "%s%d.%02d" % (sign, abs(units) // 100, abs(units) % 100)


def split_any(total, rate):
    return (total, 0) if isinstance(rate, str) else register_split(total, rate)


def export_checks(results):
    shop = [PROGRAM, "--totale", "-", "--colonna", "totale", "--colonna-aliquota", "aliquota", "--separatore", ",",
            "--euro", "--metodo", "registro"]
    wanted = ["ordine,cliente,totale,IVA,aliquota,imponibile,iva_calcolata,totale_calcolato"]
    lines = SHOP.decode().splitlines()
    good = {order: (total, rate) for order, total, rate in SHOP_GOOD}
    for line in lines[1:]:
        order = line.split(",")[0]
        if order in good:
            total, rate = good[order]
            taxable, vat = split_any(total, rate)
            wanted.append("%s,%s,%s,%s" % (line, point_figure(taxable), point_figure(vat), point_figure(total)))
        else:
            wanted.append(line + ",,,")
    for name, extra in (("by default", []), ("--decimale punto", ["--decimale", "punto"])):
        got = subprocess.run(shop + extra, input=SHOP, capture_output=True)
        errors = got.stderr.decode().splitlines()
        results.check("export: comma-separated with point decimals, %s: point figures unquoted, clashing "
                      "names renamed" % name, got.returncode == 1 and got.stdout.decode().splitlines() == wanted
                      and len(errors) == 2 and errors[0].startswith("riga 9: importo non valido \"abc\"")
                      and errors[1].startswith("riga 10: aliquota non valida \"N9\""),
                      repr(got.stdout) + repr(got.stderr))
    comma = subprocess.run(shop + ["--decimale", "virgola"], input=SHOP, capture_output=True)
    out = comma.stdout.decode().splitlines()
    results.check("export: read with --decimale virgola, 12.500 is twelve thousand and 1,220.00 is refused",
                  out[2] == "2,Bianchi,12.500,2.25,22,\"10245,90\",\"2254,10\",\"12500,00\""
                  and out[3] == "3,Verdi,\"1,220.00\",220.00,22,,," and out[1].endswith(",\"100,00\",\"22,00\",\"122,00\"")
                  and "riga 4: importo non valido \"1,220.00\": un punto dopo la virgola" in comma.stderr.decode(),
                  repr(out[1:4]) + repr(comma.stderr))

    # A semicolon file whose column reads the point both ways.
    mixed = "n;importo\n1;12.500\n2;7,00\n3;122.00\n4;1.000\n".encode()
    got = subprocess.run([PROGRAM, "--totale", "-", "--colonna", "importo", "--aliquota", "22", "--euro"], input=mixed,
                         capture_output=True)
    results.check("export: a point read the other way is a bad record, both lines named, status 1",
                  got.returncode == 1 and got.stderr.decode() ==
                  "riga 4: \"122.00\" ha il punto decimale, \"12.500\" alla riga 2 quello delle migliaia: la colonna "
                  "usa il punto nei due modi; dire quale con --decimale punto o --decimale virgola\n"
                  and got.stdout.decode().splitlines()[3] == "3;122.00;;;"
                  and got.stdout.decode().splitlines()[4] == "4;1.000;819,67;180,33;1000,00", repr(got))
    told = subprocess.run([PROGRAM, "--totale", "-", "--colonna", "importo", "--aliquota", "22", "--euro",
                           "--decimale", "virgola"], input=mixed, capture_output=True)
    results.check("export: the same column with --decimale said, status 0", told.returncode == 0 and told.stderr == b"",
                  repr(told.stderr))

    # The summary: each nature code its own row, then the rates, tutte and
    # scartate, against sums computed here.
    summary = subprocess.run(shop + ["--riepilogo"], input=SHOP, capture_output=True)
    rows = [line.split(",") for line in summary.stdout.decode().splitlines()]
    point = lambda t: int(t.replace(".", "")) if t else None
    parsed = [rows[0]] + [[r[0], int(r[1])] + [point(x) for x in r[2:]] for r in rows[1:-1]]
    expected = [["aliquota", "righe", "totale", "imponibile", "iva", "imponibile_sul_totale", "iva_sul_totale"]]
    all_sums = [0, 0, 0, 0, 0, 0]
    for rate, label in (("N2.2", "N2.2"), ("N4", "N4"), (2200, "22")):
        members = [t for _, t, r in SHOP_GOOD if r == rate]
        splits = [split_any(t, rate) for t in members]
        whole = split_any(sum(members), rate)
        row = [label, len(members), sum(members), sum(x[0] for x in splits), sum(x[1] for x in splits),
               whole[0], whole[1]]
        expected.append(row)
        all_sums = [a + b for a, b in zip(all_sums, row[1:])]
    expected.append(["tutte"] + all_sums)
    expected.append(["scartate", 2, None, None, None, None, None])
    results.check("export: --riepilogo with nature codes, tutte and scartate, as computed here",
                  summary.returncode == 1 and parsed == expected and rows[-1] == ["metodo", "registro"],
                  repr(parsed) + " != " + repr(expected))

    # Every nature code in any case, and one that is none.
    codes = ["N1", "N2", "N2.1", "N2.2", "N3", "N3.1", "N3.2", "N3.3", "N3.4", "N3.5", "N3.6", "N4", "N5", "N6",
             "N6.1", "N6.2", "N6.3", "N6.4", "N6.5", "N6.6", "N6.7", "N6.8", "N6.9", "N7"]
    data = "".join("%d;%s;100,00\n" % (i, c if i % 2 else c.lower()) for i, c in enumerate(codes)) + "x;N3.7;1,00\n"
    got = subprocess.run([PROGRAM, "--totale", "-", "--colonna", "3", "--colonna-aliquota", "2", "--euro"],
                         input=data.encode(), capture_output=True)
    out = got.stdout.decode().splitlines()
    results.check("export: every nature code exempt, in any case; N3.7 refused", got.returncode == 1
                  and all(line.endswith(";100,00;0,00;100,00") for line in out[:-1]) and out[-1] == "x;N3.7;1,00;;;"
                  and got.stderr.decode().startswith("riga 25: aliquota non valida \"N3.7\""), repr(got.stderr))
    summary = subprocess.run([PROGRAM, "--totale", "-", "--colonna", "3", "--colonna-aliquota", "2", "--euro",
                              "--riepilogo"], input=data.encode(), capture_output=True)
    names = [line.split(";")[0] for line in summary.stdout.decode().splitlines()]
    results.check("export: --riepilogo lists the codes in their order", names == ["aliquota"] + codes
                  + ["tutte", "scartate", "metodo"], repr(names))

    # Beyond the form's range: the register's way against integers here.
    rng = random.Random(5)
    records = []
    for i in range(20000):
        total = rng.randrange(1, 99999999999999 + 1) if i % 2 else rng.randrange(2 ** 31, 2 ** 40)
        rate = rng.choice([400, 500, 1000, 2200, rng.randrange(1, 10000)])
        records.append((total, rate))
    data = "".join("%d;%s;%d,%02d\n" % (i, "%d,%02d" % (r // 100, r % 100), t // 100, t % 100)
                   for i, (t, r) in enumerate(records))
    got = subprocess.run([PROGRAM, "--totale", "-", "--colonna", "3", "--colonna-aliquota", "2", "--euro",
                          "--metodo", "registro"], input=data.encode(), capture_output=True)
    out = got.stdout.decode().splitlines()
    wrong = 0
    for (total, rate), line in zip(records, out):
        fields = line.split(";")
        taxable, vat = register_split(total, rate)
        if [cents(x) for x in fields[3:]] != [taxable, vat, total]:
            wrong += 1
    results.check("export: 20000 totals up to 999.999.999.999,99 Euro, registro exact", got.returncode == 0
                  and len(out) == len(records) and wrong == 0, "%d wrong; %r" % (wrong, got.stderr[:200]))


def main():
    results = Results()

    # A list through a real pipe: a byte-order mark, CRLF, blank lines and
    # bad lines in the middle; every good line still written, in order.
    producer = subprocess.Popen(["printf", r"\357\273\2771.220,00\r\n\r\n  244 \n-5\nx5\n1.2345\n12,2\n"],
                                stdout=subprocess.PIPE)
    consumer = subprocess.run([PROGRAM, "--totale", "-", "--aliquota", "22", "--euro"], stdin=producer.stdout,
                              capture_output=True)
    producer.wait()
    results.check("list: rows", consumer.stdout.decode() ==
                  "importo;imponibile;iva;totale\n"
                  "1.220,00;1000,00;220,00;1220,00\n"
                  "244;200,00;44,00;244,00\n"
                  "-5;-4,10;-0,90;-5,00\n"
                  "12,2;10,00;2,20;12,20\n", repr(consumer.stdout))
    errors = consumer.stderr.decode().splitlines()
    results.check("list: one line for each bad line, by number",
                  len(errors) == 2 and errors[0].startswith("riga 5: importo non valido \"x5\"")
                  and errors[1].startswith("riga 6: importo non valido \"1.2345\""), repr(errors))
    results.check("list: status 1 with a bad line", consumer.returncode == 1, str(consumer.returncode))
    clean = run("--imponibile", "-", "--lire", data=b"1000\n200\n")
    results.check("list: status 0 when all lines are good", clean.returncode == 0 and clean.stdout ==
                  b"importo;imponibile;iva;totale\n1000;1000;200;1200\n200;200;40;240\n", repr(clean.stdout))

    # Many lines stream through: what comes out matches line for line.
    many = run("--totale", "-", "--euro", data=b"120\n" * 200000)
    results.check("list: 200000 lines", many.returncode == 0 and many.stdout.count(b"\n") == 200001
                  and many.stdout.endswith(b"120;100,00;20,00;120,00\n"))

    # A reader that goes away: with SIGPIPE ignored the list stops at the
    # first failed write, at once, with its message and status 1.
    start = time.time()
    gone = subprocess.run(["bash", "-c", "trap '' PIPE; yes 1 | %s --totale - --euro | head -1" % PROGRAM],
                          capture_output=True, timeout=20)
    results.check("list: a closed pipe stops it at once", time.time() - start < 5
                  and gone.stdout == b"importo;imponibile;iva;totale\n"
                  and b"chi leggeva ha chiuso" in gone.stderr, repr(gone.stderr[-200:]))

    # A live pipe gets each row back before its next line is sent.
    live = subprocess.Popen([PROGRAM, "--totale", "-", "--euro", "--aliquota", "22"], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    answers = []
    for amount in (b"122", b"x", b"244"):
        live.stdin.write(amount + b"\n")
        live.stdin.flush()
        if amount == b"122":
            live.stdout.readline()  # the header comes with the first answer
        if amount != b"x":
            answers.append(live.stdout.readline())
        else:
            answers.append(live.stderr.readline())
    live.stdin.close()
    live.wait(5)
    results.check("list: a live pipe answers each line at once", answers == [
        b"122;100,00;22,00;122,00\n", b"riga 2: importo non valido \"x\": carattere non ammesso 'x' "
        b"(solo cifre, punti delle migliaia e una virgola)\n", b"244;200,00;44,00;244,00\n"], repr(answers))

    # Killed anywhere in a long list, what came out is a prefix of the whole
    # output that ends with a whole row.
    data = b"".join(b"%d,%02d\n" % (i * 7919 % 100000, i % 100) for i in range(1, 400001))
    full = run("--totale", "-", "--euro", "--aliquota", "22", data=data).stdout
    whole = True
    rng = random.Random(5)
    for attempt in range(20):
        sig = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)[attempt % 3]
        with tempfile.TemporaryFile() as sink:
            killed = subprocess.Popen([PROGRAM, "--totale", "-", "--euro", "--aliquota", "22"],
                                      stdin=subprocess.PIPE, stdout=sink, stderr=subprocess.DEVNULL)
            try:
                killed.stdin.write(data[:rng.randrange(100000, len(data))])
            except BrokenPipeError:
                pass
            time.sleep(rng.random() * 0.05)
            killed.send_signal(sig)
            killed.wait(5)
            sink.seek(0)
            out = sink.read()
        if not (full.startswith(out) and (out == b"" or out.endswith(b"\n")) and killed.returncode == -sig):
            whole = False
            results.check("list: killed by %s, a whole prefix" % sig.name, False,
                          "status %s, ends %r" % (killed.returncode, out[-30:]))
            break
    results.check("list: 20 kills leave only whole rows", whole)

    # Input quoted in a message is shown, never sent to the terminal as it is.
    nasty = run("--totale", "-", "--euro", "--aliquota", "20", data=b"1\x1b]0;owned\x07\n\x1b[2J\n12\x00\n12\xe2\x82\n")
    lines = nasty.stderr.decode("utf-8", "replace").splitlines()
    results.check("list: messages escape control bytes, NUL and broken UTF-8",
                  nasty.returncode == 1 and len(lines) == 4 and all(32 <= ord(c) for line in lines for c in line)
                  and "\\x1b]0;owned\\x07" in lines[0] and "\\x1b[2J" in lines[1] and "12\\x00" in lines[2]
                  and "12\\xe2\\x82" in lines[3], repr(nasty.stderr))

    blocked_output_checks(results)
    settings_checks(results)
    register_checks(results)
    grouping_checks(results)
    merge_checks(results)
    hostile_register_checks(results)
    record_checks(results)
    export_checks(results)

    one = run("--totale", "1.220,00", "--aliquota", "22", "--euro")
    results.check("one amount: the summary lines", one.returncode == 0 and one.stdout.decode() ==
                  "Imponibile  E.       1.000,00\nI.V.A.      E.         220,00\nTotale      E.       1.220,00\n",
                  repr(one.stdout))
    unsaid = run("--totale", "122", "--euro")
    results.check("one amount without a rate: the lines, and which rate on stderr",
                  unsaid.returncode == 0 and unsaid.stdout.decode().startswith("Imponibile  E.         101,67")
                  and unsaid.stderr == b"velmorantis: aliquota 20% (la prima aliquota fissa predefinita); "
                  b"un'altra con --aliquota\n", repr(unsaid.stderr))
    refused = run("--iva", "999.999.999.999,99", "--aliquota", "4", "--euro")
    results.check("one amount: refused out of range", refused.returncode == 1 and refused.stdout == b""
                  and refused.stderr.decode().count("\n") == 1, repr(refused.stderr))

    # Help and version.
    help_run = run("--help")
    results.check("--help", help_run.returncode == 0 and help_run.stdout.startswith(b"Uso: velmorantis"))
    both = run("--help", "--version")
    results.check("--help --version: the first wins", both.returncode == 0 and both.stdout == help_run.stdout
                  and both.stderr == b"")
    version = run("--version", "--help")
    results.check("--version --help: the first wins", version.returncode == 0
                  and version.stdout.startswith(b"velmorantis "))
    bad = run("--bogus", "--help")
    results.check("a wrong option by its own name, status 2, one line", bad.returncode == 2
                  and bad.stderr.decode() == "velmorantis: opzione non valida: '--bogus' (vedere velmorantis --help)\n"
                  and bad.stdout == b"", repr(bad.stderr))
    # /dev/full, whose every write fails with ENOSPC, is Linux's (and a few others').
    if os.path.exists("/dev/full"):
        with open("/dev/full", "wb") as full:
            failed = run("--help", stdout=full)
        results.check("--help > /dev/full: status 1 and an Italian line", failed.returncode == 1 and
                      failed.stderr.decode() == "velmorantis: scrittura dell'uscita non riuscita: spazio esaurito\n",
                      repr(failed.stderr))
        with open("/dev/full", "wb") as full:
            failed = run("--totale", "-", data=b"1\n", stdout=full)
        results.check("list > /dev/full: status 1", failed.returncode == 1 and b"non riuscita" in failed.stderr)
    else:
        print("skip the writes to /dev/full: this system has none")

    # Every option of the help is in the man page, and the other way round.
    with open(MAN_PAGE, encoding="utf-8") as f:
        page = f.read().replace("\\-", "-")
    in_help = set(re.findall(r"--[a-z]+(?:-[a-z]+)*", help_run.stdout.decode()))
    in_page = set(re.findall(r"--[a-z]+(?:-[a-z]+)*", page))
    results.check("man page and --help name the same options", in_help == in_page,
                  "help only: %s; page only: %s" % (sorted(in_help - in_page), sorted(in_page - in_help)))
    return results.finish()


if __name__ == "__main__":
    sys.exit(main())
