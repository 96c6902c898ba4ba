// Times FT.merge on two copies of one 5,000-person family that differ in 500 people: the relative
// added 250 people and filled or changed the details of 150 more; mine changed 100 of its own.
// Node runs it warm and cold, then Chromium (the page's engine) runs the first merge of a fresh page.
// Run: node bench/merge.bench.js   (prints the figures; goal 200 ms; exits with 1 when one misses)
'use strict';
const { performance } = require('node:perf_hooks');
const { openBrowser, pageWithScripts } = require('../tests/browser/browser.js');
const { text: treeLibrary } = require('../web/tree/join.js');
const os = require('node:os');
const FT = require('../web/tree.js');

const PEOPLE = 5000;
const GOAL = 200;
const RUNS = 15;
const WARMUP = 3;

let seed = 2024;
const next = (n) => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed % n; };

// Breadth first from one couple, two to four children a couple, most members married: the copy
// that was sent, with 250 fewer people than the copies have once each side has added its own.
function sentFamily(people) {
  const t = FT.blank('0123456789abcdef');
  t.root = FT.person(t, 'אברהם כהן');
  const queue = [t.root];
  let count = 1;
  while (count < people) {
    const p = queue.shift();
    if (next(6)) { FT.addSpouse(t, p, 'בת זוג ' + count); count++; }
    const kids = 2 + next(3);
    for (let k = 0; k < kids && count < people; k++, count++) {
      const c = FT.addChild(t, p, '', 'ילד ' + count + ' כהן');
      if (next(3) === 0) t.people[c].dates = 'תר"' + count % 10;
      queue.push(c);
    }
  }
  return t;
}

const members = (t) => FT.walk(t).map((e) => e.id);

const sent = sentFamily(PEOPLE - 250);
const mine = JSON.parse(JSON.stringify(sent));
const theirs = JSON.parse(JSON.stringify(sent));
const ids = members(sent);

// Theirs: 250 new people, as children (some with children of their own) and spouses.
for (let i = 0; i < 250; i++) {
  const under = ids[next(ids.length)];
  if (i % 5 === 4) FT.addSpouse(theirs, under, 'חדשה ' + i);
  else FT.addChild(theirs, under, '', 'חדש ' + i);
}
// Theirs: 100 details filled where mine has nothing, 50 changed; mine: 100 of its own changes.
for (let i = 0; i < 150; i++) {
  const p = theirs.people[ids[next(ids.length)]];
  if (i < 100) p.note = 'נולד בעיר ' + i;
  else p.dates = 'תש"' + i;
}
for (let i = 0; i < 100; i++) mine.people[ids[next(ids.length)]].name += ' הלוי';

const theirsFile = JSON.parse(JSON.stringify(theirs));   // as the page reads the file
const wall = [];
let result;
for (let i = 0; i < WARMUP; i++) FT.merge(mine, theirsFile);
for (let i = 0; i < RUNS; i++) {
  const start = performance.now();
  result = FT.merge(mine, theirsFile);
  wall.push(performance.now() - start);
}
const median = wall.slice().sort((a, b) => a - b)[wall.length >> 1];
const r = result.report;
console.log('load average ' + os.loadavg()[0].toFixed(1) + ' on ' + os.cpus().length + ' processors');
console.log('mine ' + Object.keys(mine.people).length + ' people, theirs ' + Object.keys(theirs.people).length +
  '; merged ' + Object.keys(result.doc.people).length + ': added ' + r.people.length + ' people and ' +
  r.unions.length + ' unions, filled ' + r.filled.length + ', differences ' + r.differences.length);
console.log('merge (first runs untimed)  median ' + median.toFixed(2) + ' ms   best ' + Math.min(...wall).toFixed(2) +
  ' ms   goal ' + GOAL + ' ms');
// The first merge of a page load runs before the engine has compiled any of it. The page merges
// only after the user has chosen where the file goes, long after reading it, so the reading's
// garbage is collected first here too.
const cold = require('node:child_process').execFileSync(process.execPath, ['--expose-gc', '-e', `
  const FT = require(${JSON.stringify(require.resolve('../web/tree.js'))});
  const [m, t] = JSON.parse(require('node:fs').readFileSync(0, 'utf8'));
  gc();
  const used = process.cpuUsage();
  const s = performance.now();
  FT.merge(m, t);
  const wall = performance.now() - s;
  const cpu = process.cpuUsage(used);
  console.log(wall.toFixed(2) + ' ' + ((cpu.user + cpu.system) / 1000).toFixed(2));
`], { input: JSON.stringify([mine, theirsFile]) }).toString().trim().split(' ').map(Number);
console.log('merge, first in a fresh engine  ' + cold[0].toFixed(2) + ' ms   processor ' + cold[1].toFixed(2) +
  ' ms   goal ' + GOAL + ' ms');
// The page reads the file, asks the host and the user, and only then merges: the file's text is
// parsed first and the merge timed a moment later, as the first merge of this page.
async function inChromium() {
  const browser = await openBrowser();
  try {
    const page = await pageWithScripts(browser.page, [{ content: treeLibrary() }]);
    return await page.evaluate(async (text) => {
      const [m, t] = JSON.parse(text);
      await new Promise((resolve) => setTimeout(resolve, 500));
      const start = performance.now();
      const out = FT.merge(m, t);
      return { ms: performance.now() - start, added: out.report.people.length };
    }, JSON.stringify([mine, theirsFile]));
  } finally {
    await browser.close();
  }
}

inChromium().then((chromium) => {
  console.log('merge, first in Chromium      ' + chromium.ms.toFixed(2) + ' ms   goal ' + GOAL + ' ms');
  if (r.people.length !== 250 || chromium.added !== 250) throw new Error('expected 250 people added');
  // The goal is the page's: the warm figure and the first merge in Chromium; Node's cold run is for reading.
  if (median > GOAL || chromium.ms > GOAL) process.exitCode = 1;
});
