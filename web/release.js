// Makes the browser release: a folder any static web host can serve. Every file but the page,
// the service worker and the web app manifest carries a hash of its content in its name (so a
// host may keep it forever), each has precompressed .gz and .br copies beside it, and the page
// comes with the manifest, the game's icon, and a service worker that keeps the game for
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

const manifestName = 'manifest.webmanifest';
const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

// The name carries the first ten hex digits of the content's SHA-256, which the service worker
// checks.
function hashed(name, bytes) {
  const hash = sha256(bytes).slice(0, 10);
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
    // The icon leaves its emblem a margin wide enough for a round mask too.
    icons.push(Object.assign({}, icons[1], { purpose: 'maskable' }));
    // One name and place in every release, so that an installed game stays the same app; its
    // id says so, whatever start_url becomes.
    const manifest = Buffer.from(JSON.stringify({
      id: 'brindlewick', name: 'Brindlewick', short_name: 'Brindlewick',
      description: 'Milk the farm animals: drag the teats down and fill the bucket.',
      start_url: './', scope: './', display: 'standalone', orientation: 'portrait',
      background_color: background, theme_color: theme, icons,
    }, null, 1) + '\n');
    fs.writeFileSync(path.join(staging, manifestName), manifest);
    const fixed = { [manifestName]: sha256(manifest) };

    // The game's own pages keep their names (the game opens them by their relative address);
    // the worker checks them against their hashes, as the manifest.
    for (const name of ownPages) {
      const bytes = fs.readFileSync(path.join(build, name));
      fs.writeFileSync(path.join(staging, name), bytes);
      fixed[name] = sha256(bytes);
    }

    // The version covers every byte the worker serves: the files, the page and the worker itself.
    const placeholder = '0'.repeat(12);
    const version = sha256([...Object.values(files).sort(), ...Object.values(fixed),
      releasePage(page, files, placeholder), serviceWorker(placeholder, files, fixed)].join('\n')).slice(0, 12);
    fs.writeFileSync(path.join(staging, 'index.html'), releasePage(page, files, version));
    fs.writeFileSync(path.join(staging, 'sw.js'), serviceWorker(version, files, fixed));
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
  execFileSync('wasm-opt', ['-O3', '--enable-tail-call', '--enable-exception-handling',
    '--enable-bulk-memory', '--enable-sign-ext', '--enable-mutable-globals', '--enable-nontrapping-float-to-int',
    '--strip-debug', '--strip-producers', wasm, '-o', result]);
  const bytes = fs.readFileSync(result);
  fs.rmSync(result);
  return bytes;
}

function releasePage(page, files, version) {
  let html = fs.readFileSync(page, 'utf8');
  const head = '<link rel="manifest" href="' + manifestName + '">\n' +
    // The service worker keeps this page only for the version it names.
    '<meta name="brindlewick-version" content="' + version + '">\n' +
    '<meta name="theme-color" content="' + theme + '">\n' +
    '<link rel="icon" type="image/png" sizes="192x192" href="' + files['icon-192.png'] + '">\n' +
    '<link rel="apple-touch-icon" href="' + files['icon-192.png'] + '">\n';
  html = html.replace('</head>', head + '</head>');
  // The runtime asks for its files by their built names; they are found under the hashed ones.
  const locate = '<script>\n' +
    '  var bwFiles = ' + JSON.stringify(files) + ';\n' +
    '  Module.locateFile = function (name) { return bwFiles[name] || name; };\n' +
    '  Module.bwVersion = ' + JSON.stringify(version) + ';\n' +
    '  // The unlocks live in the browser\'s storage: ask it, on the first tap, not to evict them\n' +
    '  // when space runs short (a browser that asks the player does so in context).\n' +
    "  if (navigator.storage && navigator.storage.persist) {\n" +
    "    addEventListener('pointerdown', function () {\n" +
    '      navigator.storage.persisted().then(function (kept) { return kept || navigator.storage.persist(); })\n' +
    "        .catch(function (error) { console.warn('Brindlewick: storage may be evicted (' + error + ')'); });\n" +
    '    }, { once: true });\n' +
    '  }\n' +
    // The worker fetches the page and the icons again as it installs: after the first frame,
    // so that a first visit's start does not wait for them.
    "  Module.onFirstFrame = function () {\n" +
    "    if (!('serviceWorker' in navigator)) return;\n" +
    "    navigator.serviceWorker.register('sw.js').catch(function (error) {\n" +
    "      console.warn('Brindlewick: no offline play (' + error + ')');\n" +
    '    });\n' +
    '  };\n' +
    // The script, the code and the data are asked for together (not the code after the script
    // has come), once the page has shown its loading line: so that line is not held up by them.
    '  Module.asksForFiles = true;\n' +
    '  (function () {\n' +
    '    var asked = false;\n' +
    '    var ask = function () {\n' +
    '      if (asked) return;\n' +
    '      asked = true;\n' +
    '      [bwFiles["brindlewick.wasm"], bwFiles["brindlewick.data"]].forEach(function (href) {\n' +
    "        var link = document.createElement('link');\n" +
    "        link.rel = 'preload'; link.as = 'fetch'; link.crossOrigin = 'anonymous'; link.href = href;\n" +
    '        document.head.appendChild(link);\n' +
    '      });\n' +
    "      var script = document.createElement('script');\n" +
    '      script.src = bwFiles["brindlewick.js"];\n' +
    '      document.body.appendChild(script);\n' +
    '      Module.makeDrawingContext();\n' +
    '    };\n' +
    '    requestAnimationFrame(function () { setTimeout(ask, 0); });\n' +
    '    setTimeout(ask, 200);  // a page opened in the background paints no frame\n' +
    '  })();\n' +
    '</script>\n';
  const script = /<script async type="text\/javascript" src="brindlewick\.js"><\/script>/;
  if (!script.test(html)) throw new Error(page + ' has no script tag for brindlewick.js');
  return html.replace(script, locate);
}

// Cache-first for every file of this version; a new worker (a new version on the host) fetches
// its files while the game plays, takes over at once and drops the old files, so the next
// start is the new version. Each file is checked before the version is kept: a hashed one
// against the hash in its name, the manifest against its hash here, the page by the version it
// names. A host halfway through an upload fails the check, and the version in use keeps running
// until the next start finds the whole of the new one.
function serviceWorker(version, files, fixed) {
  return `'use strict';
const VERSION = '${version}';
// Caches belong to the whole origin: the scope in their names keeps two copies of the game on
// one host apart.
const PREFIX = 'brindlewick ' + self.registration.scope + ' ';
const CACHE = PREFIX + VERSION;
const HASHED = ${JSON.stringify(Object.values(files))};
const FIXED = ${JSON.stringify(fixed)};
const PAGE = './';
const OWN_PAGES = ${JSON.stringify(ownPages)};

async function sha256(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
}

function belongs(name, bytes) {
  if (name === PAGE) {
    return Promise.resolve(new TextDecoder().decode(bytes)
      .includes('<meta name="brindlewick-version" content="' + VERSION + '">'));
  }
  const hash = FIXED[name] || /\.([0-9a-f]{10})\.[a-z]+$/.exec(name)[1];
  return sha256(bytes).then((got) => got.startsWith(hash));
}

// The response for name when it belongs to this version; the browser's own cache may hold a
// half-written copy, so the host is asked again once before giving up.
async function checked(name) {
  for (const cache of [name === PAGE ? 'no-cache' : 'default', 'reload']) {
    const response = await fetch(name, { cache });
    if (response.ok && await belongs(name, await response.clone().arrayBuffer())) return response;
  }
  throw new Error(name + ' on the host is not the one of version ' + VERSION);
}

// Every file checked before any is kept, so that a version is cached whole or not at all.
async function install() {
  const names = [PAGE, ...Object.keys(FIXED), ...HASHED];
  const responses = await Promise.all(names.map(checked));
  const cache = await caches.open(CACHE);
  try {
    await Promise.all(names.map((name, i) => cache.put(name, responses[i])));
  } catch (error) {
    await caches.delete(CACHE);
    throw error;
  }
}

// This scope's other versions go, and a cache named without a scope when it holds this scope's
// page; every other copy's caches stay.
async function dropOthers() {
  const page = new URL(PAGE, self.registration.scope).href;
  for (const key of await caches.keys()) {
    if (key === CACHE || !key.startsWith('brindlewick')) continue;
    const ours = key.startsWith(PREFIX) ||
      (!key.includes(' ') && (await (await caches.open(key)).match(page)) !== undefined);
    if (ours) await caches.delete(key);
  }
}

self.addEventListener('install', (event) => {
  event.waitUntil(install().then(() => self.skipWaiting()));
});
self.addEventListener('activate', (event) => {
  event.waitUntil(dropOthers().then(() => self.clients.claim()));
});
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  // The page is one file whatever its address carries (?lang=ru&seed=2); the game's other
  // pages are their own.
  const own = OWN_PAGES.some((name) => new URL(event.request.url).pathname.endsWith('/' + name));
  const page = event.request.mode === 'navigate' && !own;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(page ? PAGE : event.request, { ignoreSearch: page }))
    .then((hit) => hit || fetch(event.request)));
});
`;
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
