// Serves the browser build or its release folder on 127.0.0.1 (a page opened from file:// may
// not load its data).
//   node web/serve.js FOLDER [PORT]     PORT 0 picks a free one; the address is printed
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
  '.json': 'application/json', '.ico': 'image/x-icon', '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
};
// A release folder (web/release.js) has precompressed copies beside its files, and names that
// change with their content.
const encodings = [['br', '.br'], ['gzip', '.gz']];
const hashedName = /\.[0-9a-f]{10}\.[a-z]+$/;

// The file a request names under root, or the status that refuses it. A malformed escape or a
// NUL would throw inside the handler and take the whole server down.
function resolve(root, url) {
  let name;
  try {
    name = decodeURIComponent(new URL(url, 'http://127.0.0.1').pathname);
  } catch (error) {
    return { status: 400, line: 'bad request: the address is not a valid path\n' };
  }
  if (name.includes('\0')) return { status: 400, line: 'bad request: the path holds a NUL\n' };
  if (name === '/') name = fs.existsSync(path.join(root, 'index.html')) ? '/index.html' : '/brindlewick.html';
  const file = path.join(root, path.normalize(name));
  if (!file.startsWith(root + path.sep)) return { status: 403, line: 'forbidden\n' };
  return { file };
}

function refuse(response, status, line) {
  response.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8' }).end(line);
}

function serve(folder, port, onListening) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    const { file, status, line } = resolve(root, request.url);
    if (!file) {
      refuse(response, status, line);
      return;
    }
    const accepted = String(request.headers['accept-encoding'] || '');
    const [encoding, suffix] = encodings.find(([name, ext]) =>
      accepted.includes(name) && fs.existsSync(file + ext)) || [null, ''];
    fs.readFile(file + suffix, (error, body) => {
      if (error) {
        refuse(response, 404, 'not found\n');
        return;
      }
      const headers = {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': hashedName.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
        'Vary': 'Accept-Encoding',
      };
      if (encoding) headers['Content-Encoding'] = encoding;
      response.writeHead(200, headers);
      response.end(body);
    });
  });
  server.listen(port, '127.0.0.1', () => onListening(server, server.address().port));
  return server;
}

module.exports = { serve };

if (require.main === module) {
  const folder = process.argv[2];
  if (!folder || !['brindlewick.html', 'index.html'].some((f) => fs.existsSync(path.join(folder, f)))) {
    console.error('serve: no browser build in ' + (folder || '(no folder given)') + '; run ./dev web');
    process.exit(2);
  }
  serve(folder, Number(process.argv[3] || 8080), (server, port) => {
    console.log('Brindlewick is served at http://127.0.0.1:' + port + '/ (Ctrl+C stops it)');
  });
}
