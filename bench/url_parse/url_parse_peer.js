// The peer of the URL parser benchmark: reads the URL corpus, repeats it to COUNT entries and
// parses each with the JavaScript URL class, several rounds; prints the median nanoseconds of
// a round.
'use strict';
const fs = require('fs');
const cases = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const count = Number(process.argv[3]);
const rounds = Number(process.argv[4] || 7);
const list = [];
for (let i = 0; list.length < count; i++) list.push(cases[i % cases.length]);
const times = [];
let sink = 0;
for (let r = 0; r < rounds; r++) {
  const start = process.hrtime.bigint();
  for (const c of list) {
    try {
      const u = c.base === undefined ? new URL(c.input) : new URL(c.input, c.base);
      sink += u.href.length;
    } catch (e) {
      sink += 1;
    }
  }
  times.push(Number(process.hrtime.bigint() - start));
}
times.sort((a, b) => a - b);
process.stdout.write(String(times[Math.floor(times.length / 2)]) + ' ' + String(sink) + '\n');
