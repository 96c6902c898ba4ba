// /api/pdf of a 500-person drawing on A0 against the real host and the real Chromium: the whole
// call, and the host's own share of it (everything but the browser's run, timed by a wrapper that
// stands in the browser's place on PATH). Goals: 10 s for the call, 50 ms for the host's share.
// Run: flock /tmp/zorvandel-port.lock node bench/pdf.bench.js [styles...]
// (ZORVANDEL_BIN picks the binary, RUNS the runs per style.)
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { performance } = require('node:perf_hooks');
const { execFileSync } = require('node:child_process');
const { startHost } = require('../tests/e2e/host.js');
const { familyList } = require('./render-family.js');
const FT = require('../web/tree.js');

const STYLES = process.argv.length > 2 ? process.argv.slice(2) : ['royal', 'modern', 'scroll'];
const RUNS = Number(process.env.RUNS) || 3;
const A0 = { w: 1189, h: 841, margin: 8 };   // landscape: the drawing is wider than tall

function job(style) {
  const t = FT.blank('0123456789abcdef');
  FT.parseList(t, familyList(500));
  t.title = 'משפחת כהן';
  t.style = style;
  const r = FT.render(t, { credit: 'Zorvandel', date: 'כ"ה בתשרי תשפ"ו', aspect: (A0.w - 2 * A0.margin) / (A0.h - 2 * A0.margin) });
  return { svg: r.svg, w: A0.w, h: A0.h, margin: A0.margin, title: t.title };
}

// Writes a wrapper that runs `program` and logs its start and end times, in nanoseconds, for the
// PDF runs only (the app window the host opens at start goes through it too).
function wrapper(file, program, log) {
  fs.writeFileSync(file, '#!/bin/sh\n[ "$1" = --headless=new ] && /bin/date +%s%N >> ' + log + '\n' +
    program + ' "$@"\ns=$?\n[ "$1" = --headless=new ] && /bin/date +%s%N >> ' + log + '\nexit $s\n');
  fs.chmodSync(file, 0o755);
}

function loggedSpan(log) {
  const times = fs.readFileSync(log, 'utf8').trim().split('\n').map(Number);
  return { start: times[0] / 1e6, ms: (times[1] - times[0]) / 1e6 };
}

// What the wrapper itself adds around the program it runs (the shell and the two clock reads),
// measured with a program that does nothing; it is taken off the host's share.
function wrapperOverhead(dir, log) {
  const file = path.join(dir, 'noop');
  wrapper(file, '/bin/true', log);
  const spans = [];
  for (let i = 0; i < 20; i++) {
    fs.writeFileSync(log, '');
    const start = performance.now();
    execFileSync(file, ['--headless=new']);
    spans.push(performance.now() - start - loggedSpan(log).ms);
  }
  spans.sort((a, b) => a - b);
  return spans[10];
}

(async () => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zv-pdf-bench-'));
  const log = path.join(scratch, 'browser.log');
  fs.mkdirSync(path.join(scratch, 'bin'));
  wrapper(path.join(scratch, 'bin', 'microsoft-edge'), '/usr/bin/chromium', log);
  const overhead = wrapperOverhead(scratch, log);
  const host = await startHost({ env: { PATH: path.join(scratch, 'bin') + ':/usr/bin:/bin' } });
  await new Promise((resolve) => setTimeout(resolve, 3000));   // the app window's attempt at start is over
  const pinger = setInterval(() => { host.call('/api/ping').catch(() => {}); }, 10000);
  let missed = 0;
  try {
    for (const style of STYLES) {
      const body = JSON.stringify(job(style));
      for (let run = 0; run < RUNS; run++) {
        fs.writeFileSync(log, '');
        const start = performance.now();
        const reply = await host.call('/api/pdf', body, { 'Content-Length': Buffer.byteLength(body) });
        const ms = performance.now() - start;
        const span = loggedSpan(log);
        const browserMs = span.ms;
        const beforeMs = span.start - (performance.timeOrigin + start);   // both wall-clock
        const afterMs = ms - beforeMs - browserMs;
        const hostMs = ms - browserMs - overhead;
        let pdf = '';
        if (reply.status === 200) {
          const saved = JSON.parse(reply.body);
          const info = execFileSync('pdfinfo', [saved.path], { encoding: 'utf8' });
          pdf = /Pages:\s+(\d+)/.exec(info)[1] + ' page, ' + /Page size:\s+([^\n]*)/.exec(info)[1].trim() + ', ' +
            (fs.statSync(saved.path).size / 1e6).toFixed(1) + ' MB';
        } else {
          pdf = reply.status + ' ' + reply.body.toString().trim();
        }
        const met = reply.status === 200 && ms <= 10000 && hostMs <= 50;
        if (!met) missed++;
        console.log((style + ' A0, 500 people').padEnd(24) + 'call ' + (ms / 1000).toFixed(2).padStart(6) + ' s (goal 10)   ' +
          'host ' + hostMs.toFixed(1).padStart(6) + ' ms (goal 50; ' + beforeMs.toFixed(1) + ' before the browser and ' +
          afterMs.toFixed(1) + ' after it, less ' + overhead.toFixed(1) + ' of the wrapper)   browser ' + (browserMs / 1000).toFixed(2) + ' s   ' +
          'job ' + (body.length / 1e6).toFixed(2) + ' MB   ' + pdf + '   ' + (met ? 'met' : 'MISSED'));
      }
    }
  } finally {
    clearInterval(pinger);
    await host.stop();
    fs.rmSync(scratch, { recursive: true, force: true });
    fs.rmSync(host.home, { recursive: true, force: true });
  }
  process.exitCode = missed ? 1 : 0;
})();
