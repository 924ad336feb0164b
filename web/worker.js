// The command line in a worker: each run is a fresh instance of the module
// whose main gets the arguments, on emscripten's in-memory file system.
// Files given as bytes are written there; chosen files (File or Blob) are
// read through WORKERFS in pieces, never whole. Standard input is a file
// there too, and standard output and error go to devices that keep what
// the program writes as it writes it.
'use strict';

const kWorkFolder = '/lavoro';
const kBlobFolder = '/scelti';
const kProgressEvery = 100;  // milliseconds between progress messages

let nextDevice = 1;

// A device that keeps every write, as bytes, in chunks.
function outputDevice(FS, path, chunks) {
  const id = FS.makedev(64, nextDevice++);
  FS.registerDevice(id, {
    open() {},
    close() {},
    read() { return 0; },
    write(stream, buffer, offset, length) {
      chunks.push(new Uint8Array(buffer.subarray(offset, offset + length)));
      return length;
    },
  });
  FS.mkdev(path, id);
}

function joined(chunks) {
  const all = new Uint8Array(chunks.reduce((n, chunk) => n + chunk.length, 0));
  let at = 0;
  for (const chunk of chunks) {
    all.set(chunk, at);
    at += chunk.length;
  }
  return all;
}

function isBlob(value) { return typeof Blob !== 'undefined' && value instanceof Blob; }

function asBytes(value) {
  if (typeof value === 'string') return new TextEncoder().encode(value);
  if (value instanceof Uint8Array) return value;
  if (value instanceof ArrayBuffer) return new Uint8Array(value);
  if (ArrayBuffer.isView(value)) return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
  throw new TypeError('un file va dato come testo, byte, File o Blob');
}

// Lays out the file system before main runs: the working folder with the
// given files, the chosen ones on WORKERFS, and the three standard streams.
function prepare(M, request, out, err, report) {
  const FS = M.FS;
  FS.mkdirTree(kWorkFolder);
  const blobs = [];
  const links = [];
  const files = request.files || {};
  for (const [name, value] of Object.entries(files)) {
    const path = name.startsWith('/') ? name : kWorkFolder + '/' + name;
    const folder = path.slice(0, path.lastIndexOf('/'));
    if (folder) FS.mkdirTree(folder);
    if (isBlob(value)) {
      const stored = 'f' + blobs.length;
      blobs.push({ name: stored, data: value });
      links.push([kBlobFolder + '/' + stored, path]);
    } else {
      FS.writeFile(path, asBytes(value));
    }
  }
  let stdinPath = '/tmp/ingresso';
  if (isBlob(request.stdin)) {
    blobs.push({ name: 'ingresso', data: request.stdin });
    stdinPath = kBlobFolder + '/ingresso';
  } else {
    FS.writeFile(stdinPath, request.stdin == null ? new Uint8Array(0) : asBytes(request.stdin));
  }
  if (blobs.length > 0) {
    const WORKERFS = FS.filesystems.WORKERFS;
    // Each piece read from a chosen file moves its progress on.
    const read = WORKERFS.stream_ops.read;
    WORKERFS.stream_ops.read = function (stream, buffer, offset, length, position) {
      const n = read.call(this, stream, buffer, offset, length, position);
      report(stream.node.name, position + n, stream.node.size);
      return n;
    };
    FS.mkdir(kBlobFolder);
    FS.mount(WORKERFS, { blobs }, kBlobFolder);
  }
  for (const [target, path] of links) FS.symlink(target, path);
  FS.chdir(kWorkFolder);

  outputDevice(FS, '/dev/uscita', out);
  outputDevice(FS, '/dev/errori', err);
  // The lowest free descriptor is taken: 0, 1, 2 in this order.
  FS.init();
  for (const fd of [0, 1, 2]) FS.close(FS.streams[fd]);
  FS.open(stdinPath, 'r');
  FS.open('/dev/uscita', 'w');
  FS.open('/dev/errori', 'w');
}

function runOnce(request, report) {
  const out = [];
  const err = [];
  return new Promise((resolve) => {
    let status = null;
    let settled = false;
    let instance = null;
    const finish = (code, extra) => {
      if (settled) return;
      settled = true;
      if (extra) err.push(new TextEncoder().encode(extra));
      resolve({ status: code, stdout: joined(out), stderr: joined(err), heapBytes: instance ? instance.HEAPU8.length : 0 });
    };
    createVelmorantis({
      instantiateWasm: (imports, done) => {
        compiled.then((module) => WebAssembly.instantiate(module, imports))
          .then((instance) => done(instance));
        return {};
      },
      arguments: request.args.map(String),
      thisProgram: 'velmorantis',
      preRun: [(M) => {
        instance = M;
        prepare(M, request, out, err, report);
      }],
      onExit: (code) => { status = code; },
      onAbort: (what) => finish(134, 'velmorantis: il programma si è interrotto (' + what + ')\n'),
      print: () => {},
      printErr: () => {},
    }).then(() => finish(status === null ? 0 : status),
            (error) => finish(134, 'velmorantis: ' + error + '\n'));
  });
}

// The page sends the compiled module first, then the runs.
let haveModule = null;
const compiled = new Promise((resolve) => { haveModule = resolve; });
let queue = Promise.resolve();
self.onmessage = (event) => {
  if (event.data.module) {
    haveModule(event.data.module);
    return;
  }
  const { id, request } = event.data;
  let last = 0;
  const report = (name, done, total) => {
    const now = Date.now();
    if (now - last < kProgressEvery && done < total) return;
    last = now;
    self.postMessage({ id, progress: { name, done, total } });
  };
  queue = queue.then(() => runOnce(request, report)).then((result) => {
    self.postMessage({ id, result }, [result.stdout.buffer, result.stderr.buffer]);
  });
};
