// The browser's figures, in headless Chromium with the page served on 127.0.0.1:
//   web.start   ms from opening the page to the game's first frame (median of three loads)
//   web.frame   ms of work per frame of the game scene (the cow, free mode), over five seconds
//   node web/bench.js WEB_BUILD_FOLDER
'use strict';
const { Chromium } = require('./chromium');
const { serve } = require('./serve');

const folder = process.argv[2];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

(async () => {
  let server;
  const port = await new Promise((resolve) => { server = serve(folder, 0, (s, p) => resolve(p)); });
  const base = 'http://127.0.0.1:' + port + '/';
  const browser = await Chromium.launch();
  try {
    const starts = [];
    for (let i = 0; i < 3; ++i) {
      await browser.open(base + '?seed=1&n=' + i);
      await browser.waitFor('Module.bwFrames > 0', 60);
      starts.push(await browser.evaluate('Module.bwFirstFrame'));
    }
    starts.sort((a, b) => a - b);

    await browser.open(base + '?seed=1&scene=3&mode=free&animal=1');
    await browser.waitFor('Module.bwFrames > 0', 60);
    await sleep(2000);  // past the scene's intro
    const before = await browser.evaluate('[Module.bwFrames, Module.bwFrameMs, performance.now()]');
    await sleep(5000);
    const after = await browser.evaluate('[Module.bwFrames, Module.bwFrameMs, performance.now()]');
    const frames = after[0] - before[0];
    if (frames <= 0) throw new Error('the game scene ran no frames');
    console.log('web: ' + frames + ' frames in ' + ((after[2] - before[2]) / 1000).toFixed(1) +
                ' s of the game scene (' + ((after[2] - before[2]) / frames).toFixed(1) + ' ms apart)');
    console.log('web.start: ' + starts[1].toPrecision(3) + ' ms');
    console.log('web.frame: ' + ((after[1] - before[1]) / frames).toPrecision(3) + ' ms');
  } finally {
    await browser.close();
    server.close();
  }
})().catch((e) => { console.error('web bench: ' + e.message); process.exit(1); });
