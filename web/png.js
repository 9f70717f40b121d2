// Reads 8-bit PNG files (grey, RGB, RGBA, palette; not interlaced) into RGBA pixels, and compares
// two pictures, for the browser checks. Node's own zlib only: nothing to install.
'use strict';
const fs = require('fs');
const zlib = require('zlib');

function decode(file) {
  const data = fs.readFileSync(file);
  const signature = '89504e470d0a1a0a';
  if (data.length < 8 || data.subarray(0, 8).toString('hex') !== signature)
    throw new Error(file + ' is not a PNG file');
  let width = 0, height = 0, depth = 0, type = 0, interlace = 0, palette = null, alpha = null;
  const chunks = [];
  for (let at = 8; at + 8 <= data.length;) {
    const length = data.readUInt32BE(at);
    const kind = data.toString('ascii', at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4);
      depth = body[8]; type = body[9]; interlace = body[12];
    } else if (kind === 'PLTE') palette = body;
    else if (kind === 'tRNS') alpha = body;
    else if (kind === 'IDAT') chunks.push(body);
    else if (kind === 'IEND') break;
    at += 12 + length;
  }
  if (depth !== 8 || interlace !== 0)
    throw new Error(file + ': only 8-bit, non-interlaced PNG files are read (depth ' + depth + ')');
  const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[type];
  if (!channels) throw new Error(file + ': unknown PNG colour type ' + type);
  const raw = zlib.inflateSync(Buffer.concat(chunks));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0, b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + add) & 255;
    }
    for (let x = 0; x < width; ++x) {
      const o = (y * width + x) * 4, s = x * channels;
      let r, g, bl, al = 255;
      if (type === 0) { r = g = bl = line[s]; }
      else if (type === 4) { r = g = bl = line[s]; al = line[s + 1]; }
      else if (type === 2) { r = line[s]; g = line[s + 1]; bl = line[s + 2]; }
      else if (type === 6) { r = line[s]; g = line[s + 1]; bl = line[s + 2]; al = line[s + 3]; }
      else {
        const k = line[s];
        r = palette[k * 3]; g = palette[k * 3 + 1]; bl = palette[k * 3 + 2];
        al = alpha && k < alpha.length ? alpha[k] : 255;
      }
      out[o] = r; out[o + 1] = g; out[o + 2] = bl; out[o + 3] = al;
    }
    previous = line;
  }
  return { width, height, pixels: out };
}

// The share of pixels whose colour differs by more than `threshold` (0-255) in any channel, and
// the mean absolute difference over all channels. The pictures must have the same size.
function compare(a, b, threshold) {
  if (a.width !== b.width || a.height !== b.height)
    throw new Error('the pictures differ in size: ' + a.width + 'x' + a.height + ' and ' +
                    b.width + 'x' + b.height);
  let differing = 0, total = 0;
  for (let i = 0; i < a.pixels.length; i += 4) {
    let worst = 0;
    for (let k = 0; k < 3; ++k) {
      const d = Math.abs(a.pixels[i + k] - b.pixels[i + k]);
      total += d;
      if (d > worst) worst = d;
    }
    if (worst > threshold) ++differing;
  }
  const count = a.width * a.height;
  return { differing: differing / count, mean: total / (count * 3) };
}

module.exports = { decode, compare };
