// Times the JavaScript receipt encoder on the pixels bench_raster prints:
// node raster_encoder.mjs PIXELS.rgba WIDTH HEIGHT
// Prints one JSON line per run: the median wall and CPU milliseconds of
// each algorithm (CPU time: the whole process, so the work of the engine's
// helper threads counts too).
import { readFileSync } from 'node:fs';
import ReceiptPrinterEncoder from '@point-of-sale/receipt-printer-encoder';

const [path, widthText, heightText] = process.argv.slice(2);
const width = Number(widthText);
const height = Number(heightText);
const data = new Uint8ClampedArray(readFileSync(path));
if (data.length !== width * height * 4) {
  throw new Error(`expected ${width * height * 4} bytes of RGBA, got ${data.length}`);
}
const input = { data, width, height };

function printOnce(algorithm) {
  const encoder = new ReceiptPrinterEncoder({ language: 'esc-pos', imageMode: 'raster' });
  return encoder.image(input, width, height, algorithm).encode();
}

const result = {};
for (const algorithm of ['bayer', 'floydsteinberg']) {
  for (let i = 0; i < 3; i++) printOnce(algorithm);  // let the JIT settle
  const wall = [];
  const cpu = [];
  let bytes = 0;
  for (let i = 0; i < 15; i++) {
    const start = process.hrtime.bigint();
    const startCpu = process.cpuUsage();
    bytes = printOnce(algorithm).length;
    const used = process.cpuUsage(startCpu);
    wall.push(Number(process.hrtime.bigint() - start) / 1e6);
    cpu.push((used.user + used.system) / 1e3);
  }
  const median = (v) => v.sort((a, b) => a - b)[v.length >> 1];
  result[algorithm] = { cpu: median(cpu), wall: median(wall), bytes };
}
console.log(JSON.stringify(result));
