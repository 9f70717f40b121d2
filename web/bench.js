// The browser's figures, in headless Chromium with the release folder served on 127.0.0.1:
//   web.start             ms from opening the page to the game's first frame: a cold first visit
//                         (a fresh profile: no cache, no service worker), the median of three
//   web.start_cached      the same for a later start, from the service worker's cache
//   web.bytes             compressed bytes a cold first visit transfers, beside the wasm code's
//   web.first_frame_4g    the cold first visit as a phone over 4G (150 ms latency, 9 Mbit/s
//                         down, the CPU 4x slower), beside its floor: those bytes at that
//                         bandwidth after two round trips (the page, then its files); median
//                         of three
//   web.frame             ms of work per frame of the game scene (the cow, free mode), over 5 s
//   node web/bench.js RELEASE_FOLDER
'use strict';
const { Chromium } = require('./chromium');
const { serve } = require('./serve');

const folder = process.argv[2];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const latencyMs = 150, downBitsPerSecond = 9e6, upBitsPerSecond = 4e6, cpuSlowdown = 4;

// Opens the page in a fresh browser and counts what the page's own requests brought.
async function coldStart(url, phone) {
  const browser = await Chromium.launch();
  const transfers = new Map();
  browser.listeners.push((m) => {
    if (m.method === 'Network.responseReceived') transfers.set(m.params.requestId, { url: m.params.response.url });
    if (m.method === 'Network.loadingFinished' && transfers.has(m.params.requestId))
      transfers.get(m.params.requestId).bytes = m.params.encodedDataLength;
  });
  let firstFrame;
  try {
    await browser.send('Network.enable');
    await browser.send('Network.setCacheDisabled', { cacheDisabled: true });
    if (phone) {
      await browser.send('Network.emulateNetworkConditions', { offline: false, latency: latencyMs,
        downloadThroughput: downBitsPerSecond / 8, uploadThroughput: upBitsPerSecond / 8 });
      await browser.send('Emulation.setCPUThrottlingRate', { rate: cpuSlowdown });
    }
    await browser.open(url);
    await browser.waitFor('typeof Module !== "undefined" && Module.bwFrames > 0', 120);
    firstFrame = await browser.evaluate('Module.bwFirstFrame');
  } catch (error) {
    await browser.close();
    throw error;
  }
  let bytes = 0, wasm = 0;
  for (const t of transfers.values()) {
    bytes += t.bytes || 0;
    if (/\.wasm$/.test(t.url)) wasm += t.bytes || 0;
  }
  return { browser, firstFrame, bytes, wasm };
}

(async () => {
  let server;
  const port = await new Promise((resolve) => { server = serve(folder, 0, (s, p) => resolve(p)); });
  const base = 'http://127.0.0.1:' + port + '/';
  const opened = [];
  try {
    // Medians of three cold visits, each in a browser of its own; the last one goes on.
    const median = (runs) => [...runs].sort((x, y) => x.firstFrame - y.firstFrame)[1];
    const phones = [], colds = [];
    for (let i = 0; i < 3; ++i) {
      const run = await coldStart(base + '?seed=1', true);
      await run.browser.close();
      phones.push(run);
    }
    for (let i = 0; i < 3; ++i) {
      const run = await coldStart(base + '?seed=1', false);
      if (i < 2) await run.browser.close();
      else opened.push(run.browser);
      colds.push(run);
    }
    const phone = median(phones), cold = median(colds);
    const browser = colds[2].browser;
    await browser.send('Network.setCacheDisabled', { cacheDisabled: false });
    await browser.waitFor('navigator.serviceWorker.controller !== null', 60);
    await browser.open(base + '?seed=1&again=1');
    await browser.waitFor('Module.bwFrames > 0', 60);
    const cached = await browser.evaluate('Module.bwFirstFrame');

    await browser.open(base + '?seed=1&scene=3&mode=free&animal=1');
    await browser.waitFor('Module.bwFrames > 0', 60);
    await sleep(2000);  // past the scene's intro
    const before = await browser.evaluate('[Module.bwFrames, Module.bwFrameMs, performance.now()]');
    await sleep(5000);
    const after = await browser.evaluate('[Module.bwFrames, Module.bwFrameMs, performance.now()]');
    const frames = after[0] - before[0];
    if (frames <= 0) throw new Error('the game scene ran no frames');

    const floor = 2 * latencyMs + 1000 * phone.bytes * 8 / downBitsPerSecond;
    const kb = (n) => (n / 1024).toFixed(0) + ' KB';
    const ms = (t) => (t >= 100 ? t.toFixed(0) : t.toPrecision(3)) + ' ms';
    console.log('web: ' + frames + ' frames in ' + ((after[2] - before[2]) / 1000).toFixed(1) +
                ' s of the game scene (' + ((after[2] - before[2]) / frames).toFixed(1) + ' ms apart)');
    console.log('web.start: ' + ms(cold.firstFrame) + ' (cold, fresh profile)');
    console.log('web.start_cached: ' + ms(cached) + ' (from the service worker, beside ' +
                ms(cold.firstFrame) + ' cold)');
    console.log('web.bytes: ' + kb(cold.bytes) + ' (the wasm code alone: ' + kb(cold.wasm) + ')');
    console.log('web.first_frame_4g: ' + ms(phone.firstFrame) + ' (floor: ' + ms(floor) + ' to move ' +
                kb(phone.bytes) + ' at 9 Mbit/s after two ' + latencyMs + ' ms round trips; ' +
                (phone.firstFrame / floor).toFixed(2) + 'x)');
    console.log('web.frame: ' + ms((after[1] - before[1]) / frames));
  } finally {
    for (const b of opened) await b.close();
    server.close();
  }
})().catch((e) => { console.error('web bench: ' + e.message); process.exit(1); });
