// Times receiptline's own ESC/POS generation for one document, as
// bench_cli compares it with rollwise print:
//   node receiptline_transform.mjs DOCUMENT
// Prints one JSON line: the median CPU and wall milliseconds per document
// (CPU time: the whole process, the engine's helper threads included) and
// the bytes made.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const receiptline = createRequire(import.meta.url)('receiptline');
const doc = readFileSync(process.argv[2], 'utf8');
const printer = { cpl: 48, encoding: 'multilingual', command: 'escpos' };
for (let i = 0; i < 10; i++) receiptline.transform(doc, printer);  // let the JIT settle
const cpu = [];
const wall = [];
let bytes = 0;
for (let i = 0; i < 40; i++) {
  const start = process.hrtime.bigint();
  const startCpu = process.cpuUsage();
  bytes = receiptline.transform(doc, printer).length;
  const used = process.cpuUsage(startCpu);
  wall.push(Number(process.hrtime.bigint() - start) / 1e6);
  cpu.push((used.user + used.system) / 1e3);
}
const median = (v) => v.sort((a, b) => a - b)[v.length >> 1];
console.log(JSON.stringify({ cpu: median(cpu), wall: median(wall), bytes }));
