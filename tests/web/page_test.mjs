// The page in Debian's headless Chromium: its grid against the golden
// screens, the keys, Esc, velmorantis.run against the native program on a
// table of cases, a register from a chosen file, no network request, and
// the main thread idle while the form waits for a key.
//
//   node page_test.mjs PAGE NATIVE CHROMIUM GOLDEN_DIR INVOICES(ON|OFF)
//
// With VELMORANTIS_SHOTS=DIR it also saves screenshots there.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const [pagePath, nativeGiven, chromiumPath, goldenDir, invoicesFlag] = process.argv.slice(2);
const native = resolve(nativeGiven);
const invoices = invoicesFlag === 'ON' || invoicesFlag === 'TRUE' || invoicesFlag === '1';
const shots = process.env.VELMORANTIS_SHOTS || '';

let passed = 0;
let failed = 0;
function check(name, ok, detail = '') {
  if (ok) {
    passed += 1;
    console.log(`ok   ${name}`);
  } else {
    failed += 1;
    console.log(`FAIL ${name}${detail ? '\n     ' + detail.split('\n').join('\n     ') : ''}`);
  }
}

if (!existsSync(native)) {
  console.log(`FAIL the native program ${native} is not built (cmake --workflow --preset release)`);
  console.log('0 passed, 1 failed');
  process.exit(1);
}

// ---- Screens.

function golden(name) {
  const lines = readFileSync(join(goldenDir, name), 'utf8').split('\n');
  return lines.slice(0, 87);
}

// The page's grid in the golden files' form: 43 rows of glyphs, "--", then
// 43 rows of colours (a hex digit, "." for a blank).
function dumpGrid() {
  const rows = [...document.querySelectorAll('#grid > div')];
  const block = (cell) => cell.classList.contains('block');
  const text = rows.map((row) => [...row.children].map((c) => (block(c) ? '█' : c.textContent)).join(''));
  const colours = rows.map((row) => [...row.children].map((c) => {
    if (!block(c) && c.textContent === ' ') return '.';
    return Number(c.className.match(/c(\d+)/)[1]).toString(16);
  }).join(''));
  return [...text, '--', ...colours];
}

function difference(actual, expected) {
  const out = [];
  for (let i = 0; i < expected.length && out.length < 6; ++i) {
    if (actual[i] !== expected[i]) {
      const what = i > 43 ? `colours of row ${i - 43}` : `row ${i + 1}`;
      out.push(`${what}:\n  page   "${actual[i]}"\n  golden "${expected[i]}"`);
    }
  }
  return out.join('\n');
}

// Waits until the grid shows the screen, or the time is up; the last
// difference when it never does.
async function screenIs(page, expected, timeout = 6000) {
  const deadline = Date.now() + timeout;
  let actual = [];
  do {
    actual = await page.evaluate(dumpGrid);
    if (actual.every((line, i) => line === expected[i])) return '';
    await page.waitForTimeout(50);
  } while (Date.now() < deadline);
  return difference(actual, expected) || 'screens differ';
}

// The form after a total of 120,00 at 20 % in Euro, from the empty form's
// golden: the three summary figures, the typed total, and the focus moved
// from Euro to the total's entry line.
function formAfterTotal() {
  const screen = golden('form_euro.txt');
  const put = (row, column, text) => {
    const line = [...screen[row - 1]];
    const colours = [...screen[43 + row]];
    [...text].forEach((glyph, k) => {
      line[column - 1 + k] = glyph;
      colours[column - 1 + k] = glyph === ' ' ? '.' : 'f';
    });
    screen[row - 1] = line.join('');
    screen[43 + row] = colours.join('');
  };
  const recolour = (row, from, to, colour) => {
    const colours = [...screen[43 + row]];
    for (let column = from; column <= to; ++column) {
      if (colours[column - 1] !== '.') colours[column - 1] = colour;
    }
    screen[43 + row] = colours.join('');
  };
  const figure = (text) => text.padStart(14, ' ');
  put(10, 52, figure('100,00'));
  put(12, 52, figure('20,00'));
  put(15, 52, figure('120,00'));
  put(24, 44, figure('120,00'));
  recolour(12, 22, 24, 'f');
  recolour(24, 39, 59, 'e');
  return screen;
}

// ---- The native program beside the page.

function runNative({ args, stdin = null, files = {} }) {
  const folder = mkdtempSync(join(tmpdir(), 'velmorantis-web-'));
  try {
    for (const [name, bytes] of Object.entries(files)) writeFileSync(join(folder, name), bytes);
    const result = spawnSync(native, args, {
      cwd: folder, input: stdin == null ? '' : stdin,
      env: { PATH: process.env.PATH, HOME: folder, VELMORANTIS_CONF: '', LANG: 'C.UTF-8' },
    });
    return { status: result.status, stdout: result.stdout, stderr: result.stderr };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

async function runPage(page, { args, stdin = null, files = {} }) {
  const plain = (bytes) => (bytes == null ? null : Array.from(Buffer.from(bytes)));
  const result = await page.evaluate(async ({ args, stdin, files }) => {
    const bytes = (list) => (list == null ? null : Uint8Array.from(list));
    const given = {};
    for (const [name, list] of Object.entries(files)) given[name] = bytes(list);
    const r = await window.velmorantis.run(args, { stdin: bytes(stdin), files: given });
    return { status: r.status, stdout: Array.from(r.stdout), stderr: Array.from(r.stderr) };
  }, { args, stdin: plain(stdin), files: Object.fromEntries(Object.entries(files).map(([k, v]) => [k, plain(v)])) });
  return { status: result.status, stdout: Buffer.from(result.stdout), stderr: Buffer.from(result.stderr) };
}

const cassa = [
  'data;descrizione;importo;aliquota', '2026-12-01;"Caffè; cornetto";3,50;10', '2026-12-01;Libro;18,00;4',
  '2026-12-02;Nota di credito;-12,20;22', '2026-12-02;Francobolli;2,50;esente', '2026-12-03;Errore;abc;22',
  '2026-12-05;Cena;122,00;22', ''].join('\n');
const cassaMesi = [
  'data;fattura;importo;aliquota', '2026-11-28;9;122,00;22', '30/11/2026;10;15,00;22', '2026-12-01 09:30;10;3,50;10',
  '02.12.2026;11;-12,20;22', '2026-12-02;11;2,50;esente', '2026-12-31;12;18,00;4', '2026-02-30;12;5,00;22', ''].join('\n');
const ordini = [
  'ordine,cliente,totale,IVA,aliquota', '1,"Rossi, Mario",122.00,22.00,22', '2,Bianchi,12.500,2.25,22',
  '3,Verdi,0.00,0,22', '4,Gialli,10.00,,N4', '5,Blu,(24.40),,22', ''].join('\n');
const register = ['--totale', '-', '--colonna', 'importo', '--colonna-aliquota', 'aliquota'];
const months = [...register, '--euro', '--riepilogo', '--per', 'mese', '--colonna-data', 'data'];

// An invoice as the SdI receives it, with the tax at 22 % one euro too high.
function invoice(tax22) {
  const line = (n, price, rate) => `<DettaglioLinee><NumeroLinea>${n}</NumeroLinea><Quantita>1.00</Quantita>` +
    `<PrezzoUnitario>${price}</PrezzoUnitario><PrezzoTotale>${price}</PrezzoTotale><AliquotaIVA>${rate}</AliquotaIVA></DettaglioLinee>`;
  const summary = (rate, taxable, tax) => `<DatiRiepilogo><AliquotaIVA>${rate}</AliquotaIVA>` +
    `<ImponibileImporto>${taxable}</ImponibileImporto><Imposta>${tax}</Imposta><EsigibilitaIVA>I</EsigibilitaIVA></DatiRiepilogo>`;
  return '<?xml version="1.0" encoding="UTF-8"?>\n<p:FatturaElettronica versione="FPR12" ' +
    'xmlns:p="http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2"><FatturaElettronicaHeader>' +
    '<DatiTrasmissione><IdTrasmittente><IdPaese>IT</IdPaese><IdCodice>01234567890</IdCodice></IdTrasmittente>' +
    '<ProgressivoInvio>00001</ProgressivoInvio><FormatoTrasmissione>FPR12</FormatoTrasmissione>' +
    '<CodiceDestinatario>0000000</CodiceDestinatario></DatiTrasmissione></FatturaElettronicaHeader>' +
    '<FatturaElettronicaBody><DatiGenerali><DatiGeneraliDocumento><TipoDocumento>TD01</TipoDocumento>' +
    '<Divisa>EUR</Divisa><Data>2024-03-01</Data><Numero>7</Numero>' +
    '<ImportoTotaleDocumento>255.00</ImportoTotaleDocumento></DatiGeneraliDocumento></DatiGenerali>' +
    '<DatiBeniServizi>' + line(1, '200.00', '22.00') + line(2, '10.00', '10.00') +
    summary('22.00', '200.00', tax22) + summary('10.00', '10.00', '1.00') +
    '</DatiBeniServizi></FatturaElettronicaBody></p:FatturaElettronica>\n';
}

// A signed envelope of an invoice, made with the openssl command where
// there is one.
function signed(xml) {
  const folder = mkdtempSync(join(tmpdir(), 'velmorantis-p7m-'));
  try {
    writeFileSync(join(folder, 'f.xml'), xml);
    const openssl = (...args) => spawnSync('openssl', args, { cwd: folder }).status === 0;
    if (!openssl('req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', 'k.pem', '-out', 'c.pem',
                 '-subj', '/CN=prova', '-days', '1')) return null;
    if (!openssl('cms', '-sign', '-nodetach', '-binary', '-outform', 'DER', '-in', 'f.xml',
                 '-signer', 'c.pem', '-inkey', 'k.pem', '-out', 'f.xml.p7m')) return null;
    return readFileSync(join(folder, 'f.xml.p7m'));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

function cases() {
  const november = runNative({ args: months, stdin: cassaMesi.split('\n').slice(0, 3).join('\n') + '\n' }).stdout;
  const december = runNative({ args: months, stdin: [cassaMesi.split('\n')[0], ...cassaMesi.split('\n').slice(3)].join('\n') }).stdout;
  const table = [
    { name: 'one amount: a total', args: ['--totale', '1.220,00', '--aliquota', '22'] },
    { name: 'one amount: VAT in Lire', args: ['--iva', '22.000', '--aliquota', '22', '--lire'] },
    { name: 'one amount: taxable, the register\'s method', args: ['--imponibile', '12,29', '--aliquota', '22', '--metodo', 'registro'] },
    { name: 'one amount: the first fixed rate, said on stderr', args: ['--totale', '€ 1.220,00'] },
    { name: 'one amount: a credit note', args: ['--totale', '(1.234,56)', '--aliquota', '10'] },
    { name: 'list from standard input', args: ['--totale', '-', '--aliquota', '22'], stdin: '1.220,00\r\n244\n\nabc\n' },
    { name: 'register', args: register, stdin: cassa },
    { name: 'register with summary', args: [...register, '--riepilogo'], stdin: cassa },
    { name: 'register: summary per month', args: months, stdin: cassaMesi },
    { name: 'register: summary per quarter', args: [...register, '--euro', '--riepilogo', '--per', 'trimestre', '--colonna-data', '1'], stdin: cassaMesi },
    { name: 'register: summary per invoice', args: [...register, '--euro', '--riepilogo', '--raggruppa', 'fattura'], stdin: cassaMesi },
    { name: 'register: point decimals, comma separator', args: ['--totale', '-', '--colonna', 'totale', '--colonna-aliquota', 'aliquota', '--separatore', ',', '--metodo', 'registro', '--riepilogo'], stdin: ordini },
    { name: 'register: a column not in the header', args: ['--totale', '-', '--colonna', 'prezzo'], stdin: cassa },
    { name: 'merge of two summaries', args: [...months.slice(0, 6), '--euro', '--per', 'mese', '--colonna-data', 'data', '--unisci', 'novembre.csv', 'dicembre.csv'],
      files: { 'novembre.csv': november, 'dicembre.csv': december } },
    { name: 'merge of a damaged summary', args: ['--unisci', 'rotto.csv'], files: { 'rotto.csv': 'aliquota;righe\n22;x\n' } },
    { name: 'bad amount', args: ['--totale', 'abc', '--aliquota', '22'] },
    { name: 'an option twice', args: ['--totale', '1', '--totale', '2'] },
    { name: 'an unknown option', args: ['--nulla'] },
    { name: 'a missing file', args: ['--unisci', 'manca.csv'] },
    { name: '--help', args: ['--help'] },
    { name: '--version', args: ['--version'] },
  ];
  if (invoices) {
    table.push(
      { name: 'invoices: one right, one wrong, with summaries', args: ['--fattura', 'giusta.xml', 'sbagliata.xml', '--riepilogo'],
        files: { 'giusta.xml': invoice('44.00'), 'sbagliata.xml': invoice('45.00') } },
      { name: 'invoices: as CSV', args: ['--fattura', 'sbagliata.xml', '--csv'], files: { 'sbagliata.xml': invoice('45.00') } },
      { name: 'invoices: not an invoice', args: ['--fattura', 'a.xml'], files: { 'a.xml': '<a/>' } },
      { name: 'invoices: not well-formed', args: ['--fattura', 'b.xml'], files: { 'b.xml': '<a>' } });
    const envelope = signed(invoice('45.00'));
    if (envelope) {
      table.push({ name: 'invoices: a signed .p7m', args: ['--fattura', 'f.xml.p7m'], files: { 'f.xml.p7m': envelope } });
    } else {
      console.log('skip invoices: a signed .p7m (no openssl command to sign one)');
    }
  }
  return table;
}

// ---- The run.

const browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args: ['--no-sandbox'] });
const context = await browser.newContext({ viewport: { width: 1000, height: 760 }, acceptDownloads: true });
const page = await context.newPage();
const requests = [];
const problems = [];
page.on('request', (request) => requests.push(request.url()));
page.on('pageerror', (error) => problems.push(error.message));
page.on('console', (message) => {
  if (message.type() === 'error' || message.type() === 'warning') problems.push(message.text());
});
const shoot = async (name) => {
  if (shots) await page.screenshot({ path: join(shots, name) });
};

try {
  await page.goto(pathToFileURL(pagePath).href);
  await page.waitForFunction(() => document.querySelector('#grid').textContent.trim().length > 0);
  const logo = golden('logo.txt');
  const first = await page.evaluate(dumpGrid);
  check('the first screen is the logo', first.every((line, i) => line === logo[i]), difference(first, logo));

  await page.waitForFunction(() => document.querySelector('#grid > div').textContent.startsWith('CPU MHz: '),
                             null, { timeout: 5000 });
  const speed = await page.evaluate(() => document.querySelector('#grid > div').textContent);
  check('the speed line after the measurement', /^CPU MHz:  \d+ +$/.test(speed), speed);

  check('the introduction\'s art after its seven passes', !(await screenIs(page, golden('introduction_art.txt'))),
        await screenIs(page, golden('introduction_art.txt'), 0));
  await shoot('introduction.png');

  // Esc on the introduction only moves it on.
  await page.keyboard.press('Escape');
  const help = await screenIs(page, golden('introduction_help.txt'));
  check('a key brings the help text (Esc included)', !help, help);
  await page.keyboard.press('x');
  const empty = await screenIs(page, golden('form_euro.txt'));
  check('a second key brings the form', !empty, empty);

  // The main thread while the form waits: what DevTools counts as tasks.
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const taskTime = async () => (await cdp.send('Performance.getMetrics')).metrics
    .find((metric) => metric.name === 'TaskDuration').value;
  const before = await taskTime();
  const started = Date.now();
  await page.waitForTimeout(4000);
  const busy = (await taskTime() - before) / ((Date.now() - started) / 1000);
  check(`the main thread idles while the form waits (busy ${(100 * busy).toFixed(3)} %)`, busy < 0.02);

  // The arrows wrap: up from Euro is the taxable amount, down goes back.
  await page.keyboard.press('ArrowUp');
  const wrapped = await page.evaluate(dumpGrid);
  check('up from Euro focuses the taxable amount', /^e[e.]+e$/.test(wrapped[43 + 26].slice(38, 59)) &&
        wrapped[43 + 12].slice(21, 24) === 'fff', wrapped[43 + 26]);
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowLeft');
  const back = await screenIs(page, golden('form_euro.txt'), 1000);
  check('down wraps back to Euro; left does nothing', !back, back);

  for (let i = 0; i < 6; ++i) await page.keyboard.press('ArrowDown');
  for (const key of ['1', '2', '0', '0', '0', 'Enter']) await page.keyboard.press(key);
  const total = await screenIs(page, formAfterTotal(), 2000);
  check('the form after a total of 120,00', !total, total);
  await shoot('form_after_total.png');

  // A paste fills the entry as if its digits were typed.
  await page.keyboard.press('Space');
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.setData('text/plain', ' € 1.220,50\n');
    document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true }));
  });
  await page.keyboard.press('Enter');
  const pasted = await page.evaluate(dumpGrid);
  check('a pasted figure is the total', pasted[14].slice(51, 65) === '      1.220,50' &&
        pasted[23].slice(43, 57) === '      1.220,50', `${pasted[14]}\n${pasted[23]}`);

  await page.keyboard.press('Escape');
  await page.waitForSelector('#ended:not([hidden])', { timeout: 2000 });
  check('Esc on the form ends the program and the page says so',
        (await page.textContent('#ended')).includes('Il programma è terminato.'));
  await page.keyboard.press('5');
  check('keys after the end do nothing', await page.isVisible('#ended'));
  await page.click('#restart');
  await page.waitForFunction(() => document.querySelector('#ended').hidden);
  const again = await page.evaluate(dumpGrid);
  check('starting again shows the logo', again.every((line, i) => line === logo[i]), difference(again, logo));

  // The command line against the native program.
  for (const entry of cases()) {
    const expected = runNative(entry);
    const actual = await runPage(page, entry);
    const same = actual.status === expected.status && actual.stdout.equals(expected.stdout) &&
                 actual.stderr.equals(expected.stderr);
    check(`run: ${entry.name}`, same,
          `status ${actual.status} / native ${expected.status}\n` +
          `stdout ${JSON.stringify(actual.stdout.toString().slice(0, 300))}\n` +
          `native ${JSON.stringify(expected.stdout.toString().slice(0, 300))}\n` +
          `stderr ${JSON.stringify(actual.stderr.toString().slice(0, 300))}\n` +
          `native ${JSON.stringify(expected.stderr.toString().slice(0, 300))}`);
  }
  if (!invoices) {
    const result = await runPage(page, { args: ['--fattura', 'x.xml'], files: { 'x.xml': '<a/>' } });
    check('without expat and libcrypto the invoice check says so',
          result.status === 2 && result.stderr.toString().includes('non c\'e\' in questa pagina'));
  }

  // A register chosen as a file, through the page's own form.
  const folder = mkdtempSync(join(tmpdir(), 'velmorantis-web-'));
  const records = ['data;descrizione;importo;aliquota'];
  for (let i = 0; i < 20000; ++i) {
    records.push(`2026-${String(1 + (i % 12)).padStart(2, '0')}-15;voce ${i};${(i % 997) + 1},${String(i % 100).padStart(2, '0')};${[22, 10, 4, 'esente'][i % 4]}`);
  }
  const registerFile = join(folder, 'registro.csv');
  writeFileSync(registerFile, records.join('\n') + '\n');
  await page.click('#tab-cli');
  await page.check('input[name=mode][value=register]');
  await page.setInputFiles('input[name=registerFile]', registerFile);
  await page.fill('input[name=column]', 'importo');
  await page.fill('input[name=rateColumn]', 'aliquota');
  await page.check('input[name=summary]');
  await page.selectOption('select[name=period]', 'trimestre');
  await page.fill('input[name=dateColumn]', 'data');
  await page.click('#run');
  await page.waitForFunction(() => !document.querySelector('#result').hidden && !document.querySelector('#run').disabled,
                             null, { timeout: 30000 });
  const shown = await page.textContent('#stdout');
  const nativeSummary = runNative({ args: [...register, '--riepilogo', '--per', 'trimestre', '--colonna-data', 'data'],
                                    stdin: readFileSync(registerFile) });
  check('a register chosen as a file: its summary as the native program\'s',
        shown === nativeSummary.stdout.toString() && (await page.textContent('#status')) === 'Stato di uscita: 0',
        shown.slice(0, 300));
  check('the page shows the command it ran', (await page.textContent('#command')).startsWith(
    'velmorantis --totale - --colonna importo --colonna-aliquota aliquota --riepilogo --per trimestre --colonna-data data < registro.csv'),
        await page.textContent('#command'));
  const progress = await page.evaluate(async () => {
    const file = document.querySelector('input[name=registerFile]').files[0];
    const seen = [];
    await window.velmorantis.run(['--totale', '-', '--colonna', '3', '--aliquota', '22', '--riepilogo'],
                                 { stdin: file, onProgress: ({ done, total }) => seen.push([done, total]) });
    return { seen, size: file.size };
  });
  const last = progress.seen[progress.seen.length - 1] || [0, 0];
  check('a chosen file is read in pieces, with progress to its end',
        progress.seen.length > 0 && last[0] === progress.size && last[1] === progress.size, JSON.stringify(progress.seen.slice(-3)));
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
  const saved = readFileSync(await download.path());
  check('the result downloads as a file, the native program\'s bytes',
        saved.equals(nativeSummary.stdout) && download.suggestedFilename() === 'risultato.csv',
        `${download.suggestedFilename()}: ${saved.length} bytes`);
  await shoot('register_summary.png');

  if (invoices) {
    writeFileSync(join(folder, 'sbagliata.xml'), invoice('45.00'));
    writeFileSync(join(folder, 'giusta.xml'), invoice('44.00'));
    await page.check('input[name=mode][value=invoices]');
    await page.setInputFiles('input[name=invoiceFiles]', [join(folder, 'giusta.xml'), join(folder, 'sbagliata.xml')]);
    await page.check('input[name=invoiceSummary]');
    await page.click('#run');
    await page.waitForFunction(() => document.querySelector('#status').textContent === 'Stato di uscita: 1', null, { timeout: 30000 });
    const findings = await page.textContent('#stdout');
    check('invoices chosen as files: the findings', findings.includes('sbagliata.xml: fattura 1 (numero 7 del 2024-03-01): 00421'), findings);
    await shoot('invoice_findings.png');
  }
  rmSync(folder, { recursive: true, force: true });

  const outside = requests.filter((url) => !url.startsWith('file:') && !url.startsWith('blob:'));
  check('no network request of any kind', outside.length === 0, outside.join('\n'));
  check('no error or warning in the console', problems.length === 0, problems.join('\n').slice(0, 2000));
} catch (error) {
  check('the run went through', false, String(error && error.stack || error));
} finally {
  await browser.close();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
