// Merging a relative's returned copy into mine: a table of the ways the two copies differ, each
// merge checked against the rules of a tree document, the expected family, its report, and once
// more merged again (which must change nothing). Neither input may be changed by a merge.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert/strict');
const FT = require('../../web/tree.js');
const { invariantFaults } = require('./fixtures/invariants.js');

// A document from a short description: people by id (a name or the fields), unions by id as
// [a, b, kids], and the root.
function tree({ root, people, unions = {} }) {
  const t = FT.blank('0123456789abcdef');
  t.title = 'משפחת אבותינו';
  t.root = root;
  for (const [id, v] of Object.entries(people)) {
    t.people[id] = { name: '', honor: '', dates: '', note: '', photo: '', unions: [],
      ...(typeof v === 'string' ? { name: v } : v) };
  }
  for (const [id, [a, b, kids]] of Object.entries(unions)) addUnion(t, id, a, b, kids);
  return t;
}

function addUnion(t, id, a, b = '', kids = []) {
  t.unions[id] = { a, b, kids };
  t.people[a].unions.push(id);
}

function addPerson(t, id, name, fields = {}) {
  t.people[id] = { name, honor: '', dates: '', note: '', photo: '', unions: [], ...fields };
}

// Mine: אברהם and שרה with יצחק and ישמעאל; יצחק and רבקה with יעקב and עשו.
const MINE = tree({
  root: 'r',
  people: { r: 'אברהם', s: 'שרה', i: 'יצחק', y: 'ישמעאל', rv: 'רבקה', j: 'יעקב', e: 'עשו' },
  unions: { ur: ['r', 's', ['i', 'y']], ui: ['i', 'rv', ['j', 'e']] },
});

const clone = (t) => JSON.parse(JSON.stringify(t));

function deepFreeze(x) {
  if (x && typeof x === 'object') {
    Object.values(x).forEach(deepFreeze);
    Object.freeze(x);
  }
  return x;
}

// The family as lines: a member indented by generation, each union as [spouse: children].
function outline(t) {
  const name = (id) => (t.people[id] ? t.people[id].name : '?');
  return FT.walk(t).map((e) => '  '.repeat(e.gen) + name(e.id) +
    FT.unionsOf(t, e.id).map((u) => ' [' + (u.b ? name(u.b) : '') + ': ' + u.kids.map(name).join(', ') + ']').join(''));
}

const names = (t, ids) => ids.map((id) => t.people[id].name);

const CASES = [
  {
    name: 'a child added at each end of a family',
    theirs(t) {
      addPerson(t, 'k0', 'בכור');
      addPerson(t, 'k9', 'צעיר');
      t.unions.ui.kids = ['k0', 'j', 'e', 'k9'];
    },
    expect: ['אברהם [שרה: יצחק, ישמעאל]', '  יצחק [רבקה: בכור, יעקב, עשו, צעיר]', '    בכור', '    יעקב', '    עשו',
      '    צעיר', '  ישמעאל'],
    report: { people: ['בכור', 'צעיר'], unions: 0 },
  },
  {
    name: 'a branch of three generations with spouses',
    theirs(t) {
      addPerson(t, 'ym', 'מחלת');
      addPerson(t, 'n1', 'נביות');
      addPerson(t, 'n2', 'נכד');
      addPerson(t, 'n3', 'נין');
      addUnion(t, 'uy', 'y', 'ym', ['n1']);
      addUnion(t, 'un1', 'n1', '', ['n2']);
      addUnion(t, 'un2', 'n2', '', ['n3']);
    },
    expect: ['אברהם [שרה: יצחק, ישמעאל]', '  יצחק [רבקה: יעקב, עשו]', '    יעקב', '    עשו',
      '  ישמעאל [מחלת: נביות]', '    נביות [: נכד]', '      נכד [: נין]', '        נין'],
    report: { people: ['מחלת', 'נביות', 'נכד', 'נין'], unions: 3 },
  },
  {
    name: 'a spouse added to a marriage without one, and a second marriage',
    sent(t) { addUnion(t, 'ue', 'e', '', []); },
    theirs(t) {
      addPerson(t, 'eb', 'בשמת');
      t.unions.ue.b = 'eb';
      addPerson(t, 'jl', 'לאה');
      addUnion(t, 'uj2', 'j', 'jl', []);
    },
    expect: ['אברהם [שרה: יצחק, ישמעאל]', '  יצחק [רבקה: יעקב, עשו]', '    יעקב [לאה: ]', '    עשו [בשמת: ]',
      '  ישמעאל'],
    report: { people: ['לאה', 'בשמת'], unions: 1 },
  },
  {
    name: 'parents added above the root, with a brother of the old root',
    theirs(t) {
      addPerson(t, 't', 'תרח');
      addPerson(t, 'tw', 'אמתלאי');
      addPerson(t, 'nh', 'נחור');
      addUnion(t, 'ut', 't', 'tw', ['r', 'nh']);
      t.root = 't';
    },
    expect: ['תרח [אמתלאי: אברהם, נחור]', '  אברהם [שרה: יצחק, ישמעאל]', '    יצחק [רבקה: יעקב, עשו]', '      יעקב',
      '      עשו', '    ישמעאל', '  נחור'],
    report: { people: ['תרח', 'אמתלאי', 'נחור'], unions: 1 },
  },
  {
    name: 'empty fields filled from theirs, a spouse\'s too',
    sent(t) { t.people.i.dates = 'תרנ"ח'; },
    theirs(t) {
      t.people.i.dates = '';               // emptied there: mine stays
      t.people.i.note = 'נולד בחברון';
      t.people.rv.honor = 'ע"ה';
      t.people.r.photo = 'data:image/jpeg;base64,AAAA';
    },
    fields: { i: { dates: 'תרנ"ח', note: 'נולד בחברון' }, rv: { honor: 'ע"ה' }, r: { photo: 'data:image/jpeg;base64,AAAA' } },
    report: { filled: ['r photo', 'i note', 'rv honor'] },
  },
  {
    name: 'fields that differ keep mine and are reported',
    sent(t) { t.people.j.dates = 'ב"א תקס"ח'; },
    theirs(t) {
      t.people.r.name = 'אברם';
      t.people.j.dates = 'תקס"ח';
      t.people.s.note = 'אמנו';
    },
    fields: { r: { name: 'אברהם' }, j: { dates: 'ב"א תקס"ח' }, s: { note: 'אמנו' } },
    report: {
      filled: ['s note'],
      differences: [{ id: 'r', field: 'name', mine: 'אברהם', theirs: 'אברם' },
        { id: 'j', field: 'dates', mine: 'ב"א תקס"ח', theirs: 'תקס"ח' }],
    },
  },
  {
    name: 'siblings reordered there keep mine\'s order; a new one follows its neighbour in theirs',
    theirs(t) {
      addPerson(t, 'z', 'זמרן');
      t.unions.ur.kids = ['y', 'z', 'i'];
      t.unions.ui.kids = ['e', 'j'];
    },
    expect: ['אברהם [שרה: יצחק, ישמעאל, זמרן]', '  יצחק [רבקה: יעקב, עשו]', '    יעקב', '    עשו', '  ישמעאל', '  זמרן'],
    report: { people: ['זמרן'], moved: [] },
  },
  {
    name: 'people placed elsewhere there stay where mine has them',
    theirs(t) {
      t.unions.ui.kids = ['j'];
      t.unions.ur.kids.push('e');           // עשו a son of אברהם there
      t.unions.ui.b = '';
      addUnion(t, 'uy', 'y', '', ['rv']);   // רבקה a daughter of ישמעאל there
    },
    expect: ['אברהם [שרה: יצחק, ישמעאל]', '  יצחק [רבקה: יעקב, עשו]', '    יעקב', '    עשו', '  ישמעאל'],
    report: {
      unions: 0,
      moved: [{ id: 'e', mine: { as: 'child', of: 'i', name: 'יצחק' }, theirs: { as: 'child', of: 'r', name: 'אברהם' } },
        { id: 'rv', mine: { as: 'spouse', of: 'i', name: 'יצחק' }, theirs: { as: 'child', of: 'y', name: 'ישמעאל' } }],
    },
  },
  {
    name: 'ids that name a person in one copy and a union in the other are renamed in theirs',
    mine(t) {
      addPerson(t, 'x7', 'נבאות');          // made here after the file went out
      addUnion(t, 'm5', 'y', '', ['x7']);
    },
    theirs(t) {
      addPerson(t, 'm5', 'אליפז');          // the same ids made there for other kinds of record
      addUnion(t, 'x7', 'e', '', ['m5']);
    },
    expect: ['אברהם [שרה: יצחק, ישמעאל]', '  יצחק [רבקה: יעקב, עשו]', '    יעקב', '    עשו [: אליפז]', '      אליפז',
      '  ישמעאל [: נבאות]', '    נבאות'],
    report: { people: ['אליפז'], unions: 1 },
    check(doc) {
      assert.equal(doc.people.x7.name, 'נבאות');
      assert.deepEqual(doc.unions.m5, { a: 'y', b: '', kids: ['x7'] });
      assert.equal(doc.people.m5p.name, 'אליפז');
      assert.deepEqual(doc.unions.x7u, { a: 'e', b: '', kids: ['m5p'] });
    },
  },
  {
    name: 'a damaged copy: a cycle back to the root, a child under two parents, missing records',
    theirs(t) {
      addPerson(t, 'k', 'קטורה');
      addUnion(t, 'uj', 'j', '', ['r', 'i', 'nobody', 'k']);
      t.unions.ur.kids.push('k', 'ghost');
      t.people.e.unions = ['ui', 'gone'];   // a union listed twice
      t.unions.loose = { a: 'nobody', b: 'r', kids: ['j'] };
    },
    expect: ['אברהם [שרה: יצחק, ישמעאל, קטורה]', '  יצחק [רבקה: יעקב, עשו]', '    יעקב', '    עשו', '  ישמעאל', '  קטורה'],
    report: { people: ['קטורה'], unions: 0, moved: [] },
  },
  {
    name: 'a copy of itself changes nothing',
    theirs() {},
    expect: ['אברהם [שרה: יצחק, ישמעאל]', '  יצחק [רבקה: יעקב, עשו]', '    יעקב', '    עשו', '  ישמעאל'],
    report: { people: [], unions: 0, filled: [], differences: [], moved: [] },
  },
];

for (const c of CASES) {
  test('merge: ' + c.name, () => {
    // Both copies start as the file that was sent; then each side changes its own.
    const sent = clone(MINE);
    if (c.sent) c.sent(sent);
    const mine = clone(sent);
    if (c.mine) c.mine(mine);
    const theirs = clone(sent);
    c.theirs(theirs);
    const mineText = JSON.stringify(mine);
    const theirsText = JSON.stringify(theirs);
    deepFreeze(mine);
    deepFreeze(theirs);

    const { doc, report } = FT.merge(mine, theirs);

    assert.deepEqual(invariantFaults(doc), []);
    assert.equal(JSON.stringify(mine), mineText, 'mine unchanged');
    assert.equal(JSON.stringify(theirs), theirsText, 'theirs unchanged');
    assert.equal(doc.title, mine.title);
    assert.equal(doc.id, mine.id);
    if (c.expect) assert.deepEqual(outline(doc), c.expect);
    for (const [id, fields] of Object.entries(c.fields || {})) {
      for (const [f, v] of Object.entries(fields)) assert.equal(doc.people[id][f], v, id + '.' + f);
    }
    const r = c.report || {};
    if (r.people) assert.deepEqual(names(doc, report.people), r.people);
    if (r.unions !== undefined) assert.equal(report.unions.length, r.unions);
    if (r.filled) assert.deepEqual(report.filled.map((f) => f.id + ' ' + f.field).sort(), r.filled.sort());
    if (r.differences) assert.deepEqual(report.differences, r.differences);
    if (r.moved) assert.deepEqual(report.moved, r.moved);
    assert.equal(report.skipped, 0);
    if (c.check) c.check(doc);

    // Merging the same file again changes nothing and adds nothing.
    const again = FT.merge(doc, theirs);
    assert.deepEqual(again.doc, doc);
    assert.deepEqual(again.report.people, []);
    assert.deepEqual(again.report.unions, []);
    assert.deepEqual(again.report.filled, []);
    assert.deepEqual(again.report.differences, report.differences);
  });
}

test('merge: a copy merged into itself, whatever it holds, is the same document', () => {
  const t = clone(MINE);
  t.people.r.photo = 'data:image/jpeg;base64,AAAA';
  addUnion(t, 'ue', 'e', '', []);
  const { doc, report } = FT.merge(t, clone(t));
  assert.deepEqual(doc, t);
  assert.deepEqual([report.people, report.unions, report.filled, report.differences, report.moved],
    [[], [], [], [], []]);
});

test('merge: a blank tree takes all of theirs; theirs sharing nothing with mine adds nothing', () => {
  const blank = FT.blank('0123456789abcdef');
  const all = FT.merge(blank, MINE);
  assert.deepEqual(invariantFaults(all.doc), []);
  assert.deepEqual(outline(all.doc), outline(MINE));
  assert.equal(all.report.people.length, 7);

  const stranger = tree({ root: 'q', people: { q: 'לבן', q2: 'לאה' }, unions: { uq: ['q', '', ['q2']] } });
  const none = FT.merge(MINE, stranger);
  assert.deepEqual(none.doc, MINE);
  assert.equal(none.report.skipped, 2);
});

test('merge: a new spouse where mine already has another goes into a marriage of its own', () => {
  const theirs = clone(MINE);
  addPerson(theirs, 'hg', 'הגר');
  theirs.unions.ur.b = 'hg';   // the relative put הגר in שרה's place
  const { doc, report } = FT.merge(MINE, theirs);
  assert.deepEqual(invariantFaults(doc), []);
  assert.deepEqual(outline(doc)[0], 'אברהם [שרה: יצחק, ישמעאל] [הגר: ]');
  assert.deepEqual(names(doc, report.people), ['הגר']);
  assert.deepEqual(FT.merge(doc, theirs).doc, doc);
});

test('merge: ids such as __proto__ stay ordinary members', () => {
  const theirs = clone(MINE);
  theirs.people = JSON.parse(JSON.stringify(theirs.people).replace(/^\{/, '{"__proto__":{"name":"פרוטו","unions":[]},'));
  theirs.unions.ui.kids.push('__proto__');
  const { doc } = FT.merge(MINE, theirs);
  assert.deepEqual(invariantFaults(doc), []);
  assert.ok(Object.prototype.hasOwnProperty.call(doc.people, '__proto__'));
  assert.equal(Object.getPrototypeOf(doc.people), Object.prototype);
  assert.deepEqual(outline(doc)[1], '  יצחק [רבקה: יעקב, עשו, פרוטו]');
});

test('merge: an empty marriage of theirs merged again finds the one the first merge made', () => {
  // עשו has two marriages without a spouse in theirs: one listing יעקב, whom his parents' marriage
  // already holds, and an empty one whose id mine uses for another marriage, so the merge makes
  // it under an id of its own.
  const theirs = clone(MINE);
  theirs.unions.ui9 = theirs.unions.ui;
  theirs.people.i.unions = ['ui9'];
  delete theirs.unions.ui;
  addUnion(theirs, 'ux', 'e', '', ['j']);
  addUnion(theirs, 'ui', 'e', '', []);
  const once = FT.merge(MINE, theirs);
  assert.deepEqual(invariantFaults(once.doc), []);
  assert.equal(once.report.unions.length, 1);
  assert.deepEqual(FT.merge(once.doc, theirs).doc, once.doc);
});
