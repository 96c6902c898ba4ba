// A poster of 6 x 6 A4 sheets of a 1,000-person family written as PDF by the real host and the real
// Chromium, against the one-sheet A0 PDF of the same family in the same run. Goals: the poster
// within 3 times the A0 PDF's time, and the browser within 1.5 GB of memory (the sum of the
// proportional set sizes of its processes, sampled every 100 ms). Then, as a figure of how far it
// goes, a poster of 8 x 8 A4 sheets of a 5,000-person family against the same memory goal.
// Run: flock /tmp/zorvandel-port.lock node bench/poster.bench.js
// (ZORVANDEL_BIN picks the binary, RUNS the runs of each PDF, BIG=0 leaves out the 5,000.)
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { performance } = require('node:perf_hooks');
const { execFileSync } = require('node:child_process');
const { startHost } = require('../tests/e2e/host.js');
const { familyList } = require('./render-family.js');
const FT = require('../web/tree.js');

const RUNS = Number(process.env.RUNS) || 2;
const BIG = process.env.BIG !== '0';
const MEMORY_GOAL_MB = 1536;
const TIME_GOAL = 3;
const MARGIN = 10, OVERLAP = 10;   // as the output dialog sends a poster

function family(people) {
  const t = FT.blank('0123456789abcdef');
  FT.parseList(t, familyList(people));
  t.title = 'משפחת כהן';
  t.style = 'royal';
  return t;
}

// The one-sheet job on A0, turned as the output dialog turns it.
function a0Job(t) {
  const own = FT.render(t, {});
  const [w, h] = own.w > own.h ? [1189, 841] : [841, 1189];
  const r = FT.render(t, { credit: 'Zorvandel', date: 'כ"ה בתשרי תשפ"ו', aspect: (w - 16) / (h - 16) });
  return { svg: r.svg, w, h, margin: 8, title: t.title };
}

// The poster job of cols x rows A4 sheets, each turned the way that prints the names larger.
function posterJob(t, cols, rows) {
  const own = FT.render(t, {});
  let best = null;
  for (const [w, h] of [[210, 297], [297, 210]]) {
    const pw = cols * (w - 2 * MARGIN) - (cols - 1) * OVERLAP, ph = rows * (h - 2 * MARGIN) - (rows - 1) * OVERLAP;
    const scale = Math.min(pw / own.w, ph / own.h);
    if (!best || scale > best.scale) best = { w, h, pw, ph, scale };
  }
  const r = FT.render(t, { credit: 'Zorvandel', date: 'כ"ה בתשרי תשפ"ו', aspect: best.pw / best.ph });
  return { svg: r.svg, w: best.w, h: best.h, margin: MARGIN, title: t.title, cols, rows };
}

// A wrapper in the browser's place that notes its process id and then becomes the browser, for the
// PDF runs; the app window the host opens at start is left to the real browser alone.
function wrapper(file, pidFile) {
  fs.writeFileSync(file, '#!/bin/sh\n[ "$1" = --headless=new ] && echo $$ > ' + pidFile + '\nexec /usr/bin/chromium "$@"\n');
  fs.chmodSync(file, 0o755);
}

// The memory of a process and all its descendants: the sum of their proportional set sizes, in MB.
function treeMemoryMB(root) {
  const parents = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync('/proc/' + name + '/stat', 'utf8');
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch { /* ended meanwhile */ }
  }
  const inTree = (pid) => { for (let p = pid, hops = 0; p > 1 && hops < 64; p = parents.get(p), hops++) if (p === root) return true; return false; };
  let kb = 0;
  for (const pid of parents.keys()) {
    if (!inTree(pid)) continue;
    try {
      const m = /^Pss:\s+(\d+)/m.exec(fs.readFileSync('/proc/' + pid + '/smaps_rollup', 'utf8'));
      if (m) kb += Number(m[1]);
    } catch { /* ended meanwhile */ }
  }
  return kb / 1024;
}

// One /api/pdf call: its time, the browser's peak memory, and what was written.
async function timedPdf(host, body, pidFile) {
  fs.rmSync(pidFile, { force: true });
  let peak = 0;
  const sampler = setInterval(() => {
    const pid = fs.existsSync(pidFile) ? Number(fs.readFileSync(pidFile, 'utf8')) : 0;
    if (pid) peak = Math.max(peak, treeMemoryMB(pid));
  }, 100);
  const start = performance.now();
  const reply = await host.call('/api/pdf', body, { 'Content-Length': Buffer.byteLength(body) });
  const ms = performance.now() - start;
  clearInterval(sampler);
  let pdf;
  if (reply.status === 200) {
    const saved = JSON.parse(reply.body);
    const info = execFileSync('pdfinfo', [saved.path], { encoding: 'utf8' });
    pdf = /Pages:\s+(\d+)/.exec(info)[1] + ' pages, ' + (fs.statSync(saved.path).size / 1e6).toFixed(1) + ' MB';
    fs.rmSync(saved.path);
  } else {
    pdf = reply.status + ' ' + reply.body.toString().trim();
  }
  return { ok: reply.status === 200, ms, peak, pdf };
}

const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];

async function measure(host, label, job, pidFile) {
  const body = JSON.stringify(job);
  const runs = [];
  for (let i = 0; i < RUNS; i++) runs.push(await timedPdf(host, body, pidFile));
  const ms = median(runs.map((r) => r.ms)), peak = Math.max(...runs.map((r) => r.peak));
  console.log(label.padEnd(34) + (ms / 1000).toFixed(2).padStart(6) + ' s   browser ' + peak.toFixed(0).padStart(5) +
    ' MB   ' + runs[runs.length - 1].pdf);
  return { ok: runs.every((r) => r.ok), ms, peak };
}

(async () => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zv-poster-bench-'));
  const pidFile = path.join(scratch, 'browser.pid');
  fs.mkdirSync(path.join(scratch, 'bin'));
  wrapper(path.join(scratch, 'bin', 'microsoft-edge'), pidFile);
  const host = await startHost({ env: { PATH: path.join(scratch, 'bin') + ':/usr/bin:/bin' } });
  await new Promise((resolve) => setTimeout(resolve, 3000));   // the app window's attempt at start is over
  const pinger = setInterval(() => { host.call('/api/ping').catch(() => {}); }, 10000);
  let missed = 0;
  try {
    const thousand = family(1000);
    const a0 = await measure(host, 'A0, 1,000 people', a0Job(thousand), pidFile);
    const poster = await measure(host, '6 x 6 A4 poster, 1,000 people', posterJob(thousand, 6, 6), pidFile);
    const ratio = poster.ms / a0.ms;
    const met = a0.ok && poster.ok && ratio <= TIME_GOAL && poster.peak <= MEMORY_GOAL_MB;
    if (!met) missed++;
    console.log('poster against A0: ' + ratio.toFixed(2) + ' x the time (goal ' + TIME_GOAL + '), browser ' +
      poster.peak.toFixed(0) + ' MB (goal ' + MEMORY_GOAL_MB + ')   ' + (met ? 'met' : 'MISSED'));
    if (BIG) {
      const big = await measure(host, '8 x 8 A4 poster, 5,000 people', posterJob(family(5000), 8, 8), pidFile);
      const bigMet = big.ok && big.peak <= MEMORY_GOAL_MB;
      if (!bigMet) missed++;
      console.log('64 sheets of 5,000 people: browser ' + big.peak.toFixed(0) + ' MB (goal ' + MEMORY_GOAL_MB + ')   ' +
        (bigMet ? 'met' : 'MISSED'));
    }
  } finally {
    clearInterval(pinger);
    await host.stop();
    fs.rmSync(scratch, { recursive: true, force: true });
    fs.rmSync(host.home, { recursive: true, force: true });
  }
  process.exitCode = missed ? 1 : 0;
})();
