// The release folder's checks in headless Chromium, on 127.0.0.1 with a fresh profile:
//   - the Chinese and Japanese of the policy texts are drawn (the page's fallback face), as in the
//     native game;
//   - the web app manifest gives no installability errors (Page.getInstallabilityErrors), and
//     its id names the game whatever the release;
//   - the page asks the browser to keep its storage on the first tap;
//   - after one load, with the server gone, the page starts from the service worker's cache and
//     plays: the consent's OK leads to the menu, as it does online in a browser of its own; the
//     privacy policy page opens from the cache too;
//   - a host halfway through uploading a rebuilt version (its new script cut short; or every
//     file but the page, which is still the old one) keeps the cached version: it still starts
//     with the server gone and the browser's own cache cleared;
//   - a rebuilt version put on the server replaces the cached one: the start after the one that
//     found it runs the new version, and the old files are gone from the cache;
//   - two copies of the game on one host, in two folders, keep their caches apart: the second
//     one's start leaves the first one playable offline.
//   node web/release_check.js NATIVE_BINARY WEB_BUILD_FOLDER RELEASE_FOLDER OUT_FOLDER
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Chromium } = require('./chromium');
const png = require('./png');
const { serve } = require('./serve');

const [nativeBinary, webBuild, release, outFolder] = process.argv.slice(2);
if (!nativeBinary || !webBuild || !release || !outFolder) {
  console.error('usage: node web/release_check.js NATIVE_BINARY WEB_BUILD_FOLDER RELEASE_FOLDER OUT_FOLDER');
  process.exit(2);
}
const width = 540, height = 960;
const threshold = 48, mostDiffering = 0.02, mostMean = 4;  // as web/chromium_check.js
const ok = 'Canvas/Transition/PolicyWindowPortrait/okButton';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const versionOf = (folder) => /VERSION = '([0-9a-f]+)'/.exec(fs.readFileSync(path.join(folder, 'sw.js'), 'utf8'))[1];

let failures = 0;
function report(name, passed, detail) {
  console.log('release ' + name + ': ' + (passed ? 'ok' : 'FAILED') + (detail ? ' (' + detail + ')' : ''));
  if (!passed) ++failures;
}

// The native game on a fresh data folder: where the consent's OK is.
function nativeOk(shot) {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'bw-release-native-'));
  const script = path.join(outFolder, 'native-offline.script');
  fs.writeFileSync(script, 'wait 1.0\ndump ' + ok + '\ntap ' + ok + '\nwait 2.5\nscreenshot ' + shot + '\n' +
    'expect Canvas/startMenu/play/playCaption.Text.text == PLAY\n');
  try {
    const out = execFileSync(path.resolve(nativeBinary), ['--headless', '--seed', '1', '--data-dir', dataDir,
      '--script', script, '--window', width + 'x' + height], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
    return JSON.parse(out.slice(out.indexOf('\n{') + 1, out.indexOf('\n}') + 2)).rect;
  } finally {
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
}

// The consent window in Japanese, whose characters come from the fallback face.
function nativeJapanese(shot) {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'bw-release-native-'));
  const script = path.join(outFolder, 'native-japanese.script');
  fs.writeFileSync(script, 'wait 2.5\nscreenshot ' + shot + '\n' +
    'expect Canvas/Transition/PolicyWindowPortrait.activeSelf == true\n');
  try {
    execFileSync(path.resolve(nativeBinary), ['--headless', '--seed', '1', '--data-dir', dataDir, '--lang', 'ja',
      '--script', script, '--window', width + 'x' + height], { stdio: 'ignore' });
  } finally {
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
}

function compared(expected, actual) {
  const diff = png.compare(png.decode(expected), png.decode(actual), threshold);
  return { same: diff.differing <= mostDiffering && diff.mean <= mostMean,
           detail: (100 * diff.differing).toFixed(2) + '% of the pixels differ' };
}

// A version built again: the same build with one byte more in its script, so every name that
// depends on it changes.
function rebuilt() {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'bw-release-rebuilt-'));
  for (const name of ['brindlewick.html', 'brindlewick.wasm', 'brindlewick.data', 'privacy.html'])
    fs.copyFileSync(path.join(webBuild, name), path.join(copy, name));
  fs.writeFileSync(path.join(copy, 'brindlewick.js'), fs.readFileSync(path.join(webBuild, 'brindlewick.js'), 'utf8') + '\n');
  const folder = copy + '-release';
  execFileSync(process.execPath, [path.join(__dirname, 'release.js'), copy, folder], { stdio: 'ignore' });
  fs.rmSync(copy, { recursive: true, force: true });
  return folder;
}

// The newer release as a host halfway through its upload has it: every file linked, then some
// changed by change(folder).
function uploadedHalfway(newer, change) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'bw-release-halfway-'));
  for (const name of fs.readdirSync(newer)) fs.symlinkSync(path.join(newer, name), path.join(folder, name));
  change(folder);
  return folder;
}

// The script rebuilt() changed: its name is new to the browser, as a file halfway up is.
const scriptOf = (folder) => fs.readdirSync(folder).find((n) => /^brindlewick\.[0-9a-f]{10}\.js$/.test(n));

// The new script cut to half its length, its precompressed copies not there yet.
function cutShort(newer) {
  return uploadedHalfway(newer, (folder) => {
    const script = scriptOf(folder);
    const bytes = fs.readFileSync(path.join(newer, script));
    for (const name of [script, script + '.br', script + '.gz']) fs.rmSync(path.join(folder, name), { force: true });
    fs.writeFileSync(path.join(folder, script), bytes.subarray(0, bytes.length >> 1));
  });
}

// Everything uploaded but the page, which is the older release's.
function pageLast(newer, older) {
  return uploadedHalfway(newer, (folder) => {
    for (const name of ['index.html', 'index.html.br', 'index.html.gz']) {
      fs.rmSync(path.join(folder, name), { force: true });
      if (fs.existsSync(path.join(older, name))) fs.copyFileSync(path.join(older, name), path.join(folder, name));
    }
  });
}

const cacheOf = (version) => '(k) => k.some((key) => key.endsWith("' + version + '"))';

function listen(folder, port) {
  return new Promise((resolve) => { const s = serve(folder, port, (server, p) => resolve({ server, port: p })); return s; });
}
function stop(server) {
  server.closeAllConnections();
  return new Promise((resolve) => server.close(resolve));
}

async function started(browser, url) {
  await browser.open(url);
  await browser.waitFor('typeof Module !== "undefined" && Module.bwFrames > 0', 90);
}

// A fresh start with the consent's OK tapped, and the picture of what follows.
async function tapOk(browser, url, rect, shot) {
  await started(browser, url);
  await sleep(1000);
  const [x, y, w, h] = rect;
  await browser.click(x + w / 2, height - (y + h / 2));
  await sleep(2500);
  await browser.screenshot(shot);
}

// A start with the server gone and the browser's own cache cleared: only the service worker's
// cache can give the page and its files. The version that started, or the reason none did.
async function offlineStart(browser, url) {
  await browser.send('Network.clearBrowserCache');
  try {
    await started(browser, url);
    return await browser.evaluate('Module.bwVersion');
  } catch (error) {
    return 'none (' + error.message.split('\n')[0].slice(0, 120) + ')';
  }
}

// The worker of a half-uploaded version on the server must give up on it: the cached version
// still plays offline afterwards, and its cache is the only one.
async function keptThrough(browser, folder, port, version, newVersion) {
  const { server } = await listen(folder, port);
  const seen = [];
  server.on('request', (request) => seen.push(request.url));
  const base = 'http://127.0.0.1:' + port + '/';
  try {
    await started(browser, base + '?seed=1');
    // The new worker has fetched the script, which the rebuilt version has anew; then it is
    // either gone or in use.
    const newScript = scriptOf(folder);
    for (let i = 0; i < 600 && !seen.includes('/' + newScript); ++i) await sleep(100);
    await browser.waitFor('navigator.serviceWorker.getRegistration().then((r) => !r.installing && !r.waiting)', 60);
    await sleep(1000);
  } catch (error) {
    return error.message.split('\n')[0];
  } finally {
    await stop(server);
  }
  const keys = await browser.evaluate('caches.keys()');
  const ran = await offlineStart(browser, base + '?seed=1');
  const newerKept = keys.some((k) => k.endsWith(newVersion));
  return ran === version && !newerKept && keys.length === 1 ? null
    : 'the caches ' + JSON.stringify(keys) + '; offline, version ' + ran + ' started';
}

// Two copies of the game in two folders of one host, an older and a newer version: with both
// started once, the first still plays offline.
async function twoCopies(release, newer, version, newVersion) {
  const host = fs.mkdtempSync(path.join(os.tmpdir(), 'bw-release-host-'));
  fs.symlinkSync(path.resolve(release), path.join(host, 'a'));
  fs.symlinkSync(newer, path.join(host, 'b'));
  let { server, port } = await listen(host, 0);
  const base = 'http://127.0.0.1:' + port + '/';
  const browser = await Chromium.launch({ width, height });
  try {
    await started(browser, base + 'a/?seed=1');
    await browser.waitFor('navigator.serviceWorker.controller !== null', 60);
    await browser.waitFor('caches.keys().then(' + cacheOf(version) + ')', 60);
    await started(browser, base + 'b/?seed=1');
    await browser.waitFor('navigator.serviceWorker.controller !== null', 60);
    await browser.waitFor('caches.keys().then(' + cacheOf(newVersion) + ')', 60);
    await sleep(1000);
    await stop(server);
    server = null;
    const keys = await browser.evaluate('caches.keys()');
    const ran = await offlineStart(browser, base + 'a/?seed=1');
    return { passed: ran === version && keys.length === 2,
             detail: 'the caches ' + JSON.stringify(keys) + '; /a/ offline started version ' + ran };
  } catch (error) {
    return { passed: false, detail: error.message.split('\n')[0] };
  } finally {
    await browser.close();
    if (server) await stop(server);
    fs.rmSync(host, { recursive: true, force: true });
  }
}

(async () => {
  fs.mkdirSync(outFolder, { recursive: true });
  const okRect = nativeOk(path.join(path.resolve(outFolder), 'native-menu.png'));
  const japaneseShot = path.join(path.resolve(outFolder), 'native-japanese.png');
  nativeJapanese(japaneseShot);
  const newer = rebuilt();
  let { server, port } = await listen(release, 0);
  const base = 'http://127.0.0.1:' + port + '/';
  // The same steps online, in a browser of its own: what the offline start must show.
  const online = path.join(outFolder, 'web-online-menu.png');
  const first = await Chromium.launch({ width, height });
  try {
    // Counts the page's requests to keep its storage (a fresh profile is never granted it).
    await first.send('Page.addScriptToEvaluateOnNewDocument', { source:
      'window.bwPersistAsked = 0; (function (storage) { var persist = storage.persist.bind(storage);' +
      ' storage.persist = function () { ++window.bwPersistAsked; return persist(); }; })(navigator.storage);' });
    await tapOk(first, base + '?seed=1', okRect, online);
    const asked = await first.evaluate('window.bwPersistAsked');
    report('storage kept', asked === 1, 'the page asked the browser to keep its storage ' + asked +
      ' time(s), on the first tap');
  } finally {
    await first.close();
  }
  const browser = await Chromium.launch({ width, height });
  try {
    await started(browser, base + '?seed=1&lang=ja');
    await sleep(2500);
    const japanese = path.join(outFolder, 'web-japanese.png');
    await browser.screenshot(japanese);
    const ja = compared(japaneseShot, japanese);
    report('Japanese text', ja.same, 'the consent in Japanese, beside the native game\'s: ' + ja.detail);
    const errors = (await browser.send('Page.getInstallabilityErrors')).installabilityErrors;
    report('manifest installability', errors.length === 0,
      errors.length ? errors.map((e) => e.errorId).join(', ') : 'no errors');
    const { appId } = await browser.send('Page.getAppId');
    report('manifest id', appId === base + 'brindlewick', 'the installed game is ' + appId);
    await browser.waitFor('navigator.serviceWorker.controller !== null', 60);
    const version = versionOf(release);

    // Offline: nothing answers on the port any more.
    await stop(server);
    const shot = path.join(outFolder, 'web-offline-menu.png');
    await tapOk(browser, base + '?seed=1', okRect, shot);
    const menu = compared(online, shot);
    report('offline play', menu.same && await browser.evaluate('Module.bwVersion') === version,
      'started from the cache, the consent\'s OK led to the menu as online: ' + menu.detail +
      '; pictures in ' + outFolder);

    // The privacy policy page, as the game's link opens it: its own page, from the cache.
    await browser.open(base + 'privacy.html');
    await browser.waitFor('document.readyState === "complete"', 30);
    const policy = await browser.evaluate('[document.querySelector("#en h1") && ' +
      'document.querySelector("#en h1").textContent, !!document.querySelector("canvas")].join("|")');
    report('offline policy page', /privacy policy\|false$/.test(policy),
      'privacy.html with the server gone: "' + policy + '"');

    // The rebuilt version halfway up on the same address: the cached one stays.
    const newVersion = versionOf(newer);
    for (const [name, make] of [['half-upload', () => cutShort(newer)], ['page-last upload', () => pageLast(newer, release)]]) {
      const folder = make();
      const why = await keptThrough(browser, folder, port, version, newVersion);
      fs.rmSync(folder, { recursive: true, force: true });
      report(name, why === null, why || 'refused the newer version, ' + version + ' kept and started offline');
    }

    // The rebuilt version on the same address, whole.
    ({ server } = await listen(newer, port));
    await started(browser, base + '?seed=1');
    const found = await browser.evaluate('Module.bwVersion');
    await browser.waitFor('caches.keys().then((k) => k.length === 1 && k[0].endsWith("' + newVersion + '"))', 60);
    await started(browser, base + '?seed=1');
    const next = await browser.evaluate('Module.bwVersion');
    report('update', version !== newVersion && found === version && next === newVersion,
      'the start that found ' + newVersion + ' ran ' + found + ', the next one ran ' + next);
    const problems = browser.console.filter((l) => /exception|abort|\[error\]/i.test(l));
    report('page console', problems.length === 0, problems.join(' | '));
  } finally {
    await browser.close();
    await stop(server);
  }
  try {
    const copies = await twoCopies(release, newer, versionOf(release), versionOf(newer));
    report('two copies on one host', copies.passed, copies.detail);
  } finally {
    fs.rmSync(newer, { recursive: true, force: true });
  }
  console.log('release: ' + (11 - failures) + ' passed, ' + failures + ' failed');
  process.exit(failures ? 1 : 0);
})().catch((e) => { console.error('release check: ' + e.message); process.exit(1); });
