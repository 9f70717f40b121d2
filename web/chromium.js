// A small driver for headless Chromium over its debugging pipe (no extra packages): opens a
// page, evaluates scripts in it, sends mouse and touch input, takes screenshots.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

class Chromium {
  // Starts the browser with a window of width x height CSS pixels of `scale` device pixels
  // each; `phone` makes it a phone's browser, with a touch screen.
  static async launch({ width = 540, height = 960, scale = 1, phone = false, binary = 'chromium' } = {}) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'bw-chromium-'));
    const args = ['--headless=new', '--remote-debugging-pipe', '--no-first-run',
      '--no-default-browser-check', '--user-data-dir=' + profile, '--window-size=' + width + ',' + height,
      '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--autoplay-policy=no-user-gesture-required', '--mute-audio', '--hide-scrollbars',
      '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
      '--disable-dev-shm-usage', 'about:blank'];
    if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
    const child = spawn(binary, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    const browser = new Chromium(child, profile);
    await browser.attach(width, height, scale, phone);
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.console = [];
    this.stderr = '';
    let buffer = Buffer.alloc(0);
    child.stdio[4].on('data', (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      for (let end; (end = buffer.indexOf(0)) >= 0; buffer = buffer.subarray(end + 1))
        this.receive(JSON.parse(buffer.subarray(0, end).toString('utf8')));
    });
    child.stderr.on('data', (d) => { this.stderr = (this.stderr + d).slice(-20000); });
    this.exited = new Promise((resolve) => child.on('exit', resolve));
    this.exited.then(() => {
      for (const { reject } of this.pending.values())
        reject(new Error('Chromium ended: ' + this.stderr.trim().split('\n').slice(-3).join(' | ')));
      this.pending.clear();
    });
  }

  receive(message) {
    if (message.id && this.pending.has(message.id)) {
      const { resolve, reject, method } = this.pending.get(message.id);
      this.pending.delete(message.id);
      if (message.error) reject(new Error(method + ': ' + message.error.message));
      else resolve(message.result);
      return;
    }
    if (message.method === 'Runtime.consoleAPICalled') {
      this.console.push(message.params.type + ': ' +
        message.params.args.map((a) => a.value !== undefined ? a.value : a.description).join(' '));
    } else if (message.method === 'Runtime.exceptionThrown') {
      const d = message.params.exceptionDetails;
      this.console.push('exception: ' + (d.exception && d.exception.description || d.text));
    }
    for (const listener of this.listeners) listener(message);
  }

  send(method, params = {}, sessionId = this.session) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  async attach(width, height, scale, phone) {
    const { targetInfos } = await this.send('Target.getTargets', {}, null);
    const page = targetInfos.find((t) => t.type === 'page');
    const { sessionId } = await this.send('Target.attachToTarget', { targetId: page.targetId, flatten: true }, null);
    this.session = sessionId;
    await this.send('Page.enable');
    await this.send('Runtime.enable');
    await this.send('Emulation.setDeviceMetricsOverride',
      { width, height, deviceScaleFactor: scale, mobile: phone });
    if (phone) await this.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  }

  async open(url) {
    const loaded = new Promise((resolve) => {
      const listener = (m) => {
        if (m.method === 'Page.loadEventFired') {
          this.listeners.splice(this.listeners.indexOf(listener), 1);
          resolve();
        }
      };
      this.listeners.push(listener);
    });
    await this.send('Page.navigate', { url });
    await loaded;
  }

  async reload() {
    await this.open(await this.evaluate('location.href'));
  }

  async evaluate(expression) {
    const result = await this.send('Runtime.evaluate',
      { expression, returnByValue: true, awaitPromise: true });
    if (result.exceptionDetails)
      throw new Error('the page script failed: ' + (result.exceptionDetails.exception &&
        result.exceptionDetails.exception.description || result.exceptionDetails.text));
    return result.result.value;
  }

  // Waits until `expression` is true in the page; fails after `seconds` with the console.
  async waitFor(expression, seconds = 30) {
    const deadline = Date.now() + seconds * 1000;
    while (Date.now() < deadline) {
      if (await this.evaluate(expression)) return;
      await new Promise((r) => setTimeout(r, 50));
    }
    throw new Error('timed out waiting for ' + expression + '; page console:\n  ' +
      this.console.slice(-15).join('\n  '));
  }

  // A click of the mouse at a point of the page (CSS pixels from the top left).
  async click(x, y) {
    await this.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
    await this.send('Input.dispatchMouseEvent', { type: 'mousePressed', x, y, button: 'left', clickCount: 1 });
    await new Promise((r) => setTimeout(r, 60));
    await this.send('Input.dispatchMouseEvent', { type: 'mouseReleased', x, y, button: 'left', clickCount: 1 });
  }

  // A finger pressed at (x, y), moved by (dx, dy) in `steps`, and lifted.
  async swipe(x, y, dx, dy, steps = 10) {
    const point = (k) => [{ x: x + dx * k / steps, y: y + dy * k / steps, id: 1 }];
    await this.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(0) });
    for (let k = 1; k <= steps; ++k) {
      await new Promise((r) => setTimeout(r, 20));
      await this.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(k) });
    }
    await this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  async screenshot(file) {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    fs.writeFileSync(file, Buffer.from(data, 'base64'));
  }

  async close() {
    try { await Promise.race([this.send('Browser.close', {}, null), new Promise((r) => setTimeout(r, 3000))]); } catch (e) { /* gone already */ }
    if (this.child.exitCode === null) this.child.kill('SIGKILL');
    await this.exited;
    // The browser's helpers may still be writing into the profile for a moment.
    try {
      fs.rmSync(this.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    } catch (e) { /* a temporary folder; the system clears it */ }
  }
}

module.exports = { Chromium };
