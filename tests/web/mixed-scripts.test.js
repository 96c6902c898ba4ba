// Hebrew words joined with names, titles and counts: a name in a left-to-right script is set apart
// by isolates so it cannot reorder its neighbours; Hebrew alone stays character for character.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert');
const { FT, tree, sample } = require('./fixtures/trees.js');
const { texts } = require('./fixtures/svg.js');

const FSI = '\u2068';
const PDI = '\u2069';

test('isolate and "ו" before a name', () => {
  const cases = [
    { s: 'שרה', isolate: 'שרה', and: 'ושרה' },
    { s: 'Mary', isolate: FSI + 'Mary' + PDI, and: 'ו-' + FSI + 'Mary' + PDI },
    { s: '(-----) Mary Johanna', isolate: FSI + '(-----) Mary Johanna' + PDI, and: 'ו-' + FSI + '(-----) Mary Johanna' + PDI },
    { s: 'משפחת Kennedy', isolate: FSI + 'משפחת Kennedy' + PDI, and: 'ו-' + FSI + 'משפחת Kennedy' + PDI },
    { s: 'Ἀβραάμ', isolate: FSI + 'Ἀβραάμ' + PDI, and: 'ו-' + FSI + 'Ἀβραάμ' + PDI },
    { s: 'Борис', isolate: FSI + 'Борис' + PDI, and: 'ו-' + FSI + 'Борис' + PDI },
    { s: '1950', isolate: '1950', and: 'ו1950' },
    { s: '', isolate: '', and: 'ו' },
  ];
  for (const c of cases) {
    assert.strictEqual(FT.isolate(c.s), c.isolate, c.s);
    assert.strictEqual(FT.andName(c.s), c.and, c.s);
  }
});

test('counts in the singular and the plural', () => {
  assert.deepStrictEqual([0, 1, 2, 119].map(FT.peopleText), ['0 נפשות', 'נפש אחת', '2 נפשות', '119 נפשות']);
  assert.deepStrictEqual([1, 5].map(FT.gensText), ['דור אחד', '5 דורות']);
});

test('the drawing isolates Latin names, titles and keeps the honour outside', () => {
  const t = tree('David Cohen', { spouses: true, stats: true });
  FT.union(t, t.root, FT.person(t, 'Mary Johanna'));
  t.people[t.root].honor = 'ז"ל';
  t.title = 'משפחת Kennedy';
  const all = texts(FT.render(t, { credit: 'c', date: '' }).svg);
  assert.ok(all.includes(FSI + 'David Cohen' + PDI + ' ז&quot;ל'), JSON.stringify(all));
  assert.ok(all.includes('ו-' + FSI + 'Mary Johanna' + PDI), JSON.stringify(all));
  assert.ok(all.includes(FSI + 'משפחת Kennedy' + PDI), JSON.stringify(all));
  assert.ok(all.includes('2 נפשות · דור אחד'), JSON.stringify(all));
});

test('a drawing in Hebrew alone holds no isolate', () => {
  for (const layout of ['down', 'up', 'fan']) {
    const svg = FT.render(sample('scroll', layout), { credit: 'נוצר', date: 'כ"ה בתשרי' }).svg;
    assert.doesNotMatch(svg, /[\u2066-\u2069]/, layout);
  }
});
