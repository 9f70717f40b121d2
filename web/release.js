// Makes the browser release: a folder any static web host can serve. Every file but the page
// and the service worker carries a hash of its content in its name (so a host may keep it
// forever), each has precompressed .gz and .br copies beside it, and the page comes with a web
// app manifest, icons from the game's logo, and a service worker that keeps the game for
// offline play and takes a new version on the next start.
//   node web/release.js WEB_BUILD_FOLDER OUT_FOLDER
'use strict';
const { execFileSync } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');

const [build, out] = process.argv.slice(2);
if (!build || !out) {
  console.error('usage: node web/release.js WEB_BUILD_FOLDER OUT_FOLDER');
  process.exit(2);
}
const root = path.resolve(__dirname, '..');
// The page's colours: the letterbox brown, and the icon's green for the browser's bar.
const background = '#291c14', theme = '#7fbf4d';
// Pages of the game beside its own (the privacy policy), kept for offline reading too.
const ownPages = ['privacy.html'];

function hashed(name, bytes) {
  const hash = crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 10);
  const ext = path.extname(name);
  return path.basename(name, ext) + '.' + hash + ext;
}

function main() {
  const page = path.join(build, 'brindlewick.html');
  if (!fs.existsSync(page)) throw new Error('no browser build in ' + build + ' (run ./dev web)');
  const staging = fs.mkdtempSync(path.join(os.tmpdir(), 'bw-release-'));
  const files = {};  // the built name -> the hashed name
  const add = (name, bytes) => {
    const named = hashed(name, bytes);
    fs.writeFileSync(path.join(staging, named), bytes);
    files[name] = named;
    return named;
  };
  try {
    add('brindlewick.js', fs.readFileSync(path.join(build, 'brindlewick.js')));
    add('brindlewick.data', fs.readFileSync(path.join(build, 'brindlewick.data')));
    add('brindlewick.wasm', optimised(path.join(build, 'brindlewick.wasm'), staging));
    const icons = [];
    for (const size of [192, 512]) {
      const file = path.join(staging, 'icon.png');
      execFileSync(path.join(root, 'packaging/icon.sh'), [file, String(size)]);
      const named = add('icon-' + size + '.png', fs.readFileSync(file));
      fs.rmSync(file);
      icons.push({ src: named, sizes: size + 'x' + size, type: 'image/png', purpose: 'any' });
    }
    // The icon leaves the logo a margin wide enough for a round mask too.
    icons.push(Object.assign({}, icons[1], { purpose: 'maskable' }));
    const manifest = add('manifest.webmanifest', Buffer.from(JSON.stringify({
      name: 'Brindlewick', short_name: 'Brindlewick',
      description: 'Milk the farm animals: drag the teats down and fill the bucket.',
      start_url: './', scope: './', display: 'standalone', orientation: 'portrait',
      background_color: background, theme_color: theme, icons,
    }, null, 1) + '\n'));

    // The game's own pages keep their names (the game opens them by their relative address), so
    // their content counts in the version.
    const versioned = crypto.createHash('sha256').update(Object.values(files).sort().join('\n'));
    for (const name of ownPages) {
      const bytes = fs.readFileSync(path.join(build, name));
      fs.writeFileSync(path.join(staging, name), bytes);
      versioned.update(bytes);
    }
    const version = versioned.digest('hex').slice(0, 12);
    fs.writeFileSync(path.join(staging, 'index.html'), releasePage(page, files, manifest, version));
    fs.writeFileSync(path.join(staging, 'sw.js'), serviceWorker(version, files));
    for (const name of fs.readdirSync(staging)) compress(path.join(staging, name));

    fs.rmSync(out, { recursive: true, force: true });
    fs.mkdirSync(path.dirname(path.resolve(out)), { recursive: true });
    fs.renameSync(staging, out);
    fs.chmodSync(out, 0o755);
  } catch (error) {
    fs.rmSync(staging, { recursive: true, force: true });
    throw error;
  }
  let raw = 0, br = 0;
  for (const name of fs.readdirSync(out)) {
    const size = fs.statSync(path.join(out, name)).size;
    if (name.endsWith('.br')) br += size;
    else if (!name.endsWith('.gz')) raw += size;
  }
  console.log('release: ' + out + ' (version ' + fs.readFileSync(path.join(out, 'sw.js'), 'utf8')
    .match(/VERSION = '([0-9a-f]+)'/)[1] + '; ' + (raw / 1e6).toFixed(2) + ' MB, ' +
    (br / 1e6).toFixed(2) + ' MB as brotli)');
}

// Debian's binaryen shrinks the code a little past what the link did (-O3 comes out smaller
// compressed than -Oz here).
function optimised(wasm, staging) {
  const result = path.join(staging, 'optimised.wasm');
  execFileSync('wasm-opt', ['-O3', '--enable-tail-call', '--enable-bulk-memory',
    '--enable-sign-ext', '--enable-mutable-globals', '--enable-nontrapping-float-to-int',
    '--strip-debug', '--strip-producers', wasm, '-o', result]);
  const bytes = fs.readFileSync(result);
  fs.rmSync(result);
  return bytes;
}

function releasePage(page, files, manifest, version) {
  let html = fs.readFileSync(page, 'utf8');
  // The code and the data are asked for at once with the page, not after its script has come.
  const head = '<link rel="preload" href="' + files['brindlewick.wasm'] + '" as="fetch" crossorigin>\n' +
    '<link rel="preload" href="' + files['brindlewick.data'] + '" as="fetch" crossorigin>\n' +
    '<link rel="manifest" href="' + manifest + '">\n' +
    '<meta name="theme-color" content="' + theme + '">\n' +
    '<link rel="icon" type="image/png" sizes="192x192" href="' + files['icon-192.png'] + '">\n' +
    '<link rel="apple-touch-icon" href="' + files['icon-192.png'] + '">\n';
  html = html.replace('</head>', head + '</head>');
  // The runtime asks for its files by their built names; they are found under the hashed ones.
  const locate = '<script>\n' +
    '  var bwFiles = ' + JSON.stringify(files) + ';\n' +
    '  Module.locateFile = function (name) { return bwFiles[name] || name; };\n' +
    '  Module.bwVersion = ' + JSON.stringify(version) + ';\n' +
    "  if ('serviceWorker' in navigator) {\n" +
    "    navigator.serviceWorker.register('sw.js').catch(function (error) {\n" +
    "      console.warn('Brindlewick: no offline play (' + error + ')');\n" +
    '    });\n' +
    '  }\n' +
    '</script>\n';
  const script = /<script async type="text\/javascript" src="brindlewick\.js"><\/script>/;
  if (!script.test(html)) throw new Error(page + ' has no script tag for brindlewick.js');
  return html.replace(script, locate + '<script async src="' + files['brindlewick.js'] + '"></script>');
}

// Cache-first for every file of this version; a new worker (a new version on the host) fetches
// its files while the game plays, takes over at once and drops the old files, so the next
// start is the new version.
function serviceWorker(version, files) {
  return "'use strict';\n" +
    "const VERSION = '" + version + "';\n" +
    "const CACHE = 'brindlewick-' + VERSION;\n" +
    'const FILES = ' + JSON.stringify(['./', ...ownPages, ...Object.values(files)]) + ';\n' +
    'const PAGES = ' + JSON.stringify(ownPages) + ';\n' +
    "self.addEventListener('install', (event) => {\n" +
    '  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));\n' +
    '});\n' +
    "self.addEventListener('activate', (event) => {\n" +
    '  event.waitUntil(caches.keys().then((keys) => Promise.all(keys\n' +
    "    .filter((key) => key.startsWith('brindlewick-') && key !== CACHE)\n" +
    '    .map((key) => caches.delete(key)))).then(() => self.clients.claim()));\n' +
    '});\n' +
    "self.addEventListener('fetch', (event) => {\n" +
    "  if (event.request.method !== 'GET') return;\n" +
    '  // The page is one file whatever its address carries (?lang=ru&seed=2); the game\'s other\n' +
    '  // pages are their own.\n' +
    "  const own = PAGES.some((name) => new URL(event.request.url).pathname.endsWith('/' + name));\n" +
    "  const page = event.request.mode === 'navigate' && !own;\n" +
    '  event.respondWith(caches.open(CACHE)\n' +
    "    .then((cache) => cache.match(page ? './' : event.request, { ignoreSearch: page }))\n" +
    '    .then((hit) => hit || fetch(event.request)));\n' +
    '});\n';
}

// Brotli and gzip copies, kept only when a tenth smaller at least (not for the PNG icons).
function compress(file) {
  const bytes = fs.readFileSync(file);
  const br = zlib.brotliCompressSync(bytes, { params: {
    [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } });
  const gz = zlib.gzipSync(bytes, { level: 9 });
  if (br.length < 0.9 * bytes.length) fs.writeFileSync(file + '.br', br);
  if (gz.length < 0.9 * bytes.length) fs.writeFileSync(file + '.gz', gz);
}

try {
  main();
} catch (error) {
  console.error('release: ' + error.message);
  process.exit(1);
}
