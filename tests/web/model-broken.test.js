// Documents that break the tree's rules, as a relative's file may: every reader ends, meets each
// family member once and changes nothing; removal never reaches beyond the person's own branch.
// Also families deep enough to exhaust a recursive walk.
'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { FT, walkText } = require('./fixtures/model-fixtures.js');

const clone = (x) => JSON.parse(JSON.stringify(x));

// people: id -> unions array; unions: id -> [a, b, kids]. Each person is named by their id.
function tree(root, people, unions) {
  const t = FT.blank('0123456789abcdef');
  t.root = root;
  for (const [id, us] of Object.entries(people)) {
    t.people[id] = { name: id, honor: '', dates: '', note: '', photo: '', unions: us };
  }
  for (const [id, [a, b, kids]] of Object.entries(unions)) t.unions[id] = { a, b, kids };
  return t;
}

// A blank document with these members replaced; an undefined member is left out.
function raw(fields) {
  const t = { ...FT.blank('0123456789abcdef'), ...fields };
  for (const key of Object.keys(t)) if (t[key] === undefined) delete t[key];
  return t;
}

const CASES = [
  // what, document, walk, count
  ['children that lead back to the root',
    tree('r', { r: ['u1'], a: ['ua'] }, { u1: ['r', '', ['a']], ua: ['a', '', ['r']] }),
    'r/0 a/1', { people: 2, gens: 2 }],
  ['a cycle below the root',
    tree('r', { r: ['u1'], a: ['ua'], b: ['ub'] }, { u1: ['r', '', ['a']], ua: ['a', '', ['b']], ub: ['b', '', ['a']] }),
    'r/0 a/1 b/2', { people: 3, gens: 3 }],
  ['a person among their own children',
    tree('r', { r: ['u1'], a: ['ua'], b: [] }, { u1: ['r', '', ['a']], ua: ['a', '', ['a', 'b']] }),
    'r/0 a/1 b/2', { people: 3, gens: 3 }],
  ['a child under two parents and twice under one',
    tree('r', { r: ['u1'], a: [], b: ['ub'] }, { u1: ['r', '', ['a', 'b', 'a']], ub: ['b', '', ['a']] }),
    'r/0 a/1 b/1', { people: 3, gens: 2 }],
  ['children claimed across two unions, one of them listed again deeper and one again later',
    tree('r', { r: ['u1', 'u2'], a: ['ua'], b: [], c: ['uc'], d: [] },
      { u1: ['r', 's', ['a', 'b']], u2: ['r', '', ['c']], ua: ['a', '', ['c', 'd', 'b']], uc: ['c', 's', ['d']] }),
    'r/0 a/1 d/2 b/1 c/1', { people: 6, gens: 3 }],
  ['a spouse who is also a family member',
    tree('r', { r: ['u1'], a: [] }, { u1: ['r', 'a', ['a']] }),
    'r/0 a/1', { people: 2, gens: 2 }],
  ['the root as its own spouse',
    tree('r', { r: ['u1'] }, { u1: ['r', 'r', []] }),
    'r/0', { people: 1, gens: 1 }],
  ['a spouse in two unions and a union listed twice',
    tree('r', { r: ['u1', 'u1'], a: ['ua'], s: [] }, { u1: ['r', 's', ['a']], ua: ['a', 's', []] }),
    'r/0 a/1', { people: 3, gens: 2 }],
  ['kids that are not an array',
    tree('r', { r: ['u1', 'u2', 'u3'], a: [] }, { u1: ['r', '', 'a'], u2: ['r', '', null], u3: ['r', '', { 0: 'a' }] }),
    'r/0', { people: 1, gens: 1 }],
  ['kids that are no person ids',
    tree('r', { r: ['u1'], a: [] }, { u1: ['r', '', [5, null, '', 'constructor', '__proto__', 'toString', 'ghost', 'a']] }),
    'r/0 a/1', { people: 2, gens: 2 }],
  ['records of the wrong type',
    raw({ root: 'r', people: { r: { name: 'r', unions: ['u1', 'u2', 'u3'] }, a: null, b: 5, c: { name: 'c', unions: 'u9' } },
      unions: { u1: ['r', '', ['a']], u2: null, u3: { a: 'r', b: 7, kids: ['a', 'b', 'c'] }, u9: { a: 'c', b: '', kids: ['r'] } } }),
    'r/0 c/1', { people: 2, gens: 2 }],
  ['a root that names nobody', tree('ghost', { r: [] }, {}), '', { people: 0, gens: 0 }],
  ['a root named like an object member', tree('constructor', {}, {}), '', { people: 0, gens: 0 }],
  ['no people', raw({ root: 'r', people: undefined }), '', { people: 0, gens: 0 }],
  ['people that are text', raw({ root: 'r', people: 'r' }), '', { people: 0, gens: 0 }],
  ['people that are null', raw({ root: 'r', people: null }), '', { people: 0, gens: 0 }],
  ['no unions', raw({ root: 'r', people: { r: { name: 'r', unions: ['u1'] } }, unions: undefined }), 'r/0', { people: 1, gens: 1 }],
  ['unions that are a list', raw({ root: 'r', people: { r: { name: 'r', unions: ['0'] } }, unions: [{ a: 'r', b: '', kids: ['r'] }] }),
    'r/0', { people: 1, gens: 1 }],
  ['not even an object', null, '', { people: 0, gens: 0 }]
];

const DOCUMENT_IDS = (t) => (t && t.people && typeof t.people === 'object' ? Object.keys(t.people) : []);

describe('reading a broken document', () => {
  it('walks each family member once and counts each person once', () => {
    for (const [what, t, walk, count] of CASES) {
      const before = clone(t);
      const entries = FT.walk(t);
      assert.equal(entries.map((e) => t.people[e.id].name + '/' + e.gen).join(' '), walk, what);
      assert.equal(new Set(entries.map((e) => e.id)).size, entries.length, what);
      assert.deepEqual(FT.count(t), count, what);
      const list = FT.toList(t);
      assert.equal(list === '' ? 0 : list.split('\n').length, entries.length, what);
      for (const id of DOCUMENT_IDS(t)) {
        FT.unionsOf(t, id);
        FT.kidsOf(t, id);
        FT.spouseOf(t, id);
        FT.parentUnion(t, id);
      }
      assert.deepEqual(t, before, what + ': readers change nothing');
    }
  });

  it('removes any one person and leaves a document that still reads', () => {
    for (const [what, original] of CASES) {
      for (const id of DOCUMENT_IDS(original)) {
        const t = clone(original);
        const root = t.root;
        const removed = FT.remove(t, id);
        const entries = FT.walk(t);
        assert.equal(new Set(entries.map((e) => e.id)).size, entries.length, what + ', ' + id);
        FT.count(t);
        FT.toList(t);
        if (removed && id !== root && FT.walk(original).length) {
          assert.equal(t.root, root, what + ', ' + id);
          assert.ok(t.people[root], what + ': removing ' + id + ' kept the root');
        }
      }
    }
  });

  it('moves and adds without failing', () => {
    for (const [what, original] of CASES) {
      for (const id of DOCUMENT_IDS(original)) {
        const t = clone(original);
        FT.move(t, id, -1);
        FT.move(t, id, +1);
        if (t.people[id] && typeof t.people[id] === 'object') {
          const k = FT.addChild(t, id, '', 'K');
          assert.ok(FT.kidsOf(t, id).includes(k), what + ', ' + id);
        }
      }
    }
  });
});

describe('removing from a broken document', () => {
  it('removes a person whose children lead back to the root without touching the root', () => {
    const t = tree('r', { r: ['u1'], a: ['ua'] }, { u1: ['r', '', ['a']], ua: ['a', '', ['r']] });
    assert.equal(FT.remove(t, 'a'), true);
    assert.deepEqual(Object.keys(t.people), ['r']);
    assert.deepEqual(t.unions, { u1: { a: 'r', b: '', kids: [] } });
  });

  it('keeps a family member that a union of the branch names as spouse', () => {
    const t = tree('r', { r: ['u1'], a: ['ua'], b: [], k: [] }, { u1: ['r', '', ['a', 'b']], ua: ['a', 'b', ['k']] });
    assert.equal(FT.remove(t, 'a'), true);
    assert.equal(walkText(t), 'r/0 b/1');
    assert.deepEqual(Object.keys(t.people).sort(), ['b', 'r']);
  });

  it('keeps the heir of a removed root even when it is also the root\'s spouse', () => {
    const t = tree('r', { r: ['u1'], c: [] }, { u1: ['r', 'c', ['c']] });
    assert.equal(FT.remove(t, 'r'), true);
    assert.equal(t.root, 'c');
    assert.equal(walkText(t), 'c/0');
  });

  it('refuses to remove a root whose only child is itself or nobody', () => {
    for (const kids of [['r'], ['ghost'], [5]]) {
      const t = tree('r', { r: ['u1'] }, { u1: ['r', '', kids] });
      const before = clone(t);
      assert.equal(FT.remove(t, 'r'), false, JSON.stringify(kids));
      assert.deepEqual(t, before);
    }
  });

  it('takes a removed spouse out of every union that names them', () => {
    const t = tree('r', { r: ['u1'], a: ['ua'], s: [] }, { u1: ['r', 's', ['a']], ua: ['a', 's', []] });
    assert.equal(FT.remove(t, 's'), true);
    assert.equal(t.unions.u1.b, '');
    assert.equal(t.unions.ua.b, '');
    assert.deepEqual(FT.count(t), { people: 2, gens: 2 });
  });

  it('removes a person the walk never meets with what only they lead to', () => {
    const t = tree('r', { r: ['u1'], a: [], x: ['ux'], y: [], z: [] }, { u1: ['r', '', ['a']], ux: ['x', 'z', ['a', 'y']] });
    assert.equal(FT.remove(t, 'x'), true);
    assert.deepEqual(Object.keys(t.people).sort(), ['a', 'r']);
    assert.equal(walkText(t), 'r/0 a/1');
  });
});

describe('writing into a document with missing members', () => {
  it('builds a quick list into a document without people or unions', () => {
    const t = { root: '' };
    assert.equal(FT.parseList(t, 'A + S\n    B').added, 2);
    assert.equal(walkText(t), 'A/0 B/1');
    assert.deepEqual(FT.count(t), { people: 3, gens: 2 });
  });

  it('adds a child past union ids that name nothing', () => {
    const t = tree('r', { r: ['gone'] }, {});
    const k = FT.addChild(t, 'r', '', 'K');
    assert.equal(walkText(t), 'r/0 K/1');
    assert.equal(FT.parentUnion(t, k), t.people.r.unions[1]);
  });
});

describe('deep families', () => {
  const DEPTH = 20000;

  // A single line of descent, each generation the only child of the one before.
  function chain(closeCycle) {
    const people = {};
    const unions = {};
    for (let i = 0; i < DEPTH; i++) {
      people['p' + i] = i < DEPTH - 1 || closeCycle ? ['u' + i] : [];
      if (i < DEPTH - 1) unions['u' + i] = ['p' + i, 's' + i, ['p' + (i + 1)]];
      people['s' + i] = [];
    }
    if (closeCycle) unions['u' + (DEPTH - 1)] = ['p' + (DEPTH - 1), '', ['p0']];
    for (let i = DEPTH - 1; i < DEPTH; i++) delete people['s' + i];
    return tree('p0', people, unions);
  }

  it('walks and counts twenty thousand generations', () => {
    for (const closeCycle of [false, true]) {
      const t = chain(closeCycle);
      const entries = FT.walk(t);
      assert.equal(entries.length, DEPTH);
      assert.deepEqual(entries[DEPTH - 1], { id: 'p' + (DEPTH - 1), gen: DEPTH - 1 });
      assert.deepEqual(FT.count(t), { people: 2 * DEPTH - 1, gens: DEPTH });
    }
  });

  it('removes a branch twenty thousand generations deep', () => {
    const t = chain(false);
    assert.equal(FT.remove(t, 'p1'), true);
    assert.deepEqual(Object.keys(t.people).sort(), ['p0', 's0']);
    assert.deepEqual(Object.keys(t.unions), ['u0']);
    assert.deepEqual(t.unions.u0.kids, []);
    const t2 = chain(true);
    assert.equal(FT.remove(t2, 'p0'), true);
    assert.equal(t2.root, 'p1');
    assert.deepEqual(FT.count(t2), { people: 2 * DEPTH - 3, gens: DEPTH - 1 });
  });
});
