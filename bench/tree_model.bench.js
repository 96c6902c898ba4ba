// Times the tree model on a family of 10,000 members with their spouses: walk plus count, the
// quick list read into a blank tree, and the tree written out as a quick list.
// Run: node bench/tree_model.bench.js   (prints figures; goals 5 ms, 50 ms and 20 ms)
'use strict';
const { performance } = require('node:perf_hooks');
const os = require('node:os');
const v8 = require('node:v8');
const vm = require('node:vm');
const FT = require('../web/tree.js');

const MEMBERS = 10000;
const RUNS = 25;
const WARMUP = 5; // untimed runs first, so the figures are of compiled code

// A made-up family: breadth first from one couple, two to four children a couple, most members
// married (some twice), with honours and dates here and there. Deterministic, so runs compare.
function family() {
  let seed = 12345;
  const next = (n) => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed % n; };
  const t = FT.blank('0123456789abcdef');
  t.root = FT.person(t, 'אברהם כהן');
  const queue = [t.root];
  let members = 1;
  while (members < MEMBERS) {
    const p = queue.shift();
    const s = FT.addSpouse(t, p, 'בת זוג ' + members);
    if (next(5) === 0) t.people[s].honor = FT.HONORS[1 + next(8)];
    if (next(7) === 0) FT.addSpouse(t, p, 'שנייה ' + members);
    const kids = 2 + next(3);
    for (let k = 0; k < kids && members < MEMBERS; k++, members++) {
      const c = FT.addChild(t, p, '', 'ילד ' + members + ' כהן');
      if (next(3) === 0) t.people[c].dates = 'תר"' + members % 10 + ' - תש"' + members % 7;
      queue.push(c);
    }
  }
  return t;
}

// Wall-clock median and best of the runs, and the median processor time of this process (which
// leaves out the time spent waiting for a processor on a busy machine).
// A full collection before each timed block, so that no block pays for the garbage the one before
// it left, and each starts from the same heap.
v8.setFlagsFromString('--expose-gc');
const collectGarbage = vm.runInNewContext('gc');

const median = (xs) => xs.slice().sort((a, b) => a - b)[xs.length >> 1];

// Prints the figures of fn's runs and gives its last result.
function time(label, goal, fn) {
  const wall = [];
  const cpu = [];
  let result;
  for (let i = 0; i < WARMUP; i++) fn();
  collectGarbage();
  for (let i = 0; i < RUNS; i++) {
    const used = process.cpuUsage();
    const start = performance.now();
    result = fn();
    wall.push(performance.now() - start);
    const spent = process.cpuUsage(used);
    cpu.push((spent.user + spent.system) / 1000);
  }
  const ms = (x) => x.toFixed(2).padStart(8) + ' ms';
  console.log(label.padEnd(26) + 'median' + ms(median(wall)) + '   best' + ms(Math.min(...wall)) +
    '   processor' + ms(median(cpu)) + (goal ? '   goal ' + goal + ' ms' : ''));
  return result;
}

const t = family();
const counted = FT.count(t);
const list = FT.toList(t);
console.log('load average ' + os.loadavg()[0].toFixed(1) + ' on ' + os.cpus().length + ' processors');
console.log('family: ' + counted.people + ' people (' + MEMBERS + ' members) in ' + counted.gens +
  ' generations; quick list ' + list.split('\n').length + ' lines, ' + list.length + ' characters');

// A yardstick for this machine: the plainest depth-first loop over the same records, with none of
// the library's checks and no visit marks, so the figures above can be read against it.
function bareWalk(tree) {
  const out = [];
  const stack = [[tree.root, 0]];
  while (stack.length) {
    const [id, gen] = stack.pop();
    out.push({ id, gen });
    const kids = [];
    for (const u of tree.people[id].unions) for (const k of tree.unions[u].kids) kids.push(k);
    for (let i = kids.length - 1; i >= 0; i--) stack.push([kids[i], gen + 1]);
  }
  return out;
}

time('yardstick: bare walk', 0, () => bareWalk(t));
time('walk + count', 5, () => { FT.walk(t); return FT.count(t); });
// The ratio from pairs run back to back, a bare walk and then walk + count, so that both of a pair
// see the same load on a shared machine, where a block of runs can take twice as long as the one
// next to it: the median of the pairs' ratios of processor time, after untimed pairs first.
const PAIRS = 200;
function processorMs(fn) {
  const used = process.cpuUsage();
  fn();
  const spent = process.cpuUsage(used);
  return (spent.user + spent.system) / 1000;
}
const ratios = [];
for (let i = -WARMUP; i < PAIRS; i++) {
  const bare = processorMs(() => bareWalk(t));
  const ours = processorMs(() => { FT.walk(t); return FT.count(t); });
  if (i >= 0 && bare > 0) ratios.push(ours / bare);
}
const ratio = median(ratios);
console.log('walk + count against the bare walk: ' + ratio.toFixed(2) + ' times (processor time, median of ' +
  ratios.length + ' pairs)   goal 2 times   ' + (ratio <= 2 ? 'met' : 'MISSED'));
const built = time('parseList (10,000 lines)', 50, () => FT.parseList(FT.blank('0123456789abcdef'), list));
time('toList', 20, () => FT.toList(t));
if (built.added !== MEMBERS) throw new Error('parseList made ' + built.added + ' people from lines');
