// The page: the calculator drawn from the module's grid, driven by keys and
// timers, and the command line run in a worker. window.velmorantis.run is
// the one door for scripts and tests.
'use strict';
(() => {
  const kRows = 43;
  const kColumns = 80;
  const kBlock = 0x2588;
  const $ = (id) => document.getElementById(id);

  // ---- The module, compiled once from the bytes inside its script, for the
  // form here and for every run of the command line in the worker. Handing
  // it over keeps emscripten from fetching its own data: address.
  const moduleText = $('velmorantis-module').textContent;
  const encoded = moduleText.match(/data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)/)[1];
  const compiled = WebAssembly.compile(Uint8Array.from(atob(encoded), (c) => c.charCodeAt(0)));
  const instantiateWasm = (imports, done) => {
    compiled.then((module) => WebAssembly.instantiate(module, imports))
      .then((instance) => done(instance));
    return {};
  };

  // ---- The command line, in a worker made from this page's own scripts.
  const worker = new Worker(URL.createObjectURL(new Blob(
    [moduleText, '\n', $('velmorantis-worker').textContent], { type: 'text/javascript' })));
  compiled.then((module) => worker.postMessage({ module }));
  const pending = new Map();
  let nextRun = 1;
  worker.onmessage = (event) => {
    const { id, progress, result } = event.data;
    const run = pending.get(id);
    if (!run) return;
    if (progress) {
      if (run.onProgress) run.onProgress(progress);
      return;
    }
    pending.delete(id);
    // The module's memory at the end of the run, for the benchmark.
    window.velmorantis.lastHeapBytes = result.heapBytes;
    run.resolve({ status: result.status, stdout: result.stdout, stderr: result.stderr });
  };

  // Runs the command line with these arguments: stdin and each of files
  // (name -> bytes, text, File or Blob) as the program would find them.
  // Resolves to {status, stdout, stderr}, the outputs as bytes.
  function run(args, { stdin = null, files = {}, onProgress = null } = {}) {
    return new Promise((resolve) => {
      const id = nextRun++;
      pending.set(id, { resolve, onProgress });
      worker.postMessage({ id, request: { args, stdin, files } });
    });
  }
  window.velmorantis = { run, lastHeapBytes: 0 };

  // ---- The calculator.
  let M = null;
  let form = 0;
  let timer = 0;
  let shown = new Int32Array(kRows * kColumns * 2).fill(-1);
  let audio = null;
  const grid = $('grid');
  const cells = [];
  for (let row = 0; row < kRows; ++row) {
    const line = document.createElement('div');
    for (let column = 0; column < kColumns; ++column) {
      const cell = document.createElement('span');
      cell.textContent = ' ';
      line.appendChild(cell);
      cells.push(cell);
    }
    grid.appendChild(line);
  }

  function draw() {
    if (!M._velmorantis_form_changed(form)) return;
    const base = M._velmorantis_form_grid(form) >> 2;
    const heap = M.HEAPU32;
    for (let i = 0; i < kRows * kColumns; ++i) {
      const glyph = heap[base + 2 * i];
      const colour = heap[base + 2 * i + 1] & 0xff;
      if (shown[2 * i] === glyph && shown[2 * i + 1] === colour) continue;
      shown[2 * i] = glyph;
      shown[2 * i + 1] = colour;
      const cell = cells[i];
      cell.textContent = glyph === kBlock ? ' ' : String.fromCodePoint(glyph);
      cell.className = (glyph === kBlock ? 'block c' : 'c') + colour;
    }
  }

  function bell() {
    try {
      audio = audio || new AudioContext();
      const tone = audio.createOscillator();
      const gain = audio.createGain();
      tone.frequency.value = 880;
      gain.gain.value = 0.1;
      tone.connect(gain).connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + 0.12);
    } catch (e) { /* a page without sound rings no bell */ }
  }

  // After each call into the form: draw, ring, and set the next timer.
  function after(wait) {
    draw();
    for (let n = M._velmorantis_form_bells(form); n > 0; --n) bell();
    clearTimeout(timer);
    if (M._velmorantis_form_ended(form)) {
      $('ended').hidden = false;
      $('restart').focus();
      return;
    }
    if (wait >= 0) timer = setTimeout(() => after(M._velmorantis_form_timer(form)), Math.max(0, wait));
  }

  function start() {
    $('ended').hidden = true;
    shown.fill(-1);
    after(M._velmorantis_form_start(form));
    grid.focus();
  }

  function sendKey(bytes) {
    const at = M._malloc(bytes.length);
    M.HEAPU8.set(bytes, at);
    const wait = M._velmorantis_form_key(form, at, bytes.length);
    M._free(at);
    after(wait);
  }

  // Keys as the console delivers them: a character, or NUL and a PC scan code.
  const kScan = { ArrowUp: 'H', ArrowDown: 'P', ArrowLeft: 'K', ArrowRight: 'M', Home: 'G', End: 'O',
                  Insert: 'R', Delete: 'S', PageUp: 'I', PageDown: 'Q' };
  // Tab stays the browser's, which moves between the page's controls.
  const kChar = { Enter: '\r', Escape: '\x1b', Backspace: '\b' };
  function keyBytes(event) {
    if (event.ctrlKey || event.altKey || event.metaKey) return null;
    if (kScan[event.key]) return [0, kScan[event.key].charCodeAt(0)];
    if (/^F([1-9]|1[0-2])$/.test(event.key)) {
      const n = Number(event.key.slice(1));
      return [0, n <= 10 ? 58 + n : 0x85 + n - 11];
    }
    if (kChar[event.key]) return [kChar[event.key].charCodeAt(0)];
    if ([...event.key].length === 1) return Array.from(new TextEncoder().encode(event.key));
    return null;
  }
  const kMostPasted = 64;
  function pasteBytes(text) {
    const bytes = new TextEncoder().encode(text);
    return [0, 0xff, ...(bytes.length > kMostPasted ? [0] : bytes)];
  }

  function formShown() { return !$('form-view').hidden && M !== null && form !== 0; }
  document.addEventListener('keydown', (event) => {
    if (!formShown() || !$('ended').hidden) return;
    const bytes = keyBytes(event);
    if (!bytes) return;
    event.preventDefault();
    sendKey(Uint8Array.from(bytes));
  });
  document.addEventListener('paste', (event) => {
    if (!formShown() || !$('ended').hidden) return;
    event.preventDefault();
    sendKey(Uint8Array.from(pasteBytes(event.clipboardData.getData('text/plain'))));
  });
  $('restart').addEventListener('click', start);
  grid.addEventListener('click', () => grid.focus());

  createVelmorantis({ noInitialRun: true, instantiateWasm, print: () => {}, printErr: () => {} })
    .then((module) => {
    M = module;
    form = M._velmorantis_form_new();
    start();
  });

  // ---- Tabs.
  function show(which) {
    $('form-view').hidden = which !== 'form';
    $('cli-view').hidden = which !== 'cli';
    $('tab-form').setAttribute('aria-selected', String(which === 'form'));
    $('tab-cli').setAttribute('aria-selected', String(which === 'cli'));
    if (which === 'form') grid.focus();
  }
  $('tab-form').addEventListener('click', () => show('form'));
  $('tab-cli').addEventListener('click', () => show('cli'));

  // ---- The command line's form: the program's options, field by field.
  const cli = $('cli');
  const chosen = { register: [], merge: [], invoices: [] };
  const field = (name) => cli.elements[name];
  const value = (name) => field(name).value.trim();
  const mode = () => cli.elements.mode.value;

  function commonOptions(args, which) {
    if (which !== 'merge' && value('rate')) args.push('--aliquota', value('rate'));
    if (value('currency')) args.push(value('currency'));
    if (value('method')) args.push('--metodo', value('method'));
  }
  function formatOptions(args) {
    if (value('separator')) args.push('--separatore', value('separator'));
    if (value('decimal')) args.push('--decimale', value('decimal'));
  }
  function periodOptions(args) {
    if (value('period')) args.push('--per', value('period'));
    if (value('dateColumn')) args.push('--colonna-data', value('dateColumn'));
    if (value('group')) args.push('--raggruppa', value('group'));
  }

  // The arguments and inputs the fields give.
  function request() {
    const args = [];
    const files = {};
    let stdin = null;
    switch (mode()) {
      case 'one':
        args.push(value('known'), value('amount'));
        commonOptions(args, 'one');
        break;
      case 'register':
        args.push('--totale', '-');
        if (value('column')) args.push('--colonna', value('column'));
        if (value('rateColumn')) args.push('--colonna-aliquota', value('rateColumn'));
        if (field('header').checked) args.push('--intestazione');
        commonOptions(args, 'register');
        formatOptions(args);
        if (field('summary').checked) args.push('--riepilogo');
        periodOptions(args);
        stdin = chosen.register[0] || null;
        break;
      case 'merge':
        args.push('--unisci', ...chosen.merge.map((file) => file.name));
        for (const file of chosen.merge) files[file.name] = file;
        commonOptions(args, 'merge');
        formatOptions(args);
        periodOptions(args);
        break;
      case 'invoices':
        args.push('--fattura', ...chosen.invoices.map((file) => file.name));
        for (const file of chosen.invoices) files[file.name] = file;
        if (field('csv').checked) args.push('--csv');
        if (field('invoiceSummary').checked) args.push('--riepilogo');
        break;
    }
    return { args, files, stdin };
  }

  const quoted = (arg) => (/^[\w.,%/:=+-]+$/.test(arg) ? arg : "'" + arg.replace(/'/g, "'\\''") + "'");
  function refresh() {
    for (const set of cli.querySelectorAll('[data-mode]')) {
      set.hidden = !set.dataset.mode.split(' ').includes(mode());
    }
    const { args, stdin } = request();
    $('command').textContent = 'velmorantis ' + args.map(quoted).join(' ') +
        (stdin ? ' < ' + quoted(stdin.name) : '');
  }
  cli.addEventListener('input', refresh);
  cli.addEventListener('change', (event) => {
    if (event.target.type === 'file') chosen[event.target.closest('.drop').dataset.drop] = [...event.target.files];
    refresh();
  });
  for (const zone of cli.querySelectorAll('.drop')) {
    zone.addEventListener('dragover', (event) => { event.preventDefault(); zone.classList.add('over'); });
    zone.addEventListener('dragleave', () => zone.classList.remove('over'));
    zone.addEventListener('drop', (event) => {
      event.preventDefault();
      zone.classList.remove('over');
      const files = [...event.dataTransfer.files];
      chosen[zone.dataset.drop] = zone.dataset.drop === 'register' ? files.slice(0, 1) : files;
      zone.querySelector('span').textContent = files.map((file) => file.name).join(', ');
      refresh();
    });
  }
  if (!velmorantisInvoices) $('no-invoices').hidden = false;
  refresh();

  const kShownBytes = 256 * 1024;  // what the page shows; the download holds it all
  let download = null;
  cli.addEventListener('submit', async (event) => {
    event.preventDefault();
    const { args, files, stdin } = request();
    const bar = $('progress');
    bar.hidden = false;
    bar.removeAttribute('value');
    $('run').disabled = true;
    const result = await run(args, { files, stdin, onProgress: ({ done, total }) => {
      bar.max = total;
      bar.value = done;
    } });
    $('run').disabled = false;
    bar.hidden = true;
    const text = (bytes) => new TextDecoder().decode(bytes.subarray(0, kShownBytes)) +
        (bytes.length > kShownBytes ? '\n[…: il resto è nel file scaricato]' : '');
    $('result').hidden = false;
    $('status').textContent = 'Stato di uscita: ' + result.status;
    $('stdout').textContent = text(result.stdout);
    $('stderr').textContent = text(result.stderr);
    $('stderr').hidden = result.stderr.length === 0;
    if (download) URL.revokeObjectURL(download);
    download = URL.createObjectURL(new Blob([result.stdout], { type: 'text/csv' }));
    const link = $('download');
    link.href = download;
    link.download = mode() === 'one' ? 'risultato.txt' : 'risultato.csv';
    link.hidden = result.stdout.length === 0;
  });
})();
