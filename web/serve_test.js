// Checks web/serve.js against the requests a browser or a stray client may send: bad escapes and
// NULs get a 400 line, a path out of the folder is not served, other methods than GET and HEAD
// get a 405, precompressed copies go to the clients that take them, a client's copy still good
// gets a 304, a big file is streamed to a client that stops reading, the server keeps answering,
// and a port it cannot use is refused in one line.
//   node web/serve_test.js
'use strict';
const childProcess = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const net = require('net');
const os = require('os');
const path = require('path');
const { serve } = require('./serve');

// The served folder sits inside a parent holding a file that must never be served.
const parent = fs.mkdtempSync(path.join(os.tmpdir(), 'bw-serve-'));
const root = path.join(parent, 'site');
fs.mkdirSync(root);
fs.mkdirSync(path.join(root, 'folder'));
fs.mkdirSync(path.join(root, 'copy'));
fs.writeFileSync(path.join(root, 'copy', 'index.html'), '<p>copy</p>\n');
fs.writeFileSync(path.join(root, 'brindlewick.html'), '<p>page</p>\n');
fs.writeFileSync(path.join(root, 'brindlewick.wasm'), 'wasm');
fs.writeFileSync(path.join(root, 'manifest.webmanifest'), '{}\n');
fs.writeFileSync(path.join(parent, 'secret.txt'), 'secret\n');
// A content-hashed release file with its precompressed copies.
const hashed = 'game.0123456789.js';
fs.writeFileSync(path.join(root, hashed), 'plain');
fs.writeFileSync(path.join(root, hashed + '.br'), 'brotli');
fs.writeFileSync(path.join(root, hashed + '.gz'), 'gzipped');
// One with no copies, as a host without precompressed files has; one whose copies are a folder
// and a named pipe.
const uncopied = 'code.0123456789.wasm';
fs.writeFileSync(path.join(root, uncopied), 'bare');
const oddCopies = 'odd.0123456789.data';
fs.writeFileSync(path.join(root, oddCopies), 'regular');
fs.mkdirSync(path.join(root, oddCopies + '.br'));
childProcess.execFileSync('mkfifo', [path.join(root, oddCopies + '.gz')]);
// Bigger than the socket buffers of a loopback connection can hold.
const bigFile = path.join(root, 'big.data');
const bigBytes = crypto.randomBytes(32 * 1024 * 1024);
fs.writeFileSync(bigFile, bigBytes);
// Also when a request takes the server, and this process, down.
process.on('exit', () => fs.rmSync(parent, { recursive: true, force: true }));

// [method, raw request path, expected status, expected body or null, expected type prefix or null]
const cases = [
  ['GET', '/', 200, '<p>page</p>\n', 'text/html'],
  ['GET', '/%E0%A4%A', 400, null, 'text/plain'],
  ['GET', '/%zz', 400, null, 'text/plain'],
  ['GET', '/a%00b', 400, null, 'text/plain'],
  ['GET', '//', 400, null, 'text/plain'],
  ['GET', '/brindlewick.wasm', 200, 'wasm', 'application/wasm'],
  ['GET', '/manifest.webmanifest', 200, '{}\n', 'application/manifest+json'],
  ['HEAD', '/brindlewick.wasm', 200, '', 'application/wasm'],
  ['GET', '/..%2fsecret.txt', 404, null, 'text/plain'],
  ['GET', '/%2e%2e/secret.txt', 404, null, 'text/plain'],
  ['GET', '/missing.js', 404, 'not found\n', 'text/plain'],
  ['GET', '/folder', 404, 'not found\n', 'text/plain'],
  ['GET', '/folder/', 404, 'not found\n', 'text/plain'],
  ['GET', '/copy/?lang=ru', 200, '<p>copy</p>\n', 'text/html'],
  ['POST', '/', 405, null, 'text/plain'],
  ['PUT', '/brindlewick.html', 405, null, 'text/plain'],
  ['DELETE', '/brindlewick.html', 405, null, 'text/plain'],
  ['OPTIONS', '/', 405, null, 'text/plain'],
  ['GET', '/brindlewick.html', 200, '<p>page</p>\n', 'text/html'],  // still serving after all that
];

function request(port, method, rawPath, headers = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, method, path: rawPath, headers },
                             (response) => {
      let body = '';
      response.setEncoding('utf8');
      response.on('data', (d) => { body += d; });
      response.on('end', () => resolve({ status: response.statusCode, body,
                                          headers: response.headers,
                                          type: response.headers['content-type'] || '' }));
    });
    req.on('error', reject);
    req.end();
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The read position of this process's open descriptor of file, or null when none is open.
function readPosition(file) {
  for (const fd of fs.readdirSync('/proc/self/fd')) {
    let target;
    try {
      target = fs.readlinkSync('/proc/self/fd/' + fd);
    } catch (error) {
      continue;  // the descriptor readdir itself used
    }
    if (target !== file) continue;
    const info = fs.readFileSync('/proc/self/fdinfo/' + fd, 'utf8');
    return Number(/^pos:\s*(\d+)/m.exec(info)[1]);
  }
  return null;
}

// Waits until the server's read position in file stops moving (or the file is closed).
async function settledPosition(file) {
  let last = readPosition(file);
  for (let i = 0, still = 0; i < 200 && still < 4; ++i) {
    await sleep(50);
    const now = readPosition(file);
    still = now === last ? still + 1 : 0;
    last = now;
  }
  return last;
}

async function closedEventually(file) {
  for (let i = 0; i < 100 && readPosition(file) !== null; ++i) await sleep(50);
  return readPosition(file) === null;
}

// A client that asks for the big file and reads nothing; the test then reads on or hangs up.
function stalledClient(port) {
  const socket = net.connect(port, '127.0.0.1');
  socket.pause();
  socket.write('GET /big.data HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n');
  return socket;
}

async function checkStreaming(port, failures) {
  const socket = stalledClient(port);
  const position = await settledPosition(bigFile);
  if (position === null) {
    failures.push('big.data: not open while its client reads nothing: it was read whole');
  } else if (position > bigBytes.length / 2) {
    failures.push(`big.data: ${position} bytes read ahead of a client that reads nothing`);
  }
  const received = await new Promise((resolve) => {
    const chunks = [];
    socket.on('data', (d) => chunks.push(d));
    socket.on('end', () => resolve(Buffer.concat(chunks)));
    socket.on('error', () => resolve(Buffer.concat(chunks)));
    socket.resume();
  });
  const bodyAt = received.indexOf('\r\n\r\n') + 4;
  const body = received.subarray(bodyAt);
  if (!received.subarray(0, bodyAt).toString().includes('Content-Length: ' + bigBytes.length)) {
    failures.push('big.data: no Content-Length of its size');
  }
  if (!body.equals(bigBytes)) failures.push(`big.data: ${body.length} bytes arrived, not the file`);
  if (!await closedEventually(bigFile)) failures.push('big.data: still open after it was sent');

  const quitter = stalledClient(port);
  await settledPosition(bigFile);
  quitter.destroy();
  if (!await closedEventually(bigFile)) {
    failures.push('big.data: still open after its client hung up halfway');
  }
}

// A hashed file goes out as the copy the client takes (brotli first, a weight of 0 refusing
// one, a copy that is not there or not a regular file passed over), marked to be kept for good
// and as varying with Accept-Encoding (else a cache between would hand brotli to a client that
// takes none); a page is asked for again every time.
async function checkPrecompressed(port, failures) {
  const table = [  // [file, Accept-Encoding, Content-Encoding wanted, body wanted]
    [hashed, 'br, gzip', 'br', 'brotli'],
    [hashed, 'gzip, deflate', 'gzip', 'gzipped'],
    [hashed, 'br;q=0, gzip', 'gzip', 'gzipped'],
    [hashed, 'BR', 'br', 'brotli'],
    [hashed, 'x-gzip-like', undefined, 'plain'],
    [hashed, '', undefined, 'plain'],
    [uncopied, 'br, gzip', undefined, 'bare'],
    [uncopied, 'gzip', undefined, 'bare'],
    [oddCopies, 'br, gzip', undefined, 'regular'],
  ];
  for (const [file, accept, coding, body] of table) {
    const name = `GET /${file} with Accept-Encoding '${accept}'`;
    let got;
    try {
      got = await request(port, 'GET', '/' + file, { 'Accept-Encoding': accept });
    } catch (error) {
      failures.push(`${name}: no answer (${error.message})`);
      continue;
    }
    if (got.status !== 200 || got.headers['content-encoding'] !== coding || got.body !== body) {
      failures.push(`${name}: ${got.status} ${got.headers['content-encoding']} ${JSON.stringify(got.body)}`);
    }
    if (!/immutable/.test(got.headers['cache-control'] || '')) {
      failures.push(`${name}: Cache-Control ${got.headers['cache-control']}`);
    }
    if (!/(^|,\s*)accept-encoding(\s*,|$)/i.test(got.headers.vary || '')) {
      failures.push(`${name}: Vary ${got.headers.vary}, wanted Accept-Encoding`);
    }
  }
  // The page and the manifest keep their names from release to release.
  for (const name of ['brindlewick.html', 'manifest.webmanifest']) {
    const got = await request(port, 'GET', '/' + name);
    if (got.headers['cache-control'] !== 'no-cache') {
      failures.push(`GET /${name}: Cache-Control ${got.headers['cache-control']}`);
    }
  }
}

// A client that has the file gets a 304 and no body when its validator still holds, the whole
// file when it does not; each copy has a validator of its own.
async function checkRevalidation(port, failures) {
  const first = await request(port, 'GET', '/' + hashed, { 'Accept-Encoding': 'br' });
  const plain = await request(port, 'GET', '/' + hashed);
  const tag = first.headers.etag, modified = first.headers['last-modified'];
  if (!tag || !modified) {
    failures.push(`GET /${hashed}: ETag ${tag}, Last-Modified ${modified}`);
    return;
  }
  if (tag === plain.headers.etag) failures.push(`GET /${hashed}: its brotli copy and the file share the ETag ${tag}`);
  const table = [  // [request headers, status wanted, body wanted]
    [{ 'If-None-Match': tag }, 304, ''],
    [{ 'If-None-Match': 'W/' + tag }, 304, ''],
    [{ 'If-None-Match': '"other", ' + tag }, 304, ''],
    [{ 'If-None-Match': '"other"' }, 200, 'brotli'],
    [{ 'If-None-Match': plain.headers.etag }, 200, 'brotli'],
    [{ 'If-Modified-Since': modified }, 304, ''],
    [{ 'If-Modified-Since': new Date(Date.parse(modified) - 60000).toUTCString() }, 200, 'brotli'],
    [{ 'If-Modified-Since': 'yesterday' }, 200, 'brotli'],
    [{ 'If-None-Match': '"other"', 'If-Modified-Since': modified }, 200, 'brotli'],
  ];
  for (const [headers, status, body] of table) {
    const got = await request(port, 'GET', '/' + hashed, { 'Accept-Encoding': 'br', ...headers });
    const name = `GET /${hashed} with ${JSON.stringify(headers)}`;
    if (got.status !== status || got.body !== body) {
      failures.push(`${name}: ${got.status} ${JSON.stringify(got.body)}, wanted ${status}`);
    }
    if (got.headers.etag !== tag) failures.push(`${name}: ETag ${got.headers.etag}, wanted ${tag}`);
  }
}

// node serve.js FOLDER PORT must refuse a port it cannot use in one line, with exit code 2.
function checkPortRefusals(busyPort, failures) {
  for (const port of ['abc', '99999', '-1', '1.5', String(busyPort)]) {
    const run = childProcess.spawnSync(process.execPath, [path.join(__dirname, 'serve.js'), root,
                                                          port], { encoding: 'utf8',
                                                                   timeout: 10000 });
    const lines = run.stderr.split('\n').filter((l) => l !== '');
    if (run.status !== 2) failures.push(`port '${port}': exit code ${run.status}, wanted 2`);
    if (lines.length !== 1 || !lines[0].startsWith('serve: ') || !lines[0].includes(port)) {
      failures.push(`port '${port}': wanted one line naming it, got ${JSON.stringify(run.stderr)}`);
    }
  }
}

async function main() {
  let server;
  const port = await new Promise((resolve) => { server = serve(root, 0, (s, p) => resolve(p)); });
  const failures = [];
  for (const [method, rawPath, status, body, type] of cases) {
    const name = `${method} ${rawPath}`;
    let got;
    try {
      got = await request(port, method, rawPath);
    } catch (error) {
      failures.push(`${name}: no answer (${error.message})`);
      continue;
    }
    if (got.status !== status) failures.push(`${name}: status ${got.status}, wanted ${status}`);
    if (body !== null && got.body !== body) failures.push(`${name}: body ${JSON.stringify(got.body)}`);
    if ((status === 400 || status === 405) && !/^[^\n]+\n$/.test(got.body)) {
      failures.push(`${name}: a ${status} should say why in one line, got ${JSON.stringify(got.body)}`);
    }
    if (status === 405 && got.headers.allow !== 'GET, HEAD') {
      failures.push(`${name}: a 405 should name the methods served, got ${got.headers.allow}`);
    }
    if (method === 'HEAD' && got.headers['content-length'] !== '4') {
      failures.push(`${name}: Content-Length ${got.headers['content-length']}, wanted 4`);
    }
    if (got.body.includes('secret')) failures.push(`${name}: served the file outside the folder`);
    if (type !== null && !got.type.startsWith(type)) failures.push(`${name}: type ${got.type}`);
  }
  await checkPrecompressed(port, failures);
  await checkRevalidation(port, failures);
  await checkStreaming(port, failures);
  checkPortRefusals(port, failures);
  server.close();
  for (const f of failures) console.error('serve: ' + f);
  console.log(`serve: ${cases.length} requests, precompressed copies, revalidation, a streamed file, port refusals; ` +
              `${failures.length} wrong answers`);
  process.exit(failures.length === 0 ? 0 : 1);
}

main().catch((error) => { console.error('serve: ' + error.message); process.exit(1); });
