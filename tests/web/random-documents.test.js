// Random broken documents and quick lists through every reader of the tree library: a document
// from a relative's file or a list pasted from anywhere may break every rule the editor keeps.
// Each call must end within a second, and every drawing must be well-formed XML as a strict XML
// parser reads it (a drawing that is not cannot be shown as an image, printed or made a PDF).
// The runs are seeded: a failure names the seed that repeats it (SEED=n node --test ...).
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { performance } = require('node:perf_hooks');
const { SaxesParser } = require('saxes');
const FT = require('../../web/tree.js');

const RUNS = 150;
const FIRST_SEED = Number(process.env.SEED || 1);

// A small fast generator (mulberry32), so every run of a seed makes the same documents.
function generator(seed) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (n) => Math.floor(next() * n);
  const pick = (list) => list[int(list.length)];
  return { next, int, pick };
}

const PIECES = ['', 'אברהם', 'שרה כהן', 'Jean-Luc', '<b>&amp;"\'', '\u0000\u0001\u000b\u001f', '\ud83d', '\ude00',
  '\u{1F600}', '\uFFFE\uFFFF', ' \t\n\r\u00a0', '(1900)', ' ז"ל', 'ע"ה', '+', '&', ')(', '__proto__', 'constructor',
  'data:image/png;base64,"><x', 'http://example.invalid/a.png', '\u2028\u2029', '\u202e', '.', '-', '\\'];

function text(r, max) {
  let s = '';
  const parts = r.int(max || 4);
  for (let i = 0; i < parts; i++) {
    const kind = r.int(10);
    if (kind === 0) s += String.fromCharCode(r.int(0x10000));   // any UTF-16 unit, halves of pairs too
    else if (kind === 1) s += r.pick(PIECES).repeat(1 + r.int(200));
    else s += r.pick(PIECES);
  }
  return s;
}

// Some values of the wrong type, for any member.
function junk(r) {
  return r.pick([null, 0, -1, 1e308, NaN, true, 'x', [], [1, 'a'], {}, { a: 1 }, text(r)]);
}

// An own property even for "__proto__", as JSON.parse makes it.
function put(obj, key, value) {
  Object.defineProperty(obj, key, { value, enumerable: true, writable: true, configurable: true });
}

function randomDocument(r) {
  const ids = [];
  const n = 1 + r.int(25);
  for (let i = 0; i < n; i++) ids.push(r.int(6) === 0 ? r.pick(PIECES) : 'p' + i);
  const unionIds = [];
  for (let i = 0; i < n; i++) unionIds.push(r.int(8) === 0 ? r.pick(PIECES) : 'u' + i);
  const someId = () => (r.int(10) === 0 ? junk(r) : r.pick(ids));
  const list = (make) => {
    if (r.int(10) === 0) return junk(r);
    const out = [];
    for (let i = r.int(5); i > 0; i--) out.push(make());
    return out;
  };

  const people = {};
  for (const id of ids) {
    put(people, id, r.int(12) === 0 ? junk(r) : {
      name: r.int(8) ? text(r) : junk(r),
      honor: r.int(3) ? r.pick(FT.HONORS) : text(r),
      dates: r.int(4) ? text(r) : junk(r),
      note: r.int(4) ? text(r) : junk(r),
      photo: r.pick(['', 'data:image/png;base64,AA', 'data:image/svg+xml,<svg/>', text(r), junk(r)]),
      unions: list(() => (r.int(8) ? r.pick(unionIds) : junk(r))),
    });
  }
  const unions = {};
  for (const id of unionIds) {
    put(unions, id, r.int(12) === 0 ? junk(r) : { a: someId(), b: r.int(3) ? someId() : '', kids: list(someId) });
  }
  const t = {
    v: r.int(5) ? 1 : junk(r),
    id: '0123456789abcdef',
    title: r.int(5) ? text(r) : junk(r),
    subtitle: r.int(5) ? text(r) : junk(r),
    modified: 1,
    style: r.pick(['scroll', 'royal', 'modern', 'other', 5, null]),
    layout: r.pick(['down', 'up', 'fan', 'sideways', null]),
    show: r.int(8) ? { dates: r.int(2) === 0, photos: r.int(2) === 0, notes: r.int(2) === 0, compact: r.int(2) === 0,
      stats: r.int(2) === 0, spouses: r.int(2) === 0 } : junk(r),
    root: r.int(8) ? r.pick(ids) : junk(r),
    people: r.int(15) ? people : junk(r),
    unions: r.int(15) ? unions : junk(r),
  };
  // Through JSON, as a file reaches the page.
  return JSON.parse(JSON.stringify(t));
}

function randomList(r) {
  const lines = [];
  for (let i = r.int(30); i >= 0; i--) {
    let line = '';
    for (let k = r.int(6); k > 0; k--) line += r.pick([' ', '    ', '\t', '-', '*', '\u2022', '\u2013', '\u00a0']);
    line += text(r, 3);
    for (let k = r.int(4); k > 0; k--) line += r.pick([' + ', '&', ' & ', '+']) + text(r, 2);
    if (r.int(20) === 0) line += r.pick([' & '.repeat(3000), ' '.repeat(20000) + 'x', '(('.repeat(2000) + ')']);
    lines.push(line + (r.int(5) === 0 ? '\r' : ''));
  }
  return lines.join('\n');
}

function xmlError(svg) {
  const parser = new SaxesParser({ xmlns: true });
  let error = null;
  parser.on('error', (e) => { error = error || e; });
  parser.write(svg).close();
  return error;
}

// Runs one call and holds it to a second; returns its result.
function timed(what, call) {
  const start = performance.now();
  const result = call();
  const took = performance.now() - start;
  assert.ok(took < 1000, what + ' took ' + Math.round(took) + ' ms');
  return result;
}

function drawn(what, result) {
  assert.ok(result && typeof result.svg === 'string', what + ' gave no drawing');
  assert.ok(Number.isFinite(result.w) && Number.isFinite(result.h), what + ' has no size');
  const error = xmlError(result.svg);
  assert.equal(error, null, what + ' is not well-formed XML: ' + (error && error.message));
}

test('random broken documents: every reader ends within a second, every drawing is XML', () => {
  for (let seed = FIRST_SEED; seed < FIRST_SEED + RUNS; seed++) {
    const r = generator(seed);
    const t = randomDocument(r);
    const at = 'seed ' + seed + ': ';
    timed(at + 'walk', () => FT.walk(t));
    timed(at + 'count', () => FT.count(t));
    const list = timed(at + 'toList', () => FT.toList(t));
    assert.equal(typeof list, 'string');
    for (const id of Object.keys(t.people || {}).concat(['', 'missing', '__proto__'])) {
      timed(at + 'unionsOf', () => FT.unionsOf(t, id));
      timed(at + 'kidsOf', () => FT.kidsOf(t, id));
      timed(at + 'spouseOf', () => FT.spouseOf(t, id));
      timed(at + 'parentUnion', () => FT.parentUnion(t, id));
    }
    const extra = { credit: text(r), date: text(r), aspect: r.pick([undefined, 1.414, 0.707, 3]) };
    drawn(at + 'render', timed(at + 'render', () => FT.render(t, extra)));
    for (const layout of ['down', 'up', 'fan']) {
      const shaped = Object.assign({}, t, { layout });
      drawn(at + layout, timed(at + 'render ' + layout, () => FT.render(shaped, extra)));
    }
  }
});

// The walk as the plainest reading of the rules: depth first from the root, parents before
// children, each person once, a child going to whichever parent claims it first; own records only.
const isRecord = (x) => x !== null && typeof x === 'object' && !Array.isArray(x);
const ownRecord = (obj, key) => (isRecord(obj) && typeof key === 'string' &&
  Object.prototype.hasOwnProperty.call(obj, key) && isRecord(obj[key]) ? obj[key] : null);

function plainWalk(t) {
  const out = [];
  if (!t || typeof t !== 'object' || !ownRecord(t.people, t.root)) return out;
  const seen = new Set([t.root]);
  const stack = [[t.root, 0]];
  while (stack.length) {
    const [id, gen] = stack.pop();
    out.push({ id, gen });
    const claimed = [];
    const uids = ownRecord(t.people, id).unions;
    for (const uid of Array.isArray(uids) ? uids : []) {
      const u = ownRecord(t.unions, uid);
      for (const k of u && Array.isArray(u.kids) ? u.kids : []) {
        if (ownRecord(t.people, k) && !seen.has(k)) {
          seen.add(k);
          claimed.push(k);
        }
      }
    }
    for (let i = claimed.length - 1; i >= 0; i--) stack.push([claimed[i], gen + 1]);
  }
  return out;
}

// Family members, then every spouse id named by a member's union that is not counted yet.
function plainCount(t) {
  const walked = plainWalk(t);
  const counted = new Set(walked.map((e) => e.id));
  for (const { id } of walked) {
    const uids = ownRecord(t.people, id).unions;
    for (const uid of Array.isArray(uids) ? uids : []) {
      const u = ownRecord(t.unions, uid);
      if (u && typeof u.b === 'string' && u.b !== '') counted.add(u.b);
    }
  }
  return { people: counted.size, gens: walked.reduce((most, e) => Math.max(most, e.gen + 1), 0) };
}

function deepFreeze(x) {
  if (x && typeof x === 'object') {
    Object.values(x).forEach(deepFreeze);
    Object.freeze(x);
  }
  return x;
}

test('random broken documents: walk and count as the plain rules say, walked again, and frozen', () => {
  for (let seed = FIRST_SEED; seed < FIRST_SEED + RUNS; seed++) {
    const t = randomDocument(generator(seed));
    const at = 'seed ' + seed;
    const walked = plainWalk(t);
    const counted = plainCount(t);
    assert.deepEqual(FT.walk(t), walked, at + ': walk');
    assert.deepEqual(FT.count(t), counted, at + ': count');
    // A second time over the same records, which the first walks have marked.
    assert.deepEqual(FT.count(t), counted, at + ': count again');
    assert.deepEqual(FT.walk(t), walked, at + ': walk again');
    // Marks leave the document as it was to JSON and to deep comparisons.
    assert.deepEqual(t, JSON.parse(JSON.stringify(t)), at + ': the document is unchanged');
    // A frozen document, some of whose records were marked before it was frozen.
    deepFreeze(t);
    assert.deepEqual(FT.walk(t), walked, at + ': walk of the frozen document');
    assert.deepEqual(FT.count(t), counted, at + ': count of the frozen document');
    const fresh = deepFreeze(randomDocument(generator(seed)));
    assert.deepEqual(FT.walk(fresh), walked, at + ': walk of a document frozen unmarked');
    assert.deepEqual(FT.count(fresh), counted, at + ': count of a document frozen unmarked');
  }
});

// The footer's count is made by the layout's own pass over the family; on any document it must say
// what FT.count says.
test('random broken documents: the footer counts people and generations as FT.count does', () => {
  for (let seed = FIRST_SEED; seed < FIRST_SEED + RUNS; seed++) {
    const t = randomDocument(generator(seed));
    const n = FT.count(t);
    const counted = '>' + FT.peopleText(n.people) + ' · ' + FT.gensText(n.gens) + '</text>';
    for (const layout of ['down', 'up', 'fan']) {
      for (const compact of [true, false]) {
        const shown = Object.assign({}, t, { layout, show: { compact, stats: true, spouses: true } });
        const { svg } = FT.render(shown, {});
        if (n.people) assert.ok(svg.includes(counted), 'seed ' + seed + ', ' + layout + ': not ' + counted);
      }
    }
  }
});

// The fan meets the family breadth first, not in FT.walk's order: where a child is listed under
// two parents at different depths, the two orders put it in different generations.
test('the fan\'s footer counts as FT.count does, with a child listed twice and without', () => {
  const family = (kids) => ({
    v: 1, id: '0123456789abcdef', title: '', subtitle: '', modified: 1, style: 'modern', layout: 'fan',
    show: { stats: true, spouses: true, dates: false, photos: false, compact: false, notes: false }, root: 'r',
    people: Object.fromEntries(['r', 'a', 'b', 'c', 'd', 's'].map((id) => [id, { name: id, unions: ['u' + id] }])),
    unions: Object.fromEntries(Object.entries(kids).map(([id, ks]) => [
      'u' + id, { a: id, b: id === 'a' ? 's' : id === 'b' ? 'nobody' : '', kids: ks }])),
  });
  const cases = [
    // r: a, b; a: c; c: d; b: d too. In FT.walk's order d is under c, four generations; breadth
    // first it is under b, three.
    { what: 'd listed under c and b', kids: { r: ['a', 'b'], a: ['c'], c: ['d'], b: ['d'] }, people: 7, gens: 4 },
    { what: 'each child listed once', kids: { r: ['a', 'b'], a: ['c'], c: ['d'], b: [] }, people: 7, gens: 4 },
    { what: 'the root listed as a child', kids: { r: ['a'], a: ['r', 'b'], b: [] }, people: 5, gens: 3 },
  ];
  for (const { what, kids, people, gens } of cases) {
    const t = family(kids);
    assert.deepEqual(FT.count(t), { people, gens }, what + ': count');
    assert.ok(FT.render(t, {}).svg.includes('>' + FT.peopleText(people) + ' · ' + FT.gensText(gens) + '</text>'), what);
  }
});

test('random quick lists: read into blank and broken trees within a second, drawn as XML', () => {
  for (let seed = FIRST_SEED; seed < FIRST_SEED + RUNS; seed++) {
    const r = generator(seed);
    const at = 'seed ' + seed + ': ';
    const quick = randomList(r);
    for (const line of quick.split('\n').slice(0, 5)) {
      const fields = timed(at + 'parseName', () => FT.parseName(line));
      for (const field of [fields.name, fields.dates]) assert.ok(typeof field === 'string' && field.length <= 80, at + field);
    }
    const blank = FT.blank('0123456789abcdef');
    const made = timed(at + 'parseList', () => FT.parseList(blank, quick));
    assert.ok(Number.isInteger(made.added));
    blank.show = { dates: true, photos: true, notes: true, compact: r.int(2) === 0, stats: true, spouses: true };
    drawn(at + 'render of the list', timed(at + 'render of the list', () => FT.render(blank, { credit: 'c' })));
    timed(at + 'toList of the list', () => FT.toList(blank));

    const broken = randomDocument(r);
    if (broken.people && typeof broken.people === 'object' && !Array.isArray(broken.people) && FT.walk(broken).length) {
      const under = FT.walk(broken)[0].id;
      timed(at + 'parseList under', () => FT.parseList(broken, quick, under));
      drawn(at + 'render after', timed(at + 'render after', () => FT.render(broken, {})));
    }
  }
});

// A sound family whose ids meet the random documents' ids, some of them as the other kind of
// record (the person u7, the union p9).
function soundFamily() {
  const t = FT.blank('0123456789abcdef');
  const person = (id, name) => { t.people[id] = { name, honor: '', dates: '', note: '', photo: '', unions: [] }; };
  const union = (id, a, b, kids) => { t.unions[id] = { a, b, kids }; t.people[a].unions.push(id); };
  ['p0', 'p1', 'p2', 'p3', 'p4', 'p5', 'u7'].forEach((id) => person(id, 'שם ' + id));
  t.root = 'p0';
  union('u0', 'p0', 'p1', ['p2', 'p3']);
  union('p9', 'p2', '', ['u7']);
  union('u1', 'p3', 'p4', ['p5']);
  return t;
}

test('random broken copies merged into a sound tree: within a second, sound, and the same when merged again', () => {
  const { invariantFaults } = require('./fixtures/invariants.js');
  for (let seed = FIRST_SEED; seed < FIRST_SEED + RUNS; seed++) {
    const r = generator(seed);
    const at = 'seed ' + seed + ': ';
    const theirs = randomDocument(r);
    const theirsText = JSON.stringify(theirs);
    const mine = soundFamily();
    const mineText = JSON.stringify(mine);
    const once = timed(at + 'merge', () => FT.merge(mine, theirs));
    assert.deepEqual(invariantFaults(once.doc), [], at + 'merged document');
    assert.equal(JSON.stringify(mine), mineText, at + 'mine unchanged');
    assert.equal(JSON.stringify(theirs), theirsText, at + 'theirs unchanged');
    const twice = timed(at + 'merge again', () => FT.merge(once.doc, theirs));
    assert.deepEqual(twice.doc, once.doc, at + 'merged again');
    // Broken into broken, both ways: it ends.
    const other = randomDocument(r);
    timed(at + 'merge broken', () => FT.merge(theirs, other));
    timed(at + 'merge broken back', () => FT.merge(other, theirs));
  }
});
