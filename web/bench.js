// The browser's figures, in headless Chromium with the release folder served on 127.0.0.1:
//   web.start             ms from opening the page to the game's first frame: a cold first visit
//                         (a fresh profile: an empty cache, no service worker), the median of three
//   web.start_cached      the same for a later start, from the service worker's cache
//   web.bytes             every byte the server sent before the first frame of a cold first
//                         visit (headers, the service worker's fetches, anything), beside the
//                         wasm code's
//   web.first_frame_4g    the cold first visit as a phone over 4G (150 ms latency, 9 Mbit/s
//                         down, the CPU 4x slower), beside its floor: those bytes at that
//                         bandwidth after two round trips (the page, then its files); median
//                         of three; web.first_frame_4g_over_floor is the ratio on its own
//   web.frame             ms of work per frame of the game scene (the cow, free mode), over 5 s
//   web.lighthouse_performance  Lighthouse's mobile performance score, the median of three runs
//   web.lighthouse_accessibility  Lighthouse's accessibility score of that median run
//   web.longest_task      the longest main-thread task of that median run (Lighthouse's
//                         simulated 4x CPU), beside the longest one after the first frame of
//                         the 4G runs
//   node web/bench.js RELEASE_FOLDER [LIGHTHOUSE_CLI]
// Without LIGHTHOUSE_CLI (it could not be fetched) the Lighthouse lines are left out.
'use strict';
const { execFile } = require('child_process');
const { Chromium } = require('./chromium');
const { serve } = require('./serve');

const [folder, lighthouse] = process.argv.slice(2);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const latencyMs = 150, downBitsPerSecond = 9e6, upBitsPerSecond = 4e6, cpuSlowdown = 4;
const longTaskMs = 50;  // a task this long holds up a tap: the line of "blocking"
const lighthouseCount = 3;

// Every write the server makes to a client, with its time (ms since the epoch), so that what
// was sent before a moment can be summed.
function countWrites(server) {
  const writes = [];
  server.on('connection', (socket) => {
    const write = socket.write;
    socket.write = function (chunk, ...rest) {
      const bytes = typeof chunk === 'string'
        ? Buffer.byteLength(chunk, typeof rest[0] === 'string' ? rest[0] : 'utf8') : chunk.length;
      writes.push([Date.now(), bytes]);
      return write.call(this, chunk, ...rest);
    };
  });
  return (from, to) => writes.reduce((sum, [t, n]) => (t >= from && t <= to ? sum + n : sum), 0);
}

// The page's long tasks (the browser reports those over 50 ms), kept from its first script on.
const watchLongTasks = 'window.bwLongTasks = []; new PerformanceObserver((list) => { ' +
  'for (const e of list.getEntries()) window.bwLongTasks.push([e.startTime, e.duration]); ' +
  "}).observe({ type: 'longtask', buffered: true });";

// Opens the page in a fresh browser (its cache empty but on, as a first visit has it) and
// counts what the server sent until the first frame.
async function coldStart(url, phone, sentBetween) {
  const browser = await Chromium.launch();
  const wasm = new Map();
  browser.listeners.push((m) => {
    if (m.method === 'Network.responseReceived' && /\.wasm$/.test(m.params.response.url))
      wasm.set(m.params.requestId, 0);
    if (m.method === 'Network.loadingFinished' && wasm.has(m.params.requestId))
      wasm.set(m.params.requestId, m.params.encodedDataLength);
  });
  let firstFrame, bytes, afterFirst = 0;
  try {
    await browser.send('Network.enable');
    await browser.send('Page.addScriptToEvaluateOnNewDocument', { source: watchLongTasks });
    if (phone) {
      await browser.send('Network.emulateNetworkConditions', { offline: false, latency: latencyMs,
        downloadThroughput: downBitsPerSecond / 8, uploadThroughput: upBitsPerSecond / 8 });
      await browser.send('Emulation.setCPUThrottlingRate', { rate: cpuSlowdown });
    }
    const opened = Date.now();
    await browser.open(url);
    await browser.waitFor('typeof Module !== "undefined" && Module.bwFrames > 0', 120);
    const [frame, epoch] = await browser.evaluate(
      '[Module.bwFirstFrame, performance.timeOrigin + Module.bwFirstFrame]');
    firstFrame = frame;
    bytes = sentBetween(opened, epoch);
    if (phone) {
      await sleep(4000);  // the rest of the start: the first scene's intro, the worker's install
      for (const [start, duration] of await browser.evaluate('window.bwLongTasks'))
        if (start >= firstFrame) afterFirst = Math.max(afterFirst, duration);
    }
  } catch (error) {
    await browser.close();
    throw error;
  }
  return { browser, firstFrame, bytes, afterFirst, wasm: [...wasm.values()].reduce((a, b) => a + b, 0) };
}

// One Lighthouse run of the mobile preset (simulated 4G and a 4x slower CPU): its score, its
// total blocking time and its longest task.
function lighthouseRun(url) {
  const flags = ['--headless=new', '--use-gl=angle', '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader', '--mute-audio'];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  const args = [lighthouse, url, '--quiet', '--only-categories=performance,accessibility', '--output=json',
    '--output-path=stdout', '--chrome-flags=' + flags.join(' ')];
  return new Promise((resolve, reject) => {
    execFile(process.execPath, args, { env: { ...process.env, CHROME_PATH: 'chromium' },
      maxBuffer: 64 << 20, timeout: 180000 }, (error, stdout, stderr) => {
      if (error) {
        reject(new Error('Lighthouse failed: ' + (stderr.trim().split('\n').pop() || error.message)));
        return;
      }
      const report = JSON.parse(stdout);
      const audits = report.audits;
      const tasks = (audits['long-tasks'].details || {}).items || [];
      resolve({
        score: report.categories.performance.score,
        accessibility: report.categories.accessibility.score,
        // The accessibility audits that fall short, by their ids.
        short: Object.entries(audits).filter(([, a]) => a.scoreDisplayMode === 'binary' && a.score === 0 &&
          report.categories.accessibility.auditRefs.some((ref) => ref.id === a.id)).map(([id]) => id),
        blocking: audits['total-blocking-time'].numericValue,
        interactive: audits.interactive.numericValue,
        longest: tasks.reduce((m, t) => Math.max(m, t.duration), 0),
      });
    });
  });
}

(async () => {
  let server;
  const port = await new Promise((resolve) => { server = serve(folder, 0, (s, p) => resolve(p)); });
  const sentBetween = countWrites(server);
  const base = 'http://127.0.0.1:' + port + '/';
  const opened = [];
  try {
    // Medians of three cold visits, each in a browser of its own; the last one goes on.
    const median = (runs, key = 'firstFrame') => [...runs].sort((x, y) => x[key] - y[key])[1];
    const phones = [], colds = [];
    for (let i = 0; i < 3; ++i) {
      const run = await coldStart(base + '?seed=1', true, sentBetween);
      await run.browser.close();
      phones.push(run);
    }
    for (let i = 0; i < 3; ++i) {
      const run = await coldStart(base + '?seed=1', false, sentBetween);
      if (i < 2) await run.browser.close();
      else opened.push(run.browser);
      colds.push(run);
    }
    const phone = median(phones), cold = median(colds);
    const browser = colds[2].browser;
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
    for (const b of opened.splice(0)) await b.close();

    const audited = [];
    if (lighthouse)
      for (let i = 0; i < lighthouseCount; ++i) audited.push(await lighthouseRun(base + '?seed=1'));

    const floor = 2 * latencyMs + 1000 * phone.bytes * 8 / downBitsPerSecond;
    const kb = (n) => (n / 1024).toFixed(0) + ' KB';
    const ms = (t) => (t >= 100 ? t.toFixed(0) : t.toPrecision(3)) + ' ms';
    console.log('web: ' + frames + ' frames in ' + ((after[2] - before[2]) / 1000).toFixed(1) +
                ' s of the game scene (' + ((after[2] - before[2]) / frames).toFixed(1) + ' ms apart)');
    console.log('web.start: ' + ms(cold.firstFrame) + ' (cold, fresh profile)');
    console.log('web.start_cached: ' + ms(cached) + ' (from the service worker, beside ' +
                ms(cold.firstFrame) + ' cold)');
    console.log('web.bytes: ' + kb(cold.bytes) + ' sent before the first frame (the wasm code alone: ' +
                kb(cold.wasm) + ')');
    const ratio = phone.firstFrame / floor;
    console.log('web.first_frame_4g: ' + ms(phone.firstFrame) + ' (floor: ' + ms(floor) + ' to move ' +
                kb(phone.bytes) + ' at 9 Mbit/s after two ' + latencyMs + ' ms round trips; ' +
                ratio.toFixed(2) + 'x)');
    console.log('web.first_frame_4g_over_floor: ' + ratio.toFixed(2) + 'x (goal: 1.25x or less)');
    console.log('web.frame: ' + ms((after[1] - before[1]) / frames));
    const afterFirst = Math.max(...phones.map((p) => p.afterFirst));
    const afterText = afterFirst > 0 ? 'the longest after the first frame of the 4G runs: ' + ms(afterFirst)
      : 'none over ' + longTaskMs + ' ms after the first frame of the 4G runs';
    if (lighthouse) {
      const lh = median(audited, 'score');
      console.log('web.lighthouse_performance: ' + lh.score.toFixed(2) + ' (median of ' + lighthouseCount +
                  ' runs: ' + audited.map((r) => r.score.toFixed(2)).join(', ') +
                  '; total blocking time ' + ms(lh.blocking) + ', interactive at ' + ms(lh.interactive) +
                  '; goal: 0.95 or more)');
      console.log('web.lighthouse_accessibility: ' + lh.accessibility.toFixed(2) + ' (of the median run' +
                  (lh.short.length ? '; short: ' + lh.short.join(', ') : '') + '; floor: 1.00)');
      console.log('web.longest_task: ' + (lh.longest > 0 ? ms(lh.longest) : 'none over ' + longTaskMs + ' ms') +
                  ' (Lighthouse, simulated 4x CPU; ' + afterText + '; goal: ' + longTaskMs + ' ms or less)');
    } else {
      console.log('web: no Lighthouse could be fetched, so its score and longest task are not measured (' +
                  afterText + ')');
    }
  } finally {
    for (const b of opened) await b.close();
    server.close();
  }
})().catch((e) => { console.error('web bench: ' + e.message); process.exit(1); });
