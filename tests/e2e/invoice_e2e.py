"""End to end, the invoice check's progress line: on a terminal's standard
error for a call of more than a second, drawn over itself and blanked at
the end; never when standard error is a pipe. And a check whose standard
output is closed."""

import os
import subprocess
import sys
import tempfile
import threading
import time

from tmux_harness import Results

PROGRAM = sys.argv[2]

NAMESPACE = "http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2"
ADDRESS = ("<Sede><Indirizzo>Via Roma</Indirizzo><CAP>00184</CAP><Comune>Roma</Comune>"
           "<Nazione>IT</Nazione></Sede>")
START = ('<?xml version="1.0"?><p:FatturaElettronica versione="FPR12" xmlns:p="%s">'
         "<FatturaElettronicaHeader><DatiTrasmissione><IdTrasmittente><IdPaese>IT</IdPaese>"
         "<IdCodice>12345670017</IdCodice></IdTrasmittente><ProgressivoInvio>1"
         "</ProgressivoInvio><FormatoTrasmissione>FPR12</FormatoTrasmissione>"
         "<CodiceDestinatario>0000000</CodiceDestinatario></DatiTrasmissione>"
         "<CedentePrestatore><DatiAnagrafici><IdFiscaleIVA><IdPaese>IT</IdPaese>"
         "<IdCodice>12345670017</IdCodice></IdFiscaleIVA><Anagrafica><Denominazione>Ditta"
         "</Denominazione></Anagrafica><RegimeFiscale>RF01</RegimeFiscale></DatiAnagrafici>%s"
         "</CedentePrestatore><CessionarioCommittente><DatiAnagrafici><CodiceFiscale>"
         "RSSMRA85T10A562S</CodiceFiscale><Anagrafica><Nome>Mario</Nome><Cognome>Rossi"
         "</Cognome></Anagrafica></DatiAnagrafici>%s</CessionarioCommittente>"
         "</FatturaElettronicaHeader>" % (NAMESPACE, ADDRESS, ADDRESS))
# Numbered from 1.
BODY = ("<FatturaElettronicaBody><DatiGenerali><DatiGeneraliDocumento><TipoDocumento>TD01"
        "</TipoDocumento><Divisa>EUR</Divisa><Data>2024-03-01</Data><Numero>%d</Numero>"
        "</DatiGeneraliDocumento></DatiGenerali><DatiBeniServizi>"
        "<DettaglioLinee><NumeroLinea>1</NumeroLinea><Descrizione>Libro</Descrizione>"
        "<PrezzoUnitario>10.00</PrezzoUnitario>"
        "<PrezzoTotale>10.00</PrezzoTotale><AliquotaIVA>22.00</AliquotaIVA></DettaglioLinee>"
        "<DatiRiepilogo><AliquotaIVA>22.00</AliquotaIVA><ImponibileImporto>10.00"
        "</ImponibileImporto><Imposta>2.20</Imposta></DatiRiepilogo></DatiBeniServizi>"
        "</FatturaElettronicaBody>")
END = "</p:FatturaElettronica>"
NOTE = ("nota: partite IVA e codici fiscali sono controllati nella forma e nel carattere di "
        "controllo; uno che li supera puo' non essere registrato all'anagrafe tributaria\n")
# Bodies fed slowly, so that the call lasts about 1.6 s.
BODIES, PAUSE = 8, 0.2


def slow_feed(pipe):
    pipe.write(START.encode())
    pipe.flush()
    for number in range(1, BODIES + 1):
        # A body is checked when its end arrives: pad past expat's first read.
        pipe.write((BODY % number + " " * 70000).encode())
        pipe.flush()
        time.sleep(PAUSE)
    pipe.write(END.encode())
    pipe.close()


def run(stderr_on_terminal):
    """The output on standard output, what standard error showed, and the status."""
    master, slave = os.openpty()
    read_end, write_end = os.pipe()
    err = slave if stderr_on_terminal else write_end
    process = subprocess.Popen([PROGRAM, "--fattura", "-"], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=err, close_fds=True,
                               env=dict(os.environ, VELMORANTIS_CONF=""))
    os.close(slave)
    os.close(write_end)
    feeder = threading.Thread(target=slow_feed, args=(process.stdin,))
    feeder.start()
    out = process.stdout.read()
    status = process.wait()
    feeder.join()
    shown = b""
    for fd in (master, read_end):
        os.set_blocking(fd, False)
        while True:
            try:
                data = os.read(fd, 65536)
            except OSError:
                break
            if not data:
                break
            shown += data
        os.close(fd)
    return out.decode(), shown.decode(), status


def closed_output():
    """Status and standard error of a check with standard output closed."""
    with tempfile.TemporaryDirectory() as folder:
        name = os.path.join(folder, "f.xml")
        with open(name, "w") as invoice:
            invoice.write(START + BODY + END)
        process = subprocess.run([PROGRAM, "--fattura", name], stdin=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE, preexec_fn=lambda: os.close(1),
                                 env=dict(os.environ, VELMORANTIS_CONF=""))
    return process.returncode, process.stderr.decode()


def main():
    results = Results()
    # No invoice opened may take the closed output's descriptor.
    status, err = closed_output()
    results.check("stdout closed: the output named, status 1",
                  status == 1 and err == "velmorantis: scrittura dell'uscita non riuscita: "
                  "non e' aperto\n", repr((status, err)))
    out, shown, status = run(True)
    results.check("terminal: the findings as without it",
                  out == "(ingresso): 103 controlli, 0 errori, 0 avvisi\n" + NOTE and status == 0,
                  repr((out, status)))
    results.check("terminal: a progress line after a second",
                  "\rvelmorantis: file 0 di 1, " in shown and " fatture controllate" in shown,
                  repr(shown))
    last = shown.rsplit("\r", 2)
    results.check("terminal: blanked at the end",
                  shown.endswith("\r") and len(last) == 3 and last[1].strip() == "",
                  repr(shown[-120:]))
    out, shown, status = run(False)
    results.check("pipe: no progress line", shown == "" and status == 0, repr(shown))
    return results.finish()


if __name__ == "__main__":
    sys.exit(main())
