// Checks web/serve.js against the requests a browser or a stray client may send: bad escapes and
// NULs get a 400 line, a path out of the folder is not served, and the server keeps answering.
//   node web/serve_test.js
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { serve } = require('./serve');

// The served folder sits inside a parent holding a file that must never be served.
const parent = fs.mkdtempSync(path.join(os.tmpdir(), 'bw-serve-'));
const root = path.join(parent, 'site');
fs.mkdirSync(root);
fs.writeFileSync(path.join(root, 'brindlewick.html'), '<p>page</p>\n');
fs.writeFileSync(path.join(root, 'brindlewick.wasm'), 'wasm');
fs.writeFileSync(path.join(parent, 'secret.txt'), 'secret\n');
// Also when a request takes the server, and this process, down.
process.on('exit', () => fs.rmSync(parent, { recursive: true, force: true }));

// [raw request path, expected status, expected body or null, expected type prefix or null]
const cases = [
  ['/', 200, '<p>page</p>\n', 'text/html'],
  ['/%E0%A4%A', 400, null, 'text/plain'],
  ['/%zz', 400, null, 'text/plain'],
  ['/a%00b', 400, null, 'text/plain'],
  ['//', 400, null, 'text/plain'],
  ['/brindlewick.wasm', 200, 'wasm', 'application/wasm'],
  ['/..%2fsecret.txt', 404, null, 'text/plain'],
  ['/%2e%2e/secret.txt', 404, null, 'text/plain'],
  ['/missing.js', 404, 'not found\n', 'text/plain'],
  ['/brindlewick.html', 200, '<p>page</p>\n', 'text/html'],  // still serving after all that
];

function get(port, rawPath) {
  return new Promise((resolve, reject) => {
    const request = http.request({ host: '127.0.0.1', port, path: rawPath }, (response) => {
      let body = '';
      response.setEncoding('utf8');
      response.on('data', (d) => { body += d; });
      response.on('end', () => resolve({ status: response.statusCode, body,
                                          type: response.headers['content-type'] || '' }));
    });
    request.on('error', reject);
    request.end();
  });
}

async function main() {
  let server;
  const port = await new Promise((resolve) => { server = serve(root, 0, (s, p) => resolve(p)); });
  const failures = [];
  for (const [rawPath, status, body, type] of cases) {
    let got;
    try {
      got = await get(port, rawPath);
    } catch (error) {
      failures.push(`${rawPath}: no answer (${error.message})`);
      continue;
    }
    if (got.status !== status) failures.push(`${rawPath}: status ${got.status}, wanted ${status}`);
    if (body !== null && got.body !== body) failures.push(`${rawPath}: body ${JSON.stringify(got.body)}`);
    if (status === 400 && !/^[^\n]+\n$/.test(got.body)) {
      failures.push(`${rawPath}: a 400 should say why in one line, got ${JSON.stringify(got.body)}`);
    }
    if (got.body.includes('secret')) failures.push(`${rawPath}: served the file outside the folder`);
    if (type !== null && !got.type.startsWith(type)) failures.push(`${rawPath}: type ${got.type}`);
  }
  server.close();
  for (const f of failures) console.error('serve: ' + f);
  console.log(`serve: ${cases.length} requests, ${failures.length} wrong answers`);
  process.exit(failures.length === 0 ? 0 : 1);
}

main().catch((error) => { console.error('serve: ' + error.message); process.exit(1); });
