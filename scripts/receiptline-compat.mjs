// Helper of scripts/receiptline-compat, run with the packages of bench/node:
//   node receiptline-compat.mjs escpos DOCUMENT    receiptline's own ESC/POS bytes on stdout
//   node receiptline-compat.mjs compare A.png B.png
// compare prints one JSON line: the text lines (bands of ink rows) and
// the column starts in each, of both pictures, the symbols zbarimg decodes
// in each, and whether they agree.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { spawnSync } from 'node:child_process';

const require = createRequire(new URL('../bench/node/package.json', import.meta.url));
const [command, ...args] = process.argv.slice(2);

if (command === 'escpos') {
  const receiptline = require('receiptline');
  const doc = readFileSync(args[0], 'utf8');
  // Characters past Latin-1 need a multi-byte encoding; the printer plays
  // one configured for GBK (ESC 9 0), as such a printer ships.
  const wide = /[^\u0000-\u00ff]/u.test(doc);
  const bytes = receiptline.transform(doc, { cpl: 48, encoding: wide ? 'gb18030' : 'multilingual', command: 'escpos' });
  process.stdout.write(Buffer.concat([Buffer.from(wide ? '\x1b\x39\x00' : '', 'binary'), Buffer.from(bytes, 'binary')]));
} else if (command === 'compare') {
  const { PNG } = require('pngjs');
  const tolerance = 2;  // dots
  const shape = (path) => {
    const png = PNG.sync.read(readFileSync(path));
    const ink = (x, y) => png.data[(y * png.width + x) * 4] < 128;
    const bands = [];
    for (let y = 0; y < png.height; y++) {
      let inked = false;
      for (let x = 0; x < png.width && !inked; x++) inked = ink(x, y);
      if (!inked) continue;
      const last = bands[bands.length - 1];
      if (last && last.bottom === y - 1) last.bottom = y;
      else bands.push({ top: y, bottom: y });
    }
    // Columns: runs of inked dot columns, a gap of a character cell or more apart.
    for (const band of bands) {
      band.columns = [];
      let end = -100;
      for (let x = 0; x < png.width; x++) {
        let inked = false;
        for (let y = band.top; y <= band.bottom && !inked; y++) inked = ink(x, y);
        if (!inked) continue;
        if (x - end > 12) band.columns.push(x);
        end = x;
      }
    }
    const zbar = spawnSync('zbarimg', ['-q', '--raw', path], { encoding: 'utf8' });
    const symbols = zbar.stdout.split('\n').filter((s) => s.length > 0).sort();
    return { height: png.height, bands, symbols };
  };
  const a = shape(args[0]);
  const b = shape(args[1]);
  const near = (p, q) => Math.abs(p - q) <= tolerance;
  const problems = [];
  if (a.bands.length !== b.bands.length) problems.push(`${a.bands.length} lines against ${b.bands.length}`);
  for (let i = 0; i < Math.min(a.bands.length, b.bands.length); i++) {
    const p = a.bands[i], q = b.bands[i];
    if (!near(p.top, q.top) || !near(p.bottom, q.bottom))
      problems.push(`line ${i + 1}: rows ${p.top}-${p.bottom} against ${q.top}-${q.bottom}`);
    if (p.columns.length !== q.columns.length || p.columns.some((x, k) => !near(x, q.columns[k])))
      problems.push(`line ${i + 1}: columns at ${p.columns} against ${q.columns}`);
  }
  if (JSON.stringify(a.symbols) !== JSON.stringify(b.symbols))
    problems.push(`symbols ${JSON.stringify(a.symbols)} against ${JSON.stringify(b.symbols)}`);
  console.log(JSON.stringify({ same: problems.length === 0, lines: a.bands.length, symbols: a.symbols, problems }));
} else {
  console.error('usage: receiptline-compat.mjs escpos DOCUMENT | compare A.png B.png');
  process.exit(2);
}
