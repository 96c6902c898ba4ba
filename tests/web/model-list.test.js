// Names with honours, and the quick list read into a tree and written back out.
'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { FT, text, doc, fromList, walkText, shape, idOf } = require('./fixtures/model-fixtures.js');

const NBSP = '\u00a0';
const long = (n) => 'א'.repeat(n);

describe('honours', () => {
  it('lists the honours with ASCII quotation marks and apostrophes', () => {
    assert.deepEqual(FT.HONORS, ['', 'ז"ל', 'ע"ה', 'זצ"ל', 'זצוק"ל', 'הי"ד', 'שליט"א', "שיחי'", "תחי'"]);
  });
});

describe('parseName', () => {
  it('splits a line into name, honour and dates', () => {
    const cases = [
      // text, name, honor, dates
      ['אברהם כהן ז"ל', 'אברהם כהן', 'ז"ל', ''],
      ['שרה ע"ה (תר"ס - תשמ"ה)', 'שרה', 'ע"ה', 'תר"ס - תשמ"ה'],
      ['  יצחק  ', 'יצחק', '', ''],
      ['ז"ל', 'ז"ל', '', ''], // an honour alone is a name
      ['משה ז"ל ע"ה', 'משה ז"ל', 'ע"ה', ''], // only the last honour
      ['משהז"ל', 'משהז"ל', '', ''], // no whitespace before it
      ['משה (הרב) ז"ל', 'משה (הרב)', 'ז"ל', ''], // a remark in the middle stays in the name
      ['משה (1900) ז"ל', 'משה (1900)', 'ז"ל', ''],
      ['משה (רב) (1900)', 'משה (רב)', '', '1900'], // the last group is the dates
      ['משה (א (ב))', 'משה (א (ב))', '', ''], // nested brackets give no dates
      ['משה ((1900)', 'משה', '', '(1900'], // the earliest "(" after the last inner ")"
      ['משה ( 1900 )  ', 'משה', '', '1900'],
      ['משה ז״ל', 'משה ז״ל', '', ''], // Hebrew gershayim is not an honour
      ['(1900)', '', '', '1900'],
      ['()', '', '', ''],
      [')', ')', '', ''],
      ['', '', '', ''],
      [NBSP + 'דוד' + NBSP + "שיחי'" + NBSP, 'דוד', "שיחי'", ''], // no-break spaces are whitespace
      ['דוד\tתחי\'', 'דוד', "תחי'", ''],
      ['דוד הי"ד   (תש"ב)', 'דוד', 'הי"ד', 'תש"ב'],
      ['דוד   ז"ל   ', 'דוד', 'ז"ל', '']
    ];
    for (const [input, name, honor, dates] of cases) {
      assert.deepEqual(FT.parseName(input), { name, honor, dates }, JSON.stringify(input));
    }
  });

  it('recognises every honour after whitespace', () => {
    for (const h of FT.HONORS.slice(1)) {
      assert.deepEqual(FT.parseName('יעקב לוי ' + h), { name: 'יעקב לוי', honor: h, dates: '' }, h);
      assert.deepEqual(FT.parseName(h), { name: h, honor: '', dates: '' }, h);
    }
  });

  it('cuts the name and the dates to 80 characters, never the honour', () => {
    assert.deepEqual(FT.parseName(long(100) + ' שליט"א (' + long(90) + ')'),
      { name: long(80), honor: 'שליט"א', dates: long(80) });
    assert.equal(FT.parseName(long(80)).name, long(80));
  });

  it('takes absent text as empty', () => {
    assert.deepEqual(FT.parseName(undefined), { name: '', honor: '', dates: '' });
    assert.deepEqual(FT.parseName(null), { name: '', honor: '', dates: '' });
  });

  // A backtracking search for the honour or the + signs took most of a minute on these lines;
  // the limit only stops a hang, it measures nothing.
  it('ends promptly on long runs of whitespace', { timeout: 10000 }, () => {
    assert.equal(FT.parseName('א' + ' '.repeat(200000) + 'ז').honor, '');
    const { t, added } = fromList('א' + ' '.repeat(200000) + 'ב');
    assert.equal(added, 1);
    assert.equal(t.people[t.root].name, 'א' + ' '.repeat(79));
  });
});

describe('parseList', () => {
  it('builds the dialog\'s example into a blank tree', () => {
    const { t, added } = fromList(text('dialog-example.txt'));
    assert.equal(added, 5);
    assert.equal(Object.keys(t.people).length, 9);
    assert.deepEqual(shape(t), [
      '0 אברהם כהן|ז"ל| [שרה|ע"ה|תר"ס - תשמ"ה: יצחק,רחל]',
      '1 יצחק|| [רבקה||: יעקב,עשו]',
      '2 יעקב|| [לאה||: ]',
      '2 עשו|| ',
      '1 רחל|| [יוסף לוי||: ]'
    ]);
  });

  it('builds the sample tree: 13 people in 5 generations', () => {
    const { t, added } = fromList(text('sample-tree.txt'));
    assert.equal(added, 9);
    assert.deepEqual(FT.count(t), { people: 13, gens: 5 });
    assert.equal(walkText(t), 'אברהם/0 יצחק/1 יעקב/2 יוסף/3 מנשה/4 אפרים/4 בנימין/3 עשו/2 ישמעאל/1');
    assert.equal(t.people[t.unions[t.people[idOf(t, 'יוסף')].unions[0]].b].name, 'אסנת');
  });

  it('finds each line\'s parent from its indentation', () => {
    const cases = [
      // what, quick list, walk
      ['a jump of any size is one generation', 'A\n        B\n  C', 'A/0 B/1 C/1'],
      ['the first line is the root whatever its indentation', '    A\nB\n  C', 'A/0 B/1 C/2'],
      ['a tab weighs four spaces', 'A\n\tB\n    C\n     D', 'A/0 B/1 C/1 D/2'],
      ['list marks weigh one and are not names', 'A\n- B\n-- C\n• D\n– E\n* F\n  * G', 'A/0 B/1 C/2 D/1 E/1 F/1 G/2'],
      ['no-break spaces end the indentation', 'A\n    B\n' + NBSP + NBSP + NBSP + 'C', 'A/0 B/1 C/1'],
      ['blank lines and carriage returns change nothing', 'A\r\n\r\n    B\r\n \t \r\n        C\r', 'A/0 B/1 C/2'],
      ['lines with no person leave the stack alone', 'A\n    B\n+\n - \n&&\n        C', 'A/0 B/1 C/2'],
      ['a line starting with + is a person of its own', 'A\n    + B\n    +C', 'A/0 B/1 C/1']
    ];
    for (const [what, list, walk] of cases) {
      const { t } = fromList(list);
      assert.equal(walkText(t), walk, what);
      for (const id of Object.keys(t.people)) assert.equal(t.people[id].name.trim(), t.people[id].name, what);
    }
  });

  it('joins spouses with + and &, opening a union for each', () => {
    const { t, added } = fromList('A + S1 & S2\n    K\nB+C');
    assert.equal(added, 3);
    assert.deepEqual(shape(t), ['0 A|| [S1||: ] [S2||: K,B]', '1 K|| ', '1 B|| [C||: ]']);
  });

  it('cuts at + and & even inside brackets', () => {
    const { t } = fromList('A (1900+5)');
    assert.deepEqual(shape(t), ['0 A (1900|| [5)||: ]']);
  });

  it('adds lines without a parent under the given person, in their last union', () => {
    const t = doc('family.json');
    const { added } = FT.parseList(t, 'X\n    Y + SY\nZ', 'a');
    assert.equal(added, 3);
    assert.equal(walkText(t), 'R/0 A/1 A1/2 X/2 Y/3 Z/2 B/1 C/1');
    assert.deepEqual(t.unions.ua.kids.map((k) => t.people[k].name), ['A1', 'X', 'Z']);
    assert.deepEqual(t.people.a.unions, ['ua']);
  });

  it('adds lines of an open tree under its root when no person is given', () => {
    const t = doc('family.json');
    FT.parseList(t, '    X');
    assert.equal(walkText(t), 'R/0 A/1 A1/2 B/1 C/1 X/1');
    assert.deepEqual(t.unions.u2.kids.length, 2);
  });

  it('writes only the name fields and counts people from lines, not spouses', () => {
    const { t, added } = fromList('A ז"ל (1900) + B\n');
    assert.equal(added, 1);
    const a = t.people[t.root];
    assert.deepEqual(a, { name: 'A', honor: 'ז"ל', dates: '1900', note: '', photo: '', unions: a.unions });
  });

  it('adds nothing from text without people', () => {
    for (const list of ['', '\n\n', '  \t ', '- - -\n+ &', undefined, null]) {
      const { t, added } = fromList(list);
      assert.equal(added, 0, JSON.stringify(list));
      assert.equal(t.root, '');
      assert.deepEqual(t.people, {});
    }
  });

  it('reads a deep list without recursion', () => {
    const depth = 2000;
    const lines = [];
    for (let i = 0; i < depth; i++) lines.push(' '.repeat(i) + 'P' + i);
    const { t } = fromList(lines.join('\n'));
    assert.deepEqual(FT.count(t), { people: depth, gens: depth });
    assert.equal(FT.toList(t).split('\n')[depth - 1], '    '.repeat(depth - 1) + 'P' + (depth - 1));
  });
});

describe('toList', () => {
  it('writes the dialog\'s example back line for line', () => {
    const list = text('dialog-example.txt');
    assert.equal(FT.toList(fromList(list).t), list);
  });

  it('writes labels, spouses in union order and children of every union', () => {
    const t = doc('family.json');
    Object.assign(t.people.r, { honor: 'ז"ל', dates: '1900', note: 'not written', photo: 'data:x' });
    Object.assign(t.people.s, { name: '', honor: '', dates: '' });
    t.people.a.honor = 'ע"ה';
    t.people.a.name = '';
    t.unions.ua.b = 'ghost';
    const s2 = FT.addSpouse(t, 'r', 'S2');
    t.people[s2].dates = '1950';
    assert.equal(FT.toList(t), [
      'R ז"ל (1900) +  + S2 (1950)',
      '    ע"ה',
      '        A1',
      '    B',
      '    C'
    ].join('\n'));
  });

  it('writes an empty root as an empty line and a blank tree as nothing', () => {
    const t = doc('family.json');
    t.people.r.name = '';
    t.unions.u1.b = '';
    assert.equal(FT.toList(t).split('\n')[0], '');
    assert.equal(FT.toList(FT.blank('x')), '');
  });

  it('reads back what it writes', () => {
    const lists = [
      text('sample-tree.txt').replace(/\n$/, ''),
      text('dialog-example.txt'),
      ['משה רבנו זצוק"ל (ב\'שצ"ג) + צפורה', '    גרשם הי"ד + אשה א\' שליט"א', '        בן',
        '    אליעזר (א) (ב)', "        בת תחי'", '    שלישי'].join('\n')
    ];
    for (const list of lists) {
      const first = fromList(list).t;
      const second = fromList(FT.toList(first)).t;
      assert.deepEqual(shape(second), shape(first));
      assert.equal(FT.toList(second), list);
    }
  });

  it('brings the children of several unions back in the last union', () => {
    const t = doc('family.json');
    const back = fromList(FT.toList(t)).t;
    assert.equal(walkText(back), walkText(t));
    assert.deepEqual(shape(back)[0], '0 R|| [S||: A,B,C]');
  });

  it('reads a nameless person with an honour back as a name', () => {
    const t = doc('family.json');
    t.people.b.name = '';
    t.people.b.honor = 'ז"ל';
    const back = fromList(FT.toList(t)).t;
    assert.deepEqual(back.people[idOf(back, 'ז"ל')].honor, '');
  });
});

describe('whole characters and long lines', () => {
  it('never cuts a name or dates between the two halves of a pair', () => {
    const emoji = '\u{1F600}'; // two UTF-16 units
    const cases = [
      // text, name, dates
      [long(79) + emoji, long(79), ''],
      [long(78) + emoji + 'ב', long(78) + emoji, ''],
      ['משה (' + long(79) + emoji + ')', 'משה', long(79)],
      [long(80) + emoji, long(80), ''],
    ];
    for (const [line, name, dates] of cases) {
      const got = FT.parseName(line);
      assert.equal(got.name, name);
      assert.equal(got.dates, dates);
      assert.ok(!/[\uD800-\uDBFF]$/.test(got.name) && !/[\uD800-\uDBFF]$/.test(got.dates), 'no half character left');
    }
  });

  it('reads a line of many spouses in time linear in their number', () => {
    // Counts reads of the document's unions: a look through all of a person's unions for every
    // spouse would read them n * n / 2 times.
    const n = 4000;
    const t = FT.blank('0123456789abcdef');
    let reads = 0;
    const counted = new Proxy(t, {
      get(target, key, receiver) {
        if (key === 'unions') reads++;
        return Reflect.get(target, key, receiver);
      },
    });
    const { added } = FT.parseList(counted, 'אברהם' + ' & שרה'.repeat(n));
    assert.equal(added, 1);
    assert.equal(Object.keys(t.people).length, n + 1);
    assert.equal(t.people[t.root].unions.length, n);
    assert.ok(reads < 20 * n, reads + ' reads of the unions for ' + n + ' spouses');
  });
});
