// Times FT.render in Node (widths estimated, no canvas) on families of 1,000 and 10,000 people.
// Run: node bench/render.bench.js   (prints figures; goals 15 ms and 150 ms)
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
process.exitCode = missed ? 1 : 0;
