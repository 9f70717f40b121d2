// Plays every tests/e2e script twice, with the native game and with the node build of the
// WebAssembly game, each on a fresh data folder, and checks that both pass and print the same
// values and dumps, and that their screenshots match. A script that does not end with `quit`
// gets a `dump` of the whole scene added at its end, so the final state is compared too.
//   node web/node_e2e.js NATIVE_BINARY NODE_BUILD.js SCRIPT...
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const png = require('./png');

const [nativeBinary, nodeBuild, ...scripts] = process.argv.slice(2);
if (!nativeBinary || !nodeBuild || scripts.length === 0) {
  console.error('usage: node web/node_e2e.js NATIVE_BINARY NODE_BUILD.js SCRIPT...');
  process.exit(2);
}

// The words of a "# switches: ..." first line (no quoting is used there).
function switchesOf(script) {
  const first = fs.readFileSync(script, 'utf8').split('\n', 1)[0];
  const m = /^#[ \t]*switches:(.*)$/.exec(first);
  return m ? m[1].trim().split(/[ \t]+/).filter(Boolean) : [];
}

function run(command, args, cwd) {
  return new Promise((resolve) => {
    const child = spawn(command, args, { cwd, env: process.env });
    // Decoded as text once they are whole: a chunk may end inside a UTF-8 character.
    child.stdout.setEncoding('utf8');
    child.stderr.setEncoding('utf8');
    let out = '', err = '';
    child.stdout.on('data', (d) => { out += d; });
    child.stderr.on('data', (d) => { err += d; });
    const timer = setTimeout(() => child.kill('SIGKILL'), 300000);
    child.on('close', (code, signal) => { clearTimeout(timer); resolve({ code, signal, out, err }); });
  });
}

function pictures(folder) {
  const found = [];
  const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) walk(full);
      else if (entry.name.endsWith('.png') && !full.includes(path.sep + 'data' + path.sep))
        found.push(path.relative(folder, full));
    }
  };
  walk(folder);
  return found.sort();
}

// The first line where two outputs part.
function firstDifference(a, b) {
  const la = a.split('\n'), lb = b.split('\n');
  for (let i = 0; i < Math.max(la.length, lb.length); ++i) {
    if (la[i] !== lb[i])
      return 'line ' + (i + 1) + ': native "' + (la[i] || '').slice(0, 160) + '", web "' +
             (lb[i] || '').slice(0, 160) + '"';
  }
  return '';
}

async function check(script) {
  const name = path.basename(script, '.script');
  const text = fs.readFileSync(script, 'utf8');
  const commands = text.split('\n').map((l) => l.replace(/#.*/, '').trim()).filter(Boolean);
  const played = fs.mkdtempSync(path.join(os.tmpdir(), 'bw-e2e-script-'));
  const absolute = path.join(played, path.basename(script));
  fs.writeFileSync(absolute, commands[commands.length - 1] === 'quit' ? text : text.replace(/\n?$/, '\ndump\n'));
  const sides = {};
  for (const side of ['native', 'web']) {
    const cwd = fs.mkdtempSync(path.join(os.tmpdir(), 'bw-e2e-' + side + '-'));
    fs.mkdirSync(path.join(cwd, 'data'));
    const args = ['--headless', '--seed', '1', '--data-dir', path.join(cwd, 'data'),
                  '--script', absolute, ...switchesOf(script)];
    const result = side === 'native'
      ? await run(path.resolve(nativeBinary), args, cwd)
      : await run(process.execPath, ['--no-experimental-fetch', '--experimental-wasm-return-call', path.resolve(nodeBuild), ...args], cwd);
    // Each run has its own folder; the messages that name it are otherwise alike.
    result.out = result.out.split(cwd).join('<run>');
    sides[side] = { ...result, cwd };
  }
  const problems = [];
  const { native, web } = sides;
  if (native.code !== 0) problems.push('the native run failed (exit ' + native.code + '): ' + native.err.trim().split('\n').pop());
  if (web.code !== 0) problems.push('the web run failed (exit ' + (web.code ?? web.signal) + '): ' + web.err.trim().split('\n').pop());
  if (native.out !== web.out) problems.push('the output differs at ' + firstDifference(native.out, web.out));
  const shots = pictures(native.cwd);
  const webShots = pictures(web.cwd);
  if (shots.join() !== webShots.join()) problems.push('the screenshots differ: native [' + shots + '], web [' + webShots + ']');
  for (const shot of shots) {
    if (!webShots.includes(shot)) continue;
    const diff = png.compare(png.decode(path.join(native.cwd, shot)), png.decode(path.join(web.cwd, shot)), 8);
    if (diff.differing > 0.001)
      problems.push('the screenshot ' + shot + ' differs in ' + (100 * diff.differing).toFixed(2) + '% of its pixels');
  }
  for (const folder of [native.cwd, web.cwd, played]) fs.rmSync(folder, { recursive: true, force: true });
  return { name, problems, bytes: web.out.length };
}

(async () => {
  const queue = scripts.slice();
  const results = [];
  const workers = Array.from({ length: Math.max(1, Math.min(os.cpus().length, 8)) }, async () => {
    while (queue.length) results.push(await check(queue.shift()));
  });
  await Promise.all(workers);
  results.sort((a, b) => a.name.localeCompare(b.name));
  let failed = 0;
  for (const r of results) {
    if (r.problems.length) {
      ++failed;
      console.log('e2e-web ' + r.name + ': FAILED');
      for (const p of r.problems) console.log('    ' + p);
    } else {
      console.log('e2e-web ' + r.name + ': ok (' + r.bytes + ' bytes of output alike)');
    }
  }
  console.log('e2e-web: ' + (results.length - failed) + ' passed, ' + failed + ' failed');
  process.exit(failed ? 1 : 0);
})();
