'use strict';
// The family's calendar of a 5,000-person tree against the real host (build it in Release first):
//   flock /tmp/zorvandel-port.lock node bench/calendar.bench.js
// Every person has a full birth and death date, half written as civil dates and half as Hebrew
// date texts, the worst case for a tree of that size. Goals: the twelve-month list (/api/calendar)
// within 100 ms, the ten-year iCalendar file (/api/calendar/ics) within 300 ms.
const fs = require('node:fs');
const { startHost } = require('../tests/e2e/host.js');

const PEOPLE = 5000;
const LIST_GOAL = 100;
const FILE_GOAL = 300;
const HEBREW_DAYS = ['א\'', 'ה\'', 'י"א', 'ט"ו', 'כ"ב', 'כ"ט'];
const HEBREW_MONTHS = ['בתשרי', 'בחשוון', 'בכסלו', 'בטבת', 'בשבט', 'באדר', 'בניסן', 'באייר', 'בסיוון', 'בתמוז', 'באב', 'באלול'];
const HEBREW_YEARS = ['תר"ף', 'תרפ"ג', 'תש"ה', 'תשכ"א', 'תשמ"ה', 'תש"ן'];  // common years: plain Adar reads

function people() {
  return Array.from({ length: PEOPLE }, (_, i) => {
    const civil = (y) => (1 + (i % 28)) + '.' + (1 + (i % 12)) + '.' + y;
    const hebrew = (k) => HEBREW_DAYS[(i + k) % 6] + ' ' + HEBREW_MONTHS[(i + k) % 12] + ' ' + HEBREW_YEARS[(i + k) % 6];
    const dates = i % 2 ? civil(1900 + (i % 60)) + ' - ' + civil(1961 + (i % 60)) : hebrew(0) + ' - ' + hebrew(3);
    return { id: 'p' + i.toString(36), name: 'אדם בן ' + i, honor: i % 3 ? 'ז"ל' : '', dates };
  });
}

async function timed(fn) {
  const start = process.hrtime.bigint();
  const result = await fn();
  return { ms: Number(process.hrtime.bigint() - start) / 1e6, result };
}

function median(values) {
  return [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
}

async function measure(host, route, body, runs) {
  const times = [];
  let reply;
  for (let i = 0; i < runs; i++) {
    const run = await timed(() => host.call(route, body));
    if (run.result.status !== 200) throw new Error(route + ': ' + run.result.body.toString());
    times.push(run.ms);
    reply = run.result;
  }
  return { ms: median(times), reply };
}

(async () => {
  const host = await startHost({ browser: 'stub' });
  let missed = false;
  try {
    const list = people();
    const body = JSON.stringify({ people: list, tree: '0123456789abcdef', title: 'עץ גדול' });
    const shown = await measure(host, '/api/calendar', body, 9);
    const days = JSON.parse(shown.reply.body).days.length;
    console.log(`/api/calendar, ${PEOPLE} people (${(body.length / 1e6).toFixed(2)} MB), ${days} days in the coming year: ` +
      `median ${shown.ms.toFixed(1)} ms (goal ${LIST_GOAL} ms)`);
    missed = missed || shown.ms > LIST_GOAL;
    const file = await measure(host, '/api/calendar/ics', body, 5);
    const bytes = fs.statSync(host.onDisk(JSON.parse(file.reply.body).path)).size;
    console.log(`/api/calendar/ics, ten years: ${(bytes / 1e6).toFixed(1)} MB written, median ${file.ms.toFixed(1)} ms ` +
      `(goal ${FILE_GOAL} ms)`);
    missed = missed || file.ms > FILE_GOAL;
  } finally {
    await host.stop();
    fs.rmSync(host.home, { recursive: true, force: true });
  }
  if (missed) process.exit(1);
})().catch((err) => {
  console.error(err);
  process.exit(1);
});
