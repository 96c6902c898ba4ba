// Tree documents and the operations that make, read and change them.
'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { FT, doc, walkText, nameOf } = require('./fixtures/model-fixtures.js');

const clone = (x) => JSON.parse(JSON.stringify(x));

// R with U1 (spouse S, children A and B) and U2 (no spouse, child C); A has the child A1.
function family() {
  return doc('family.json');
}

describe('the library object', () => {
  it('lists the model members in their fixed order', () => {
    const model = ['HONORS', 'blank', 'person', 'union', 'unionsOf', 'kidsOf', 'spouseOf', 'parentUnion',
      'addChild', 'addSpouse', 'addParents', 'remove', 'move', 'walk', 'count', 'parseList', 'toList', 'parseName'];
    assert.deepEqual(Object.keys(FT).filter((k) => model.includes(k)), model);
    assert.equal(FT.uid, undefined);
  });
});

describe('making a document', () => {
  it('makes a blank tree with every member in creation order', () => {
    const before = Date.now();
    const t = FT.blank('0123456789abcdef');
    assert.deepEqual(Object.keys(t),
      ['v', 'id', 'title', 'subtitle', 'modified', 'style', 'layout', 'show', 'root', 'people', 'unions']);
    assert.ok(Number.isInteger(t.modified) && t.modified >= before && t.modified <= Date.now());
    assert.deepEqual({ ...t, modified: 0 }, {
      v: 1, id: '0123456789abcdef', title: '', subtitle: '', modified: 0, style: 'scroll', layout: 'down',
      show: { dates: true, photos: true, notes: false, compact: true, stats: true, spouses: true },
      root: '', people: {}, unions: {}
    });
    assert.deepEqual(Object.keys(t.show), ['dates', 'photos', 'notes', 'compact', 'stats', 'spouses']);
  });

  it('makes unlinked people and unions linked only to their family member', () => {
    const t = FT.blank('x');
    const a = FT.person(t, 'משה');
    const b = FT.person(t);
    const u = FT.union(t, a, b);
    assert.deepEqual(Object.keys(t.people[a]), ['name', 'honor', 'dates', 'note', 'photo', 'unions']);
    assert.deepEqual(t.people[b], { name: '', honor: '', dates: '', note: '', photo: '', unions: [] });
    assert.deepEqual(Object.keys(t.unions[u]), ['a', 'b', 'kids']);
    assert.deepEqual(t.unions[u], { a, b, kids: [] });
    assert.deepEqual(t.people[a].unions, [u]);
    assert.equal(t.root, '');
    const lone = FT.union(t, a);
    assert.equal(t.unions[lone].b, '');
    assert.deepEqual(t.people[a].unions, [u, lone]);
  });

  it('gives people and unions distinct ids of base-36 characters', () => {
    const t = FT.blank('x');
    const ids = new Set();
    for (let i = 0; i < 2000; i++) {
      const p = FT.person(t, '');
      ids.add(p).add(FT.union(t, p, ''));
    }
    assert.equal(ids.size, 4000);
    for (const id of ids) assert.match(id, /^[0-9a-z]{9,16}$/);
  });
});

describe('reading a document', () => {
  it('gives the union records themselves, in the order of the person\'s unions, skipping unknown ids', () => {
    const t = family();
    t.people.r.unions.splice(1, 0, 'gone');
    const us = FT.unionsOf(t, 'r');
    assert.deepEqual(us, [t.unions.u1, t.unions.u2]);
    us[1].b = 's';
    assert.equal(t.unions.u2.b, 's', 'a returned union is the document\'s own record');
    assert.deepEqual(FT.unionsOf(t, 'nobody'), []);
  });

  it('joins the children of all unions, union after union, as stored', () => {
    const t = family();
    t.unions.u2.kids.push('ghost');
    assert.deepEqual(FT.kidsOf(t, 'r'), ['a', 'b', 'c', 'ghost']);
    assert.deepEqual(FT.kidsOf(t, 'b'), []);
    assert.deepEqual(FT.kidsOf(t, 'nobody'), []);
  });

  it('finds parent unions and the family member of a married-in spouse', () => {
    const t = family();
    const cases = [
      // id, parentUnion, spouseOf
      ['r', '', ''],
      ['s', '', 'r'],
      ['a', 'u1', ''],
      ['b', 'u1', ''],
      ['c', 'u2', ''],
      ['a1', 'ua', ''],
      ['nobody', '', ''],
      ['', '', '']
    ];
    for (const [id, up, spouse] of cases) {
      assert.equal(FT.parentUnion(t, id), up, 'parentUnion ' + id);
      assert.equal(FT.spouseOf(t, id), spouse, 'spouseOf ' + id);
    }
    t.unions.u1.b = '';
    assert.equal(FT.spouseOf(t, ''), '', 'an empty id is nobody\'s spouse, even beside unions without one');
  });

  it('takes the first union in member order when several name the same person', () => {
    const t = family();
    t.unions = { u9: { a: 'a', b: 's', kids: ['b'] }, ...t.unions };
    assert.equal(FT.parentUnion(t, 'b'), 'u9');
    assert.equal(FT.spouseOf(t, 's'), 'a');
  });

  it('walks parents before children and counts family members with their spouses', () => {
    const t = family();
    assert.equal(walkText(t), 'R/0 A/1 A1/2 B/1 C/1');
    assert.deepEqual(FT.walk(t)[0], { id: 'r', gen: 0 });
    assert.deepEqual(FT.count(t), { people: 6, gens: 3 });
  });

  it('walks and counts the same family built through the operations', () => {
    const t = FT.blank('x');
    const r = FT.person(t, 'R');
    t.root = r;
    const u1 = FT.union(t, r, FT.person(t, 'S'));
    const u2 = FT.union(t, r, '');
    const a = FT.addChild(t, r, u1, 'A');
    FT.addChild(t, r, u1, 'B');
    FT.addChild(t, r, u2, 'C');
    FT.addChild(t, a, '', 'A1');
    assert.equal(walkText(t), 'R/0 A/1 A1/2 B/1 C/1');
    assert.deepEqual(FT.count(t), { people: 6, gens: 3 });
    assert.equal(Object.keys(t.people).length, 6);
  });

  it('reads a blank tree as nobody', () => {
    const t = FT.blank('x');
    assert.deepEqual(FT.walk(t), []);
    assert.deepEqual(FT.count(t), { people: 0, gens: 0 });
    assert.equal(FT.spouseOf(t, 'x'), '');
    assert.equal(FT.parentUnion(t, 'x'), '');
  });

  it('reads a document whose members arrive sorted by name like one in creation order', () => {
    const sortDeep = (x) => Array.isArray(x) ? x.map(sortDeep)
      : x && typeof x === 'object' ? Object.fromEntries(Object.keys(x).sort().map((k) => [k, sortDeep(x[k])])) : x;
    const t = family();
    const sorted = sortDeep(family());
    assert.deepEqual(FT.walk(sorted), FT.walk(t));
    assert.deepEqual(FT.count(sorted), FT.count(t));
    assert.equal(FT.toList(sorted), FT.toList(t));
  });
});

describe('adding people', () => {
  it('chooses the union for a new child', () => {
    // R has U1 (spouse S) and U2 (no spouse); A has UA.
    const cases = [
      ['no union id', '', 'u2'],
      ['its own first union', 'u1', 'u1'],
      ['its own last union', 'u2', 'u2'],
      ['another person\'s union', 'ua', 'u2'],
      ['an id that names no union', 'zzz', 'u2'],
      ['a person id', 'a', 'u2']
    ];
    for (const [what, unionId, into] of cases) {
      const t = family();
      const before = clone(t.unions);
      const k = FT.addChild(t, 'r', unionId, 'K');
      assert.deepEqual(t.unions[into].kids, [...before[into].kids, k], what);
      for (const u of Object.keys(before)) if (u !== into) assert.deepEqual(t.unions[u], before[u], what);
      assert.deepEqual(t.people[k], { name: 'K', honor: '', dates: '', note: '', photo: '', unions: [] });
    }
  });

  it('opens a union without a spouse for a child of a person with no unions', () => {
    const t = family();
    const k = FT.addChild(t, 'b', '', 'K');
    assert.equal(t.people.b.unions.length, 1);
    assert.deepEqual(t.unions[t.people.b.unions[0]], { a: 'b', b: '', kids: [k] });
    assert.equal(FT.parentUnion(t, k), t.people.b.unions[0]);
  });

  it('gives a spouse the first union without one, else a new union at the end', () => {
    const t = family();
    const s2 = FT.addSpouse(t, 'r', 'S2');
    assert.equal(t.unions.u2.b, s2, 'U2 had no spouse');
    assert.deepEqual(t.people.r.unions, ['u1', 'u2']);
    const s3 = FT.addSpouse(t, 'r', 'S3');
    assert.equal(t.people.r.unions.length, 3);
    assert.deepEqual(FT.unionsOf(t, 'r')[2], { a: 'r', b: s3, kids: [] });
    const s4 = FT.addSpouse(t, 'b', 'S4');
    assert.deepEqual(FT.unionsOf(t, 'b'), [{ a: 'b', b: s4, kids: [] }]);
    assert.deepEqual(t.people[s4].unions, []);
    assert.equal(FT.spouseOf(t, s4), 'b');
    assert.deepEqual(FT.count(t), { people: 9, gens: 3 });
  });

  it('puts a new generation above the root', () => {
    const t = family();
    const p = FT.addParents(t, 'P');
    assert.equal(t.root, p);
    assert.deepEqual(FT.unionsOf(t, p), [{ a: p, b: '', kids: ['r'] }]);
    assert.equal(walkText(t), 'P/0 R/1 A/2 A1/3 B/2 C/2');
    assert.deepEqual(t.people.r.unions, ['u1', 'u2']);
  });
});

describe('removing people', () => {
  it('refuses to remove a root that leaves no single heir, changing nothing', () => {
    for (const [what, prepare] of [
      ['two children', (t) => t],
      ['no children', (t) => { t.unions.u1.kids = []; t.unions.u2.kids = []; }]
    ]) {
      const t = family();
      prepare(t);
      const before = clone(t);
      assert.equal(FT.remove(t, 'r'), false, what);
      assert.deepEqual(t, before, what);
    }
  });

  it('removes a root with one child: its spouses and unions go, the child becomes the root', () => {
    const t = FT.blank('x');
    const r = FT.person(t, 'R');
    t.root = r;
    const s1 = FT.addSpouse(t, r, 'S1');
    const s2 = FT.addSpouse(t, r, 'S2');
    const c = FT.addChild(t, r, '', 'C');
    const d = FT.addSpouse(t, c, 'D');
    const g = FT.addChild(t, c, '', 'G');
    assert.equal(FT.remove(t, r), true);
    assert.equal(t.root, c);
    assert.deepEqual(Object.keys(t.people).sort(), [c, d, g].sort());
    assert.deepEqual(Object.keys(t.unions), t.people[c].unions);
    assert.equal(walkText(t), 'C/0 G/1');
    assert.equal(FT.parentUnion(t, c), '');
    for (const gone of [r, s1, s2]) assert.equal(t.people[gone], undefined);
  });

  it('removes a married-in spouse and keeps their union and its children', () => {
    const t = family();
    assert.equal(FT.remove(t, 's'), true);
    assert.equal(t.people.s, undefined);
    assert.deepEqual(t.unions.u1, { a: 'r', b: '', kids: ['a', 'b'] });
    assert.equal(walkText(t), 'R/0 A/1 A1/2 B/1 C/1');
  });

  it('removes a family member with the whole branch below, spouses and unions included', () => {
    const t = family();
    const sa = FT.addSpouse(t, 'a', 'SA');
    const sa1 = FT.addSpouse(t, 'a1', 'SA1');
    const g = FT.addChild(t, 'a1', '', 'G');
    assert.equal(FT.remove(t, 'a'), true);
    for (const gone of ['a', 'a1', sa, sa1, g]) assert.equal(t.people[gone], undefined, nameOf(family(), gone));
    assert.deepEqual(Object.keys(t.people).sort(), ['b', 'c', 'r', 's']);
    assert.deepEqual(Object.keys(t.unions).sort(), ['u1', 'u2']);
    assert.deepEqual(t.unions.u1.kids, ['b']);
    assert.deepEqual(FT.count(t), { people: Object.keys(t.people).length, gens: 2 });
  });

  it('keeps a parent union that loses its last child', () => {
    const t = family();
    assert.equal(FT.remove(t, 'c'), true);
    assert.deepEqual(t.unions.u2, { a: 'r', b: '', kids: [] });
    assert.deepEqual(t.people.r.unions, ['u1', 'u2']);
  });

  it('removes nothing for an id that names no person', () => {
    const t = family();
    const before = clone(t);
    assert.equal(FT.remove(t, 'nobody'), false);
    assert.equal(FT.remove(t, ''), false);
    assert.deepEqual(t, before);
  });
});

describe('reordering siblings', () => {
  it('swaps a child with a neighbour in its own union only', () => {
    const cases = [
      // id, dir, moved, u1 kids after
      ['a', -1, false, ['a', 'b']],
      ['b', +1, false, ['a', 'b']],
      ['a', +1, true, ['b', 'a']],
      ['b', -1, true, ['b', 'a']],
      ['c', -1, false, ['a', 'b']], // C stands alone in U2 and never passes into U1
      ['r', +1, false, ['a', 'b']],
      ['s', +1, false, ['a', 'b']],
      ['nobody', +1, false, ['a', 'b']]
    ];
    for (const [id, dir, moved, kids] of cases) {
      const t = family();
      assert.equal(FT.move(t, id, dir), moved, id + ' ' + dir);
      assert.deepEqual(t.unions.u1.kids, kids, id + ' ' + dir);
      assert.deepEqual(t.unions.u2.kids, ['c']);
    }
  });

  it('moves a middle child one place either way', () => {
    const t = family();
    const k = FT.addChild(t, 'r', 'u1', 'K');
    FT.move(t, 'b', +1);
    assert.deepEqual(t.unions.u1.kids, ['a', k, 'b']);
    FT.move(t, k, -1);
    assert.deepEqual(t.unions.u1.kids, [k, 'a', 'b']);
  });
});
