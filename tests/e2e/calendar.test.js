'use strict';
// The family's calendar against the real host: every day of eight Hebrew years (one of each of
// the six year lengths among them) as a birth and a death, some written as civil dates and some as
// Hebrew text written by another program, and each yahrzeit and Hebrew birthday the host answers
// compared with an independent implementation of the calendar; then the iCalendar file read back by
// a real iCalendar parser.
const { test, before, after } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const { execFileSync } = require('node:child_process');
const { startHost } = require('./host.js');

const FIRST_YEAR = 5779;  // 385 days; then 355, 353, 384, 355, 383, 355, 354
const LAST_YEAR = 5786;
const TREE = '00000000000ca1e0';

let host, hebcal;

before(async () => {
  hebcal = await import('@hebcal/core');
  host = await startHost();
});

after(async () => {
  if (host) await host.stop();
});

function iso(date) {
  return date.getFullYear() + '-' + String(date.getMonth() + 1).padStart(2, '0') + '-' + String(date.getDate()).padStart(2, '0');
}

// One person for every day of the years: born and died that day. Even ones have the day as a civil
// date, odd ones as the other program writes a Hebrew date ("כ״ב אדר תשמ״ה": no joined bet, Hebrew marks).
function sweepPeople() {
  const { HDate } = hebcal;
  const people = [];
  let day = new HDate(1, 7, FIRST_YEAR);
  while (day.getFullYear() <= LAST_YEAR) {
    const g = day.greg();
    const text = people.length % 2 === 0
      ? g.getDate() + '.' + (g.getMonth() + 1) + '.' + g.getFullYear()
      : day.renderGematriya(true);
    people.push({ id: 'p' + people.length, name: 'אדם ' + people.length, honor: '', dates: text + ' - ' + text, origin: day });
    day = day.next();
  }
  return people;
}

async function calendarOf(people, from, years) {
  const body = { people: people.map(({ origin, ...p }) => p), from, years };
  const reply = await host.call('/api/calendar', body);
  assert.strictEqual(reply.status, 200, reply.body.toString());
  return JSON.parse(reply.body.toString('utf8'));
}

// What the independent implementation gives for the Hebrew years of the span, as "id occasion
// year" → civil date and years.
function expected(people, firstYear, years) {
  const { HebrewCalendar } = hebcal;
  const out = new Map();
  for (const p of people) {
    for (let y = firstYear; y < firstYear + years; y++) {
      if (y <= p.origin.getFullYear()) continue;
      const death = HebrewCalendar.getYahrzeit(y, p.origin);
      const birth = HebrewCalendar.getBirthdayOrAnniversary(y, p.origin);
      const n = y - p.origin.getFullYear();
      out.set(p.id + ' yahrzeit ' + y, { date: iso(death.greg()), years: n });
      out.set(p.id + ' birthday ' + y, { date: iso(birth.greg()), years: n });
    }
  }
  return out;
}

function answered(reply) {
  const { HDate } = hebcal;
  const out = new Map();
  for (const d of reply.days) {
    const [y, m, dd] = d.date.split('-').map(Number);
    const hebrew = new HDate(new Date(y, m - 1, dd));
    out.set(d.id + ' ' + d.occasion + ' ' + hebrew.getFullYear(), { date: d.date, years: d.years });
    // The Hebrew date text and the weekday belong to the same day.
    assert.strictEqual(d.weekday, new Date(y, m - 1, dd).getDay(), d.date);
  }
  return out;
}

test('every yahrzeit and Hebrew birthday of eight years of dates matches the independent calendar', async () => {
  const people = sweepPeople();
  assert.ok(people.length > 2900);
  // Ten years from the first anniversaries on, and ten years further on.
  for (const firstYear of [FIRST_YEAR + 1, LAST_YEAR + 1]) {
    const from = iso(new hebcal.HDate(1, 7, firstYear).greg());
    const reply = await calendarOf(people, from, 10);
    assert.deepStrictEqual(reply.unread, []);
    assert.strictEqual(reply.from, from);
    assert.strictEqual(reply.until, iso(new hebcal.HDate(29, 6, firstYear + 9).greg()));
    const want = expected(people, firstYear, 10);
    const got = answered(reply);
    const wrong = [...want].filter(([key, value]) => JSON.stringify(got.get(key)) !== JSON.stringify(value));
    assert.deepStrictEqual(wrong.slice(0, 5).map(([key, value]) => [key, value, got.get(key)]), [], wrong.length + ' differ');
    assert.strictEqual(got.size, want.size);
    const dates = reply.days.map((d) => d.date);
    assert.deepStrictEqual(dates, [...dates].sort(), 'in date order');
  }
});

test('the calendar routes answer only the page that holds the token', async () => {
  for (const route of ['/api/calendar', '/api/calendar/ics']) {
    const reply = await host.request('POST', route, { headers: { Host: '127.0.0.1:47827' }, body: '{"people":[]}' });
    assert.strictEqual(reply.status, 403, route);
  }
  const refused = await host.call('/api/calendar', { people: [{ id: 'a', dates: 1985 }] });
  assert.deepStrictEqual([refused.status, refused.body.toString('utf8')], [400, 'רשימת האנשים לא תקינה\n']);
});

// A real iCalendar parser reads the file: its events, their dates, titles and UIDs.
function readIcs(file) {
  const script = [
    'import json, sys, icalendar',
    'cal = icalendar.Calendar.from_ical(open(sys.argv[1], "rb").read())',
    'out = {"name": str(cal.get("X-WR-CALNAME")), "events": []}',
    'for e in cal.walk("VEVENT"):',
    '    out["events"].append({"uid": str(e["UID"]), "start": e.decoded("DTSTART").isoformat(),',
    '        "end": e.decoded("DTEND").isoformat(), "summary": str(e["SUMMARY"]), "description": str(e["DESCRIPTION"])})',
    'print(json.dumps(out, ensure_ascii=False))',
  ].join('\n');
  const python = fs.existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3';
  return JSON.parse(execFileSync(python, ['-c', script, file], { encoding: 'utf8' }));
}

test('the phone calendar file holds ten years of all-day events that a real parser reads back', async () => {
  const people = [
    { id: 'a1', name: 'אברהם כהן', honor: 'ז"ל', dates: '1.1.1900 - 15.3.1985' },
    { id: 'b2', name: 'שרה, בת "הרב"; מירושלים', honor: 'ע"ה', dates: '- י״ד באדר ב׳ תשפ״ד' },
    { id: 'c3', name: 'יצחק', honor: '', dates: 'תר"ס' },
  ];
  const body = { tree: TREE, title: 'משפחת כהן', from: '2025-09-23', people };
  const reply = await host.call('/api/calendar/ics', body);
  assert.strictEqual(reply.status, 200, reply.body.toString());
  const saved = JSON.parse(reply.body.toString('utf8'));
  assert.strictEqual(saved.name, 'משפחת כהן.ics');
  assert.strictEqual(saved.path, host.join(host.paths.output, 'משפחת כהן.ics'));
  const file = host.onDisk(saved.path);
  const bytes = fs.readFileSync(file);
  assert.ok(!/[^\r]\n/.test(bytes.toString('latin1')), 'every line ends in CRLF');
  for (const line of bytes.toString('latin1').split('\r\n')) assert.ok(line.length <= 75, 'folded: ' + line);

  const ics = readIcs(file);
  assert.strictEqual(ics.name, 'לוח המשפחה · משפחת כהן');
  // Ten years each of his birthday and yahrzeit and of her yahrzeit.
  assert.strictEqual(ics.events.length, 30);
  const yahrzeits = ics.events.filter((e) => e.uid.startsWith('yahrzeit-'));
  assert.strictEqual(yahrzeits.length, 20);
  for (const e of ics.events) {
    const [y, m, d] = e.start.split('-').map(Number);
    const next = new Date(y, m - 1, d + 1);
    assert.strictEqual(e.end, iso(next), 'one whole day');
    const hebrewYear = new hebcal.HDate(new Date(y, m - 1, d)).getFullYear();
    const person = e.uid.includes('-a1-') ? people[0] : people[1];
    const [birth, death] = person === people[0] ? [new Date(1900, 0, 1), new Date(1985, 2, 15)] : [null, new Date(2024, 2, 24)];
    const want = e.uid.startsWith('yahrzeit')
      ? hebcal.HebrewCalendar.getYahrzeit(hebrewYear, death)
      : hebcal.HebrewCalendar.getBirthdayOrAnniversary(hebrewYear, birth);
    assert.strictEqual(e.start, iso(want.greg()), e.uid);
    assert.strictEqual(e.uid, (e.uid.startsWith('yahrzeit') ? 'yahrzeit-' : 'birthday-') + hebrewYear + '-' +
      person.id + '-' + TREE + '@zorvandel');
  }
  const hers = ics.events.find((e) => e.uid === 'yahrzeit-5786-b2-' + TREE + '@zorvandel');
  assert.strictEqual(hers.summary, 'יארצייט · שרה, בת "הרב"; מירושלים ע"ה · שנתיים');
  assert.strictEqual(hers.start, '2026-03-03');  // 14 Adar 5786: Adar II is Adar in a common year
  assert.match(hers.description, /^י"ד באדר תשפ"ו\n/);
  const his = ics.events.find((e) => e.uid === 'birthday-5786-a1-' + TREE + '@zorvandel');
  assert.strictEqual(his.summary, 'יום הולדת עברי · אברהם כהן ז"ל · 126 שנים');

  // The next file has the same UIDs, so importing it updates the events rather than adding to them.
  const again = JSON.parse((await host.call('/api/calendar/ics', body)).body.toString('utf8'));
  assert.strictEqual(again.name, 'משפחת כהן (2).ics');
  const uids = (f) => readIcs(host.onDisk(f)).events.map((e) => e.uid).sort();
  assert.deepStrictEqual(uids(again.path), uids(saved.path));
});
