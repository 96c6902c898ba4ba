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
const { generator, text, randomDocument, randomList } = require('./fixtures/random-documents.js');

const RUNS = 150;
const FIRST_SEED = Number(process.env.SEED || 1);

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
// "" stands for no root, even in a document that has a person under that id.
const isRecord = (x) => x !== null && typeof x === 'object' && !Array.isArray(x);
const ownRecord = (obj, key) => (isRecord(obj) && typeof key === 'string' &&
  Object.prototype.hasOwnProperty.call(obj, key) && isRecord(obj[key]) ? obj[key] : null);

function plainWalk(t) {
  const out = [];
  if (!t || typeof t !== 'object' || t.root === '' || !ownRecord(t.people, t.root)) return out;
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
