// Times FT.render in Node (widths estimated, no canvas) on families of 1,000 and 10,000 people,
// against a bare loop that writes one card group per person, timed in the same run.
// Run: node bench/render.bench.js   (prints figures; goals 15 ms and 150 ms, and at 10,000 people
// the top-down drawing within 2 times the bare loop)
'use strict';
const os = require('os');
const { performance } = require('node:perf_hooks');
const FT = require('../web/tree.js');
const { familyList } = require('./render-family.js');

const CASES = [[1000, 15, 41], [10000, 150, 15]];   // people, goal in ms, runs

function family(people) {
  const t = FT.blank('0123456789abcdef');
  FT.parseList(t, familyList(people));
  t.title = 'משפחת כהן';
  t.subtitle = 'כל הצאצאים';
  return t;
}

// The yardstick: the least a drawing of these people can cost, one card group each with its
// place written to one decimal, a frame and its escaped name.
function bareLoop(t) {
  let out = '';
  let x = 0;
  for (const id in t.people) {
    const p = t.people[id];
    x += 130.25;
    const name = /[&<>"]/.test(p.name) ? p.name.replace(/&/g, '&amp;').replace(/</g, '&lt;') : p.name;
    out += '<g class="card" data-id="' + id + '" transform="translate(' + (x % 13000).toFixed(1) + ',' +
      (Math.floor(x / 13000) * 80.5).toFixed(1) + ')"><rect class="box" x="0" y="0" width="' + (104 + (x % 7)) +
      '" height="44.4" rx="12" fill="#fbf3df" stroke="#8a5a2b" stroke-width="1.6"/><text x="' + (52 + (x % 7) / 2) +
      '" y="26.7" font-size="17" font-weight="700" fill="#3b2410" text-anchor="middle" direction="rtl">' + name +
      '</text></g>';
  }
  return out;
}

function medianOf(runs, fn) {
  for (let i = 0; i < 5; i++) fn();
  const ms = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    fn();
    ms.push(performance.now() - start);
  }
  return ms.sort((a, b) => a - b)[runs >> 1];
}

// The machine is shared: the load shows how far the wall-clock figures can be trusted.
console.log('load average ' + os.loadavg().map((l) => l.toFixed(2)).join(' ') + ' on ' + os.cpus().length + ' cores');
let missed = 0;
for (const [people, goal, runs] of CASES) {
  const t = family(people);
  const n = FT.count(t);
  for (const layout of ['down', 'fan']) {
    t.layout = layout;
    for (let i = 0; i < 5; i++) FT.render(t, { credit: 'c', date: 'd' });      // warm up
    const ms = [];
    const cpu = [];
    let r;
    for (let i = 0; i < runs; i++) {
      const start = performance.now();
      const used = process.cpuUsage();
      r = FT.render(t, { credit: 'c', date: 'd' });
      ms.push(performance.now() - start);
      const d = process.cpuUsage(used);
      cpu.push((d.user + d.system) / 1000);
    }
    ms.sort((a, b) => a - b);
    cpu.sort((a, b) => a - b);
    const median = ms[runs >> 1];
    if (median > goal) missed++;
    console.log((n.people + ' people, ' + n.gens + ' gens, ' + layout).padEnd(30) + 'median ' +
      median.toFixed(2).padStart(7) + ' ms   best ' + ms[0].toFixed(2).padStart(7) + ' ms   goal ' + goal +
      ' ms   ' + (median <= goal ? 'met' : 'MISSED') + '   processor ' + cpu[runs >> 1].toFixed(2) + ' ms   (' +
      r.w + ' x ' + r.h + ', ' + (r.svg.length / 1024).toFixed(0) + ' KiB)');
  }
}
{
  const t = family(10000);
  t.layout = 'down';
  // Interleaved, so both see the same load on a shared machine.
  const bare = [], drawn = [];
  for (let i = 0; i < 5; i++) {
    bare.push(medianOf(3, () => bareLoop(t)));
    drawn.push(medianOf(3, () => FT.render(t, { credit: 'c', date: 'd' })));
  }
  const b = bare.sort((x, y) => x - y)[2], d = drawn.sort((x, y) => x - y)[2], met = d <= 2 * b;
  if (!met) missed++;
  console.log('FT.render of 10,000 people: ' + d.toFixed(2) + ' ms, bare loop ' + b.toFixed(2) + ' ms = ' +
    (d / b).toFixed(2) + ' times   goal 2 times   ' + (met ? 'met' : 'MISSED'));
}
process.exitCode = missed ? 1 : 0;
