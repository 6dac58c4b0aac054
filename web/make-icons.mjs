// node make-icons.mjs ASSETS_DIR OUT_DIR: draws the app's icons, a ring of shields in the
// course's colours around a bullet, as PNG files (icon-192.png, icon-512.png and a maskable
// icon-512 whose ring keeps inside the safe circle that launchers crop to). Made at build time
// from the colour files, so that the icons follow the game's palette; node's zlib is the encoder.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const [assetsDir, outDir] = process.argv.slice(2);
if (!assetsDir || !outDir) {
  console.error('usage: node make-icons.mjs ASSETS_DIR OUT_DIR');
  process.exit(2);
}
const colours = fs.readdirSync(path.join(assetsDir, 'colors')).filter((f) => f.endsWith('.json')).sort()
  .map((f) => JSON.parse(fs.readFileSync(path.join(assetsDir, 'colors', f), 'utf8')).fields)
  .sort((a, b) => a.id - b.id).map((c) => c.color.slice(0, 3).map((v) => Math.round(v * 255)));
if (colours.length === 0) throw new Error(`no colours in ${assetsDir}/colors`);
const background = [0x0b, 0x10, 0x20];

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}
function png(size, rgb) {
  const raw = Buffer.alloc(size * (size * 3 + 1));
  for (let y = 0; y < size; y++) rgb.copy(raw, y * (size * 3 + 1) + 1, y * size * 3, (y + 1) * size * 3);
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8;  // bits per channel
  ihdr[9] = 2;  // RGB
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', ihdr),
                        chunk('IDAT', zlib.deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

// Each pixel from 4x4 samples, so the edges are smooth. scale < 1 shrinks the drawing toward
// the middle (the maskable icon's safe zone).
function draw(size, scale) {
  const rgb = Buffer.alloc(size * size * 3);
  const n = colours.length;
  const gap = 0.12;  // between shields, in radians
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const acc = [0, 0, 0];
      for (let sy = 0; sy < 4; sy++) {
        for (let sx = 0; sx < 4; sx++) {
          const u = ((x + (sx + 0.5) / 4) / size - 0.5) * 2 / scale;
          const v = ((y + (sy + 0.5) / 4) / size - 0.5) * 2 / scale;
          const r = Math.hypot(u, v);
          let c = background;
          if (r > 0.58 && r < 0.8) {
            const a = (Math.atan2(v, u) + Math.PI * 2.5) % (Math.PI * 2);
            const slot = a / (Math.PI * 2) * n;
            const within = (slot - Math.floor(slot)) * (Math.PI * 2 / n);
            if (within > gap / 2 && within < Math.PI * 2 / n - gap / 2) c = colours[Math.floor(slot) % n];
          } else if (r < 0.2) {
            c = colours[0];  // a bullet on its way back
          }
          acc[0] += c[0]; acc[1] += c[1]; acc[2] += c[2];
        }
      }
      const i = (y * size + x) * 3;
      rgb[i] = Math.round(acc[0] / 16); rgb[i + 1] = Math.round(acc[1] / 16); rgb[i + 2] = Math.round(acc[2] / 16);
    }
  }
  return png(size, rgb);
}

fs.mkdirSync(outDir, { recursive: true });
fs.writeFileSync(path.join(outDir, 'icon-192.png'), draw(192, 1));
fs.writeFileSync(path.join(outDir, 'icon-512.png'), draw(512, 1));
fs.writeFileSync(path.join(outDir, 'icon-maskable-512.png'), draw(512, 0.8));
