// The browser check: serves the browser build on 127.0.0.1, plays the first steps of a fresh
// install in headless Chromium with the mouse (the consent's OK, then PLAY), and compares the
// page with the native headless game's screenshot of the same state. A reload must then skip
// the consent: the settings live in the browser's storage. Then, as a phone (touch), a free game on the cow is milked full, a product made and shared: the picture must
// arrive as a PNG download like the native game's, and the sentence on the clipboard. Last, a
// notch and a home indicator keep the game scene's top bar and banner clear of them.
//   node web/chromium_check.js NATIVE_BINARY WEB_BUILD_FOLDER OUT_FOLDER
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Chromium } = require('./chromium');
const png = require('./png');
const { serve } = require('./serve');

const [nativeBinary, webFolder, outFolder] = process.argv.slice(2);
if (!nativeBinary || !webFolder || !outFolder) {
  console.error('usage: node web/chromium_check.js NATIVE_BINARY WEB_BUILD_FOLDER OUT_FOLDER');
  process.exit(2);
}
const width = 540, height = 960;
// Colours may differ a little (the page draws through WebGL, the native run in software), so
// a pixel counts as different only past this much in a channel, and a few may.
const threshold = 48, mostDiffering = 0.02, mostMean = 4;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const steps = [
  { wait: 1.0, tap: 'Canvas/Transition/PolicyWindowPortrait/okButton' },
  { wait: 2.5, tap: 'Canvas/startMenu/play/playButton' },
];
const settle = 3.0;

// Splits the runner's pretty-printed dumps, one object per dump.
function dumps(text) {
  const found = [];
  let current = null;
  for (const line of text.split('\n')) {
    if (line === '{') current = [line];
    else if (current) {
      current.push(line);
      if (line === '}') { found.push(JSON.parse(current.join('\n'))); current = null; }
    }
  }
  return found;
}

// The native game plays the steps and tells where each target was.
function nativeRun(shot, dataDir, script, switches = ['--window', width + 'x' + height]) {
  const file = path.join(outFolder, path.basename(shot, '.png') + '.script');
  fs.writeFileSync(file, script);
  const out = execFileSync(path.resolve(nativeBinary),
    ['--headless', '--seed', '1', '--data-dir', dataDir, '--script', file, ...switches],
    { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  return dumps(out);
}

// The share: milked full with 51 strokes, Yes, cheese, share.
const shareTaps = ['Canvas/gameMenu/popup_/POP_Body/Yes_Button', '@callButton[5]',
                   'Canvas/gameMenu/share_/shareButton'];
const teat = 'Canvas/gameMenu/layer_2/teat_2';

function nativeShare(dataDir) {
  let script = 'frames 2\ndump ' + teat + '\nrepeat 51\n  drag ' + teat + ' 0 -80 0.2\n  wait 0.15\nend\nwait 0.6\n';
  for (const tap of shareTaps) script += 'dump ' + tap + '\ntap ' + tap + '\nwait 0.8\n';
  script += 'waituntil AdOverlay/Toast.activeSelf == true 2\n' +
            'expect AdOverlay/Toast/Label.Text.text contains img_\n';
  const places = nativeRun('native-share.png', dataDir, script,
    ['--window', width + 'x' + height, '--scene', '3', '--mode', 'free', '--animal', '1']);
  const picture = fs.readdirSync(dataDir).find((f) => /^img_\d+\.png$/.test(f));
  if (!picture) throw new Error('the native share wrote no picture');
  return { places, picture: path.join(dataDir, picture) };
}

async function phoneShare(base, native) {
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'bw-chromium-downloads-'));
  const phone = await Chromium.launch({ width, height, phone: true });
  const centre = (r) => [r[0] + r[2] / 2, height - (r[1] + r[3] / 2)];
  let ok = true;
  try {
    await phone.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads }, null);
    await phone.send('Browser.grantPermissions', { origin: base.replace(/\/$/, ''),
      permissions: ['clipboardReadWrite', 'clipboardSanitizedWrite'] }, null);
    await phone.open(base + '?seed=1&scene=3&mode=free&animal=1');
    await phone.waitFor('Module.bwFrames > 0', 60);
    await sleep(300);
    const [tx, ty] = centre(native.places[0].rect);
    for (let i = 0; i < 51; ++i) {
      await phone.swipe(tx, ty, 0, 80, 6);
      await sleep(100);
    }
    await sleep(600);
    for (let i = 0; i < shareTaps.length; ++i) {
      const [x, y] = centre(native.places[i + 1].rect);
      await phone.swipe(x, y, 0, 0, 1);
      await sleep(800);
    }
    const deadline = Date.now() + 5000;
    let file;
    while (!(file = fs.readdirSync(downloads).find((f) => /^img_\d+\.png$/.test(f))) && Date.now() < deadline)
      await sleep(100);
    await phone.screenshot(path.join(outFolder, 'web-share.png'));
    if (!file) {
      console.log('chromium share: FAILED, no picture was downloaded (page in ' + outFolder + '/web-share.png)');
      return false;
    }
    fs.copyFileSync(path.join(downloads, file), path.join(outFolder, 'web-shared-picture.png'));
    fs.copyFileSync(native.picture, path.join(outFolder, 'native-shared-picture.png'));
    ok = verdict('share downloads the picture', native.picture, path.join(downloads, file)) && ok;
    const copied = await phone.evaluate('navigator.clipboard.readText()');
    const copiedOk = /Cheese/.test(copied);
    console.log('chromium share copies the sentence: ' + (copiedOk ? 'ok' : 'FAILED') + ' ("' + copied + '")');
    ok = ok && copiedOk;
  } finally {
    await phone.close();
    fs.rmSync(downloads, { recursive: true, force: true });
  }
  return ok;
}

// Mean difference per channel between the rows [fromA, fromA + rows) of `a` and the rows
// [fromB, fromB + rows) of `b` (top row 0), pictures of one width.
function bandDifference(a, b, fromA, fromB, rows) {
  let total = 0;
  const stride = a.width * 4;
  for (let r = 0; r < rows; ++r)
    for (let i = 0; i < stride; ++i) {
      if (i % 4 === 3) continue;
      total += Math.abs(a.pixels[(fromA + r) * stride + i] - b.pixels[(fromB + r) * stride + i]);
    }
  return total / (rows * a.width * 3);
}

// A phone with a notch and a home indicator (Chromium emulates neither: the page's variables
// are set as its env(safe-area-inset-*) would set them): the game's top bar moves down by the
// notch, the banner up by the indicator, and nothing else changes their look.
async function notch(base) {
  const w = 390, h = 844, top = 47, bottom = 34, band = 40;
  const phone = await Chromium.launch({ width: w, height: h, phone: true });
  try {
    await phone.open(base + '?seed=1&scene=3&mode=free&animal=1&ads=filled');
    await phone.waitFor('Module.bwFrames > 0', 60);
    await sleep(2500);
    const plainFile = path.join(outFolder, 'web-no-notch.png');
    await phone.screenshot(plainFile);
    await phone.evaluate("(function () { var s = document.documentElement.style;" +
      " s.setProperty('--bw-safe-top', '" + top + "px');" +
      " s.setProperty('--bw-safe-bottom', '" + bottom + "px'); return 1; })()");
    await sleep(800);
    const notchFile = path.join(outFolder, 'web-notch.png');
    await phone.screenshot(notchFile);
    const plain = png.decode(plainFile), notched = png.decode(notchFile);
    const bar = bandDifference(notched, plain, top, 0, band);
    const barUnmoved = bandDifference(notched, plain, 0, 0, band);
    const banner = bandDifference(notched, plain, h - bottom - band, h - band, band);
    const ok = bar <= mostMean && banner <= mostMean && barUnmoved > mostMean;
    console.log('chromium notch: ' + (ok ? 'ok' : 'FAILED') + ' (top bar moved down ' + top +
                ' px: difference ' + bar.toFixed(2) + ', left in place: ' + barUnmoved.toFixed(2) +
                '; banner moved up ' + bottom + ' px: ' + banner.toFixed(2) + '; pictures in ' +
                outFolder + ')');
    return ok;
  } finally {
    await phone.close();
  }
}

function verdict(name, nativeShot, webShot) {
  const diff = png.compare(png.decode(nativeShot), png.decode(webShot), threshold);
  const ok = diff.differing <= mostDiffering && diff.mean <= mostMean;
  console.log('chromium ' + name + ': ' + (ok ? 'ok' : 'FAILED') + ' (' +
              (100 * diff.differing).toFixed(2) + '% of the pixels differ, mean difference ' +
              diff.mean.toFixed(2) + '; pictures in ' + outFolder + ')');
  return ok;
}

(async () => {
  fs.mkdirSync(outFolder, { recursive: true });
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'bw-chromium-native-'));
  const nativeShot = path.join(path.resolve(outFolder), 'native-selection.png');
  const reloadShot = path.join(path.resolve(outFolder), 'native-menu.png');
  let script = '';
  for (const step of steps) script += 'wait ' + step.wait + '\ndump ' + step.tap + '\ntap ' + step.tap + '\n';
  script += 'wait ' + settle + '\nscreenshot ' + nativeShot + '\n' +
            'expect Canvas/selectionMenu/title/Text.Text.text == "Choose an animal"\n' +
            'expect prefs:PrivacyPolicyAccepted == 1\n';
  const places = nativeRun(nativeShot, dataDir, script);
  if (places.length !== steps.length) throw new Error('the native run did not show every target');
  // The second start on the same folder: the menu, without the consent.
  nativeRun(reloadShot, dataDir, 'wait ' + settle + '\nscreenshot ' + reloadShot + '\n' +
            'expect Canvas/startMenu/play/playCaption.Text.text == PLAY\n');
  fs.rmSync(dataDir, { recursive: true, force: true });
  const shareDir = fs.mkdtempSync(path.join(os.tmpdir(), 'bw-chromium-share-'));
  const native = nativeShare(shareDir);

  let server;
  const port = await new Promise((resolve) => { server = serve(webFolder, 0, (s, p) => resolve(p)); });
  let browser = await Chromium.launch({ width, height });
  let ok = true;
  try {
    await browser.open('http://127.0.0.1:' + port + '/?seed=1');
    await browser.waitFor('Module.bwFrames > 0', 60);
    for (let i = 0; i < steps.length; ++i) {
      await sleep(steps[i].wait * 1000);
      const [x, y, w, h] = places[i].rect;  // window pixels, y up
      await browser.click(x + w / 2, height - (y + h / 2));
    }
    await sleep(settle * 1000);
    const webShot = path.join(outFolder, 'web-selection.png');
    await browser.screenshot(webShot);
    ok = verdict('selection', nativeShot, webShot) && ok;

    await browser.reload();
    await browser.waitFor('Module.bwFrames > 0', 60);
    await sleep(settle * 1000);
    const webReload = path.join(outFolder, 'web-menu.png');
    await browser.screenshot(webReload);
    ok = verdict('reload keeps the settings', reloadShot, webReload) && ok;
    const errors = browser.console.filter((l) => /exception|abort|\[error\]/i.test(l));
    if (errors.length) {
      ok = false;
      console.log('chromium page: FAILED, it reported errors:\n  ' + errors.join('\n  '));
    }
    await browser.close();
    browser = null;
    ok = (await phoneShare('http://127.0.0.1:' + port + '/', native)) && ok;
    ok = (await notch('http://127.0.0.1:' + port + '/')) && ok;
  } finally {
    if (browser) await browser.close();
    server.close();
    fs.rmSync(shareDir, { recursive: true, force: true });
  }
  process.exit(ok ? 0 : 1);
})().catch((e) => { console.error('chromium check: ' + e.message); process.exit(1); });
