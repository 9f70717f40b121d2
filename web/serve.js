// Serves the browser build or its release folder on 127.0.0.1 (a page opened from file:// may
// not load its data).
//   node web/serve.js FOLDER [PORT]     PORT 0 picks a free one; the address is printed
// Files are streamed, so a client that stops reading holds a read buffer, not the whole file.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const { pipeline } = require('stream');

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
  // A folder's address names its page, as on a static host (a release may sit in a folder).
  if (name === '/') name = fs.existsSync(path.join(root, 'index.html')) ? '/index.html' : '/brindlewick.html';
  else if (name.endsWith('/')) name += 'index.html';
  const file = path.join(root, path.normalize(name));
  if (!file.startsWith(root + path.sep)) return { status: 403, line: 'forbidden\n' };
  return { file };
}

function refuse(response, status, line, headers = {}) {
  response.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8', ...headers }).end(line);
}

// The port a command line names: a whole number from 0 to 65535, or null.
function parsePort(text) {
  if (!/^[0-9]{1,5}$/.test(text)) return null;
  const port = Number(text);
  return port <= 65535 ? port : null;
}

// The codings an Accept-Encoding header takes: its names, less those it gives a weight of 0
// ("br;q=0" means never br).
function acceptedEncodings(header) {
  const names = new Set();
  for (const item of String(header || '').split(',')) {
    const [name, ...params] = item.split(';').map((part) => part.trim().toLowerCase());
    const q = params.find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) names.add(name);
  }
  return names;
}

// Whether name is a regular file: a folder or a named pipe standing for a copy is no copy.
function isRegularFile(name) {
  try {
    return fs.statSync(name).isFile();
  } catch (error) {
    return false;
  }
}

// The validator of what is sent: its size and time, and the coding (each copy is other bytes).
function entityTag(stats, encoding) {
  return '"' + stats.size.toString(16) + '-' + Math.floor(stats.mtimeMs).toString(16) +
    (encoding ? '-' + encoding : '') + '"';
}

// Whether the client's copy is still good: If-None-Match, when sent, decides (weakly: W/ is
// ignored); else If-Modified-Since, to the second HTTP dates carry.
function notModified(request, tag, stats) {
  const match = request.headers['if-none-match'];
  if (match !== undefined) {
    return match.split(',').map((t) => t.trim().replace(/^W\//, '')).some((t) => t === tag || t === '*');
  }
  const since = Date.parse(request.headers['if-modified-since'] || '');
  return !Number.isNaN(since) && Math.floor(stats.mtimeMs / 1000) * 1000 <= since;
}

// Sends file from an open descriptor (of its copy in `encoding`, when one was chosen), its
// headers first; HEAD gets the headers alone, and a client whose copy is still good a 304.
function send(request, response, file, fd, stats, encoding) {
  const tag = entityTag(stats, encoding);
  const headers = {
    'Content-Type': types[path.extname(file)] || 'application/octet-stream',
    'Content-Length': stats.size,
    'Cache-Control': hashedName.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
    'Vary': 'Accept-Encoding',
    'ETag': tag,
    'Last-Modified': stats.mtime.toUTCString(),
  };
  if (encoding) headers['Content-Encoding'] = encoding;
  if (notModified(request, tag, stats)) {
    delete headers['Content-Type'];
    delete headers['Content-Length'];
    fs.close(fd, () => {});
    response.writeHead(304, headers).end();
    return;
  }
  response.writeHead(200, headers);
  if (request.method === 'HEAD') {
    fs.close(fd, () => {});
    response.end();
    return;
  }
  // pipeline closes the file when the client goes away halfway, and waits while it reads slowly.
  pipeline(fs.createReadStream(null, { fd }), response, () => {});
}

// onError(error) hears a failure to listen (port in use, no permission); without it the
// server's 'error' event is left to the caller.
function serve(folder, port, onListening, onError) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      refuse(response, 405, 'method not allowed: only GET and HEAD are served\n',
             { Allow: 'GET, HEAD' });
      return;
    }
    const { file, status, line } = resolve(root, request.url);
    if (!file) {
      refuse(response, status, line);
      return;
    }
    const accepted = acceptedEncodings(request.headers['accept-encoding']);
    const [encoding, suffix] = encodings.find(([name, ext]) =>
      accepted.has(name) && isRegularFile(file + ext)) || [null, ''];
    // Non-blocking, so a named pipe in the folder cannot stall the server's file threads.
    fs.open(file + suffix, fs.constants.O_RDONLY | fs.constants.O_NONBLOCK, (openError, fd) => {
      if (openError) {
        refuse(response, 404, 'not found\n');
        return;
      }
      fs.fstat(fd, (statError, stats) => {
        if (statError || !stats.isFile()) {
          fs.close(fd, () => {});
          refuse(response, 404, 'not found\n');
          return;
        }
        send(request, response, file, fd, stats, encoding);
      });
    });
  });
  if (onError) server.on('error', onError);
  server.listen(port, '127.0.0.1', () => onListening(server, server.address().port));
  return server;
}

module.exports = { serve, parsePort };

if (require.main === module) {
  const folder = process.argv[2];
  if (!folder || !['brindlewick.html', 'index.html'].some((f) => fs.existsSync(path.join(folder, f)))) {
    console.error('serve: no browser build in ' + (folder || '(no folder given)') + '; run ./dev web');
    process.exit(2);
  }
  const portText = process.argv[3] === undefined ? '8080' : process.argv[3];
  const port = parsePort(portText);
  if (port === null) {
    console.error(`serve: the port '${portText}' is not a whole number from 0 to 65535`);
    process.exit(2);
  }
  const failed = (error) => {
    const why = error.code === 'EADDRINUSE' ? 'it is in use; try another, e.g. PORT=9000 ./dev web'
      : error.code === 'EACCES' ? 'this user may not listen on it'
        : error.message;
    console.error(`serve: cannot listen on 127.0.0.1 port ${port}: ${why}`);
    process.exit(2);
  };
  serve(folder, port, (server, boundPort) => {
    console.log('Brindlewick is served at http://127.0.0.1:' + boundPort + '/ (Ctrl+C stops it)');
  }, failed);
}
