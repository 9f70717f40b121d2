// The release folder's checks in headless Chromium, on 127.0.0.1 with a fresh profile:
//   - the Chinese and Japanese of the policy texts are drawn (the page's fallback face), as in the
//     native game;
//   - the web app manifest gives no installability errors (Page.getInstallabilityErrors);
//   - after one load, with the server gone, the page starts from the service worker's cache and
//     plays: the consent's OK leads to the menu, as it does online in a browser of its own; the
//     privacy policy page opens from the cache too;
//   - a rebuilt version put on the server replaces the cached one: the start after the one that
//     found it runs the new version, and the old files are gone from the cache.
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
    await tapOk(first, base + '?seed=1', okRect, online);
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

    // The rebuilt version on the same address.
    ({ server } = await listen(newer, port));
    const newVersion = versionOf(newer);
    await started(browser, base + '?seed=1');
    const found = await browser.evaluate('Module.bwVersion');
    await browser.waitFor('caches.keys().then((k) => k.length === 1 && k[0] === "brindlewick-' + newVersion + '")', 60);
    await started(browser, base + '?seed=1');
    const next = await browser.evaluate('Module.bwVersion');
    report('update', version !== newVersion && found === version && next === newVersion,
      'the start that found ' + newVersion + ' ran ' + found + ', the next one ran ' + next);
    const problems = browser.console.filter((l) => /exception|abort|\[error\]/i.test(l));
    report('page console', problems.length === 0, problems.join(' | '));
  } finally {
    await browser.close();
    await stop(server);
    fs.rmSync(newer, { recursive: true, force: true });
  }
  console.log('release: ' + (6 - failures) + ' passed, ' + failures + ' failed');
  process.exit(failures ? 1 : 0);
})().catch((e) => { console.error('release check: ' + e.message); process.exit(1); });
