// The page's figures in headless Chromium: time to the first screen from a
// file, the page's size and gzipped size, a register of a million records
// through the page beside the native program in the same run, the module's
// memory at the end of a register of one and of four million records, and
// the main thread's task time while the form waits for a key.
//
//   node bench/page_bench.mjs build/web/velmorantis.html build/release/velmorantis [chromium]
//
// Only the first register's records all go through (every record written
// out); the others are summarised, as a register too large to keep is.
//
// playwright-core comes from tests/web (npm ci there).
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { mkdtempSync, readFileSync, rmSync, openSync, writeSync, closeSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(here, '..', 'tests', 'web', 'package.json'));
const { chromium } = require('playwright-core');

const [pagePath, nativeGiven, chromiumPath = '/usr/bin/chromium'] = process.argv.slice(2);
const native = resolve(nativeGiven);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const mb = (bytes) => (bytes / 1e6).toFixed(2) + ' MB';

const page = readFileSync(pagePath);
console.log(`page: ${mb(page.length)}, gzipped ${mb(gzipSync(page, { level: 9 }).length)}`);

const browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args: ['--no-sandbox'] });

// From the start of the navigation to the first drawn cell of the grid.
const firsts = [];
for (let i = 0; i < 5; ++i) {
  const context = await browser.newContext();
  const tab = await context.newPage();
  await tab.addInitScript(() => {
    new MutationObserver((changes, observer) => {
      const grid = document.getElementById('grid');
      if (grid && grid.textContent.trim()) {
        window.firstScreen = performance.now();
        observer.disconnect();
      }
    }).observe(document, { subtree: true, childList: true, characterData: true });
  });
  await tab.goto(pathToFileURL(pagePath).href);
  await tab.waitForFunction(() => window.firstScreen !== undefined);
  firsts.push(await tab.evaluate(() => window.firstScreen));
  await context.close();
}
console.log(`first screen from a file: median ${median(firsts).toFixed(0)} ms of ${firsts.map((t) => t.toFixed(0)).join(', ')}`);

const context = await browser.newContext();
const tab = await context.newPage();
await tab.goto(pathToFileURL(pagePath).href);

// The idle form: logo, art, help, then the form waiting for a key.
await tab.waitForFunction(() => document.querySelector('#grid').textContent.includes('V E L M O R A N T I S'),
                          null, { timeout: 10000 });
await tab.waitForTimeout(1500);
await tab.keyboard.press('x');
await tab.waitForTimeout(300);
await tab.keyboard.press('x');
const cdp = await context.newCDPSession(tab);
await cdp.send('Performance.enable');
const taskTime = async () => (await cdp.send('Performance.getMetrics')).metrics
  .find((metric) => metric.name === 'TaskDuration').value;
const before = await taskTime();
const started = Date.now();
await tab.waitForTimeout(20000);  // two banner changes and more
const seconds = (Date.now() - started) / 1000;
const busy = (await taskTime()) - before;
console.log(`main thread while the form waits: ${(1000 * busy).toFixed(1)} ms of tasks in ${seconds.toFixed(1)} s ` +
            `(${(100 * busy / seconds).toFixed(3)} % busy)`);

// Registers of one and four million records, written in pieces.
const folder = mkdtempSync(join(tmpdir(), 'velmorantis-bench-'));
function register(records) {
  const path = join(folder, `registro-${records}.csv`);
  const fd = openSync(path, 'w');
  writeSync(fd, 'data;descrizione;importo;aliquota\n');
  const rates = ['22', '10', '4', 'esente'];
  for (let start = 0; start < records; start += 100000) {
    let chunk = '';
    for (let i = start; i < Math.min(records, start + 100000); ++i) {
      chunk += `2026-${String(1 + (i % 12)).padStart(2, '0')}-${String(1 + (i % 28)).padStart(2, '0')};voce ${i};` +
               `${1 + (i % 9973)},${String(i % 100).padStart(2, '0')};${rates[i % 4]}\n`;
    }
    writeSync(fd, chunk);
  }
  closeSync(fd);
  return path;
}
const options = ['--totale', '-', '--colonna', 'importo', '--colonna-aliquota', 'aliquota'];
const summary = [...options, '--riepilogo', '--per', 'mese', '--colonna-data', 'data'];

async function throughPage(path, args) {
  await tab.setInputFiles('input[name=registerFile]', path);
  return tab.evaluate(async (args) => {
    const file = document.querySelector('input[name=registerFile]').files[0];
    const start = performance.now();
    const result = await window.velmorantis.run(args, { stdin: file });
    return { ms: performance.now() - start, status: result.status, bytes: result.stdout.length,
             out: result.stdout.length < 100000 ? new TextDecoder().decode(result.stdout) : '',
             heap: window.velmorantis.lastHeapBytes };
  }, args);
}
function throughNative(path, args) {
  const start = process.hrtime.bigint();
  const result = spawnSync('sh', ['-c', `"$0" "$@" < "${path}"`, native, ...args],
                           { env: { PATH: process.env.PATH, VELMORANTIS_CONF: '' }, maxBuffer: 1 << 30 });
  return { ms: Number(process.hrtime.bigint() - start) / 1e6, status: result.status, bytes: result.stdout.length,
           out: result.stdout.length < 100000 ? result.stdout.toString() : '' };
}

// VELMORANTIS_BENCH_RECORDS=1000000,30000000 adds a register of about a gigabyte.
const counts = (process.env.VELMORANTIS_BENCH_RECORDS || '1000000,4000000').split(',').map(Number);
for (const records of counts) {
  const path = register(records);
  const size = statSync(path).size;
  for (const [name, args] of [['summary by month', summary], ['every record', options]]) {
    if (records !== counts[0] && name === 'every record') continue;
    const tasksBefore = await taskTime();
    const web = await throughPage(path, args);
    const mainBusy = ((await taskTime()) - tasksBefore) / (web.ms / 1000);
    const cli = throughNative(path, args);
    const same = web.status === cli.status && web.bytes === cli.bytes && web.out === cli.out;
    console.log(`${records} records (${mb(size)}), ${name}: page ${web.ms.toFixed(0)} ms, native ${cli.ms.toFixed(0)} ms ` +
                `(page at ${(cli.ms / web.ms).toFixed(2)} of native speed), output ${mb(web.bytes)}` +
                `${same ? ', the same' : ', DIFFERENT'}; module memory at the end ${mb(web.heap)}; ` +
                `page's main thread ${(100 * mainBusy).toFixed(1)} % busy meanwhile`);
  }
  rmSync(path);
}
rmSync(folder, { recursive: true, force: true });
await browser.close();
