// Styles, measuring, escaping, person cards and list boxes, with the width estimate used outside
// a page (code units x size x 0.56).
'use strict';
const { test, describe } = require('node:test');
const assert = require('node:assert');
const D = require('./fixtures/internals.js');
const { FT, tree, byName } = require('./fixtures/trees.js');
const { tags, texts } = require('./fixtures/svg.js');

const { THEMES } = D;
const ALL = { spouses: true, dates: true, notes: true, photos: true };
const PHOTO = 'data:image/jpeg;base64,AAAA';

function near(actual, expected, what) {
  assert.ok(Math.abs(actual - expected) < 1e-9, what + ': ' + actual + ' is not ' + expected);
}

// A person with the given fields, and spouses [{name, honor, photo}] in unions of their own.
function personWith(fields, spouses) {
  const t = tree('');
  Object.assign(t.people[t.root], fields);
  for (const s of spouses || []) Object.assign(t.people[FT.addSpouse(t, t.root, '')], s);
  return { t, id: t.root };
}

describe('styles', () => {
  test('three styles with every key; only modern colours by generation', () => {
    const keys = ['font', 'bg', 'ink', 'soft', 'card', 'cardLine', 'line', 'lineW', 'title', 'accent', 'curve'];
    assert.deepStrictEqual(Object.keys(FT.THEMES), ['scroll', 'royal', 'modern']);
    for (const k of Object.keys(FT.THEMES)) for (const key of keys) assert.ok(key in FT.THEMES[k], k + '.' + key);
    assert.strictEqual(FT.THEMES.scroll.font, "David, 'Frank Ruhl Libre', 'Times New Roman', serif");
    assert.strictEqual(FT.THEMES.royal.font, FT.THEMES.scroll.font);
    assert.strictEqual(FT.THEMES.modern.font, "'Segoe UI', Arial, sans-serif");
    assert.deepStrictEqual([FT.THEMES.scroll.curve, FT.THEMES.royal.curve, FT.THEMES.modern.curve], [true, false, false]);
    assert.ok(!('gens' in FT.THEMES.scroll) && !('gens' in FT.THEMES.royal));
    assert.strictEqual(FT.THEMES.modern.gens.length, 7);
  });
});

describe('measuring, escaping and names', () => {
  test('outside a page widths are estimated from the code units', () => {
    const cases = [
      ['אברהם', 17, true, 47.6],
      ['אבגדהוזחטיכלמנסעפצקר', 17, false, 190.4],
      ['', 34, true, 0],
      ['ab', 11.5, false, 12.88],
      ['😀', 10, false, 11.2],            // one character, two code units
    ];
    for (const [s, size, bold, w] of cases) near(D.textW(s, size, bold, THEMES.modern.font), w, s);
  });

  test('escaping', () => {
    const cases = [
      [null, ''],
      [undefined, ''],
      ['a&b<c>d"e', 'a&amp;b&lt;c&gt;d&quot;e'],
      ['&amp;', '&amp;amp;'],
      ["ז'ורז'", "ז'ורז'"],
      [12, '12'],
      ['שם\u0001\u000b\uffff', 'שם'],   // characters no XML document may hold
      ['שורה\tו\nעוד', 'שורה\tו\nעוד'],
      ['משה\ud83d', 'משה'],                            // half a pair, cut off by an older editor
      ['\ude00a\ud83d\ud83d\ude00<', 'a\ud83d\ude00&lt;'], // lone halves dropped, a whole pair kept
    ];
    for (const [s, want] of cases) assert.strictEqual(D.esc(s), want, JSON.stringify(s));
  });

  test('displayed names', () => {
    const cases = [
      [{ name: 'אברהם', honor: '' }, 'אברהם'],
      [{ name: '', honor: '' }, 'ללא שם'],
      [{ name: '', honor: 'ז"ל' }, 'ללא שם ז"ל'],
      [{ name: ' שרה ', honor: 'ע"ה' }, ' שרה  ע"ה'],
      [{}, 'ללא שם'],
    ];
    for (const [p, want] of cases) assert.strictEqual(D.full(p), want);
  });
});

describe('cards', () => {
  const LONG = 'א'.repeat(22);   // 209.44 wide: a 235.44 card
  const cases = [
    { what: 'name only', p: { name: 'אברהם' }, opt: ALL, w: 104, h: 36.44, rows: ['אברהם'] },
    { what: 'one spouse', p: { name: 'אברהם' }, sp: [{ name: 'שרה' }], opt: ALL, w: 104, h: 55.58,
      rows: ['אברהם', 'ושרה'] },
    { what: 'spouse and dates', p: { name: 'אברהם', dates: 'תשכ"ה' }, sp: [{ name: 'שרה' }], opt: ALL, w: 104,
      h: 14 + 22.44 + 19.14 + 15.18, rows: ['אברהם', 'ושרה', 'תשכ"ה'] },
    { what: 'all rows', p: { name: 'אברהם', dates: '1900', note: 'רב' }, sp: [{ name: 'שרה', honor: 'ע"ה' }],
      opt: ALL, w: 104, h: 70.76 + 15.18, rows: ['אברהם', 'ושרה ע"ה', '1900', 'רב'] },
    { what: 'flags off', p: { name: 'אברהם', dates: '1900', note: 'רב' }, sp: [{ name: 'שרה' }], opt: {},
      w: 104, h: 36.44, rows: ['אברהם'] },
    { what: 'spouse with an honour only', p: { name: 'יצחק' }, sp: [{ name: '', honor: 'ז"ל' }], opt: ALL,
      rows: ['יצחק', 'וללא שם ז"ל'] },
    { what: 'nameless spouse has no row but shows a photo', p: { name: 'יצחק' }, sp: [{ name: '', photo: PHOTO }],
      opt: ALL, h: 36.44 + 52, rows: ['יצחק'], photos: 1 },
    { what: 'spouse photo shows with spouses off', p: { name: 'יצחק', photo: PHOTO }, sp: [{ name: 'רבקה', photo: PHOTO }],
      opt: { photos: true }, w: 120, h: 88.44, rows: ['יצחק'], photos: 2 },
    { what: 'twenty letters', p: { name: 'אבגדהוזחטיכלמנסעפצקר' }, opt: ALL, w: 216.4, rows: ['אבגדהוזחטיכלמנסעפצקר'] },
    { what: 'wide name', p: { name: LONG }, opt: ALL, w: 235.44 },
    { what: 'row wider than 214', p: { name: LONG + 'אב' }, opt: ALL, w: 240 },
    { what: 'four photos', p: { name: 'א', photo: PHOTO }, sp: [1, 2, 3].map(() => ({ name: 'ב', photo: PHOTO })),
      opt: { photos: true }, w: 224, photos: 4 },
    { what: 'six photos', p: { name: 'א', photo: PHOTO }, sp: [1, 2, 3, 4, 5].map(() => ({ name: 'ב', photo: PHOTO })),
      opt: { photos: true }, w: 240, photos: 6 },
  ];
  for (const c of cases) {
    test(c.what, () => {
      const { t, id } = personWith(c.p, c.sp);
      const k = D.card(t, id, THEMES.scroll, c.opt);
      assert.strictEqual(k.id, id);
      if (c.w !== undefined) near(k.w, c.w, 'width');
      if (c.h !== undefined) near(k.h, c.h, 'height');
      if (c.rows) assert.deepStrictEqual(k.rows.map((r) => r.s), c.rows);
      assert.strictEqual(k.photos.length, c.photos || 0);
    });
  }

  test('row records: sizes, weights, colours, italic note, stored widths', () => {
    const { t, id } = personWith({ name: 'אברהם', dates: '1900', note: 'רב' }, [{ name: 'שרה' }]);
    const k = D.card(t, id, THEMES.royal, ALL);
    const th = THEMES.royal;
    assert.deepStrictEqual(k.rows.map((r) => [r.style.size, r.style.bold, r.style.color, r.style.italic]), [
      [17, true, th.ink, false], [14.5, false, th.soft, false], [11.5, false, th.soft, false], [11.5, false, th.soft, true],
    ]);
    near(k.rows[0].w, 47.6, 'name width');
    near(k.rows[1].w, 4 * 14.5 * 0.56, 'spouse width');
  });

  test('a card is drawn from its record alone: rows are never measured again', () => {
    const { t, id } = personWith({ name: 'אברהם' });
    const k = D.card(t, id, THEMES.scroll, ALL);
    k.rows[0].w = 500;   // as if measured wider than the card
    assert.match(D.cardSVG(k, 0, 0, THEMES.scroll, 0), /textLength="88"/);
  });

  test('only pictures carried in the document are drawn as photos', () => {
    const cases = [
      [PHOTO, 1],
      ['DATA:IMAGE/PNG;base64,AAAA', 1],
      ['https://example.com/face.jpg', 0],
      ['file:///C:/Users/x/face.jpg', 0],
      ['\\\\server\\share\\face.jpg', 0],
      ['javascript:alert(1)', 0],
      ['data:text/html,<b>', 0],
      [42, 0],
    ];
    for (const [photo, n] of cases) {
      const { t, id } = personWith({ name: 'אברהם', photo }, [{ name: 'שרה', photo }]);
      const k = D.card(t, id, THEMES.scroll, ALL);
      assert.strictEqual(k.photos.length, 2 * n, String(photo));
      assert.strictEqual(tags(D.cardSVG(k, 0, 0, THEMES.scroll, 0), 'image').length, 2 * n, String(photo));
    }
  });

  test('missing or broken spouse records give no row and no photo', () => {
    const { t, id } = personWith({ name: 'אברהם' });
    t.unions.u1 = { a: id, b: 'nobody', kids: [] };
    t.unions.u2 = { a: id, b: 'constructor', kids: [] };
    t.people[id].unions.push('u1', 'u2', 'u3');
    const k = D.card(t, id, THEMES.scroll, ALL);
    assert.deepStrictEqual(k.rows.map((r) => r.s), ['אברהם']);
    assert.strictEqual(k.photos.length, 0);
  });
});

describe('card SVG', () => {
  test('scroll name-only card, exactly', () => {
    const { t, id } = personWith({ name: 'א&"<ב>\'' });
    const k = D.card(t, id, THEMES.scroll, ALL);
    assert.strictEqual(D.cardSVG(k, 10, 20.25, THEMES.scroll, 3),
      '<g class="card" data-id="' + id + '" transform="translate(10.0,20.3)">' +
      '<rect x="2" y="3" width="104" height="36.44" rx="12" fill="#6b4318" opacity=".18"/>' +
      '<rect class="box" x="0" y="0" width="104" height="36.44" rx="12" fill="#fbf3df" stroke="#8a5a2b" stroke-width="1.6"/>' +
      '<text x="52" y="30.7" font-size="17" font-weight="700" fill="#3b2410" text-anchor="middle" direction="rtl">' +
      'א&amp;&quot;&lt;ב&gt;\'</text></g>');
  });

  test('translations carry one decimal, rounded half away from zero', () => {
    const { t, id } = personWith({ name: 'א' });
    const k = D.card(t, id, THEMES.modern, {});
    const cases = [[64, '64.0'], [0, '0.0'], [2.25, '2.3'], [0.15, '0.1'], [-2.25, '-2.3'], [-0.04, '0.0'],
      [1e-7, '0.0'], [123.45678, '123.5'], [99.95, '100.0']];
    for (const [v, want] of cases) {
      const g = tags(D.cardSVG(k, v, v, THEMES.modern, 0), 'g')[0];
      assert.strictEqual(g.get('transform'), 'translate(' + want + ',' + want + ')', String(v));
    }
  });

  test('each style adds its own layers in order', () => {
    const { t, id } = personWith({ name: 'אברהם' });
    const k = D.card(t, id, THEMES.scroll, ALL);
    const shape = (style, gen) => tags(D.cardSVG(k, 0, 0, THEMES[style], gen), 'rect')
      .map((r) => [r.get('class') || '', r.get('x'), r.get('width'), r.get('stroke') || r.get('fill'), r.get('stroke-width')]);
    assert.deepStrictEqual(shape('scroll', 0), [
      ['', '2', '104', '#6b4318', undefined], ['box', '0', '104', '#8a5a2b', '1.6']]);
    assert.deepStrictEqual(shape('royal', 0), [
      ['box', '0', '104', '#f0c04f', '1.6'], ['', '4', '96', '#f0c04f', undefined]]);
    assert.deepStrictEqual(shape('modern', 0), [
      ['box', '0', '104', '#2563eb', '2'], ['', '0', '104', '#2563eb', undefined]]);
    assert.deepStrictEqual(shape('modern', 7), shape('modern', 0));
    assert.strictEqual(shape('modern', 3)[0][3], '#db2777');
    const royal = tags(D.cardSVG(k, 0, 0, THEMES.royal, 0), 'rect')[1];
    assert.deepStrictEqual(royal.attrs, [['x', '4'], ['y', '4'], ['width', '96'], ['height', '28.439999999999998'],
      ['rx', '9'], ['fill', 'none'], ['stroke', '#f0c04f'], ['stroke-opacity', '.35']]);
  });

  test('photos: centred row, clip per photo, rows pushed down', () => {
    const { t } = personWith({ name: 'יצחק' });
    const id = 'p-1.x';
    t.people[id] = Object.assign({}, t.people[t.root], { photo: 'data:image/png;base64,"x"&' });
    t.people[id].unions = [];
    const s = FT.person(t, 'רבקה');
    t.people[s].photo = PHOTO;
    t.unions.u = { a: id, b: s, kids: [] };
    t.people[id].unions.push('u');
    const k = D.card(t, id, THEMES.scroll, ALL);
    near(k.w, 120, 'width'); near(k.h, 36.44 + 19.14 + 52, 'height');
    const svg = D.cardSVG(k, 0, 0, THEMES.scroll, 0);
    assert.deepStrictEqual(tags(svg, 'clipPath').map((c) => c.get('id')), ['php1x-0', 'php1x-1']);
    const img = tags(svg, 'image');
    assert.deepStrictEqual(img[0].attrs, [['href', 'data:image/png;base64,&quot;x&quot;&amp;'], ['x', '13'], ['y', '8'],
      ['width', '44'], ['height', '44'], ['preserveAspectRatio', 'xMidYMid slice'], ['clip-path', 'url(#php1x-0)']]);
    assert.strictEqual(img[1].get('x'), '63');
    const circles = tags(svg, 'circle').map((c) => [c.get('cx'), c.get('cy'), c.get('r'), c.get('stroke') || '']);
    assert.deepStrictEqual(circles, [['35', '30', '22', ''], ['35', '30', '22', '#8a5a2b'], ['85', '30', '22', ''],
      ['85', '30', '22', '#8a5a2b']]);
    assert.deepStrictEqual(tags(svg, 'text').map((x) => x.get('y')), ['82.7', '102.4']);
    assert.ok(svg.indexOf('<clipPath') < svg.indexOf('<text'), 'photos before the rows');
  });

  test('five photos run past both sides of a 240 card', () => {
    const { t, id } = personWith({ name: 'א', photo: PHOTO }, [1, 2, 3, 4].map(() => ({ name: 'ב', photo: PHOTO })));
    const k = D.card(t, id, THEMES.scroll, { photos: true });
    const xs = tags(D.cardSVG(k, 0, 0, THEMES.scroll, 0), 'image').map((i) => Number(i.get('x')));
    assert.deepStrictEqual(xs, [-2, 48, 98, 148, 198]);
  });

  test('only rows wider than the card less 16 are squeezed; narrower cards never', () => {
    for (let n = 1; n <= 30; n++) {
      const { t, id } = personWith({ name: 'א'.repeat(n), dates: 'ב'.repeat(2 * n) });
      const k = D.card(t, id, THEMES.royal, ALL);
      const rows = tags(D.cardSVG(k, 0, 0, THEMES.royal, 0), 'text');
      for (let i = 0; i < rows.length; i++) {
        const squeezed = rows[i].get('textLength');
        if (k.w < 240) assert.strictEqual(squeezed, undefined, 'length ' + n);
        else assert.strictEqual(squeezed, k.rows[i].w > 224 ? '224' : undefined, 'length ' + n + ' row ' + i);
        if (squeezed) assert.strictEqual(rows[i].get('lengthAdjust'), 'spacingAndGlyphs');
      }
    }
  });

  test('the note row is italic, the name row bold, baselines follow the sizes', () => {
    const { t, id } = personWith({ name: 'אברהם', dates: '1900', note: 'רב' }, [{ name: 'שרה' }]);
    const svg = D.cardSVG(D.card(t, id, THEMES.modern, ALL), 0, 0, THEMES.modern, 0);
    const rows = tags(svg, 'text').map((r) => [r.get('y'), r.get('font-size'), r.get('font-weight'), r.get('font-style')]);
    assert.deepStrictEqual(rows, [['30.7', '17', '700', undefined], ['50.4', '14.5', undefined, undefined],
      ['66.2', '11.5', undefined, undefined], ['81.4', '11.5', undefined, 'italic']]);
  });
});

describe('list boxes', () => {
  function kids(names, extra) {
    const t = tree('אברהם');
    const ids = names.map((n) => FT.addChild(t, t.root, '', n));
    if (extra) extra(t, ids);
    return { t, ids };
  }

  test('two name-only children: 110 x 72.5, separator and entry areas', () => {
    const { t, ids } = kids(['יצחק', 'ישמעאל']);
    const L = D.listBox(t, ids, THEMES.scroll, ALL);
    assert.strictEqual(L.list, true);
    assert.deepStrictEqual(L.ids, ids);
    assert.strictEqual(L.w, 110); near(L.h, 72.5, 'height');
    assert.deepStrictEqual(L.cards.map((c) => c.lh), [29.25, 29.25]);
    const svg = D.listSVG(L, 5, 6, THEMES.scroll, 1);
    assert.ok(svg.startsWith('<g transform="translate(5.0,6.0)"><rect x="0" y="0" width="110" height="72.5" rx="12" ' +
      'fill="#fbf3df" stroke="#8a5a2b" stroke-width="1.6"/>'), svg);
    assert.deepStrictEqual(tags(svg, 'line').map((l) => l.attrs), [[['x1', '12'], ['y1', '35.25'], ['x2', '98'],
      ['y2', '35.25'], ['stroke', '#8a5a2b'], ['stroke-opacity', '.3']]]);
    const boxes = tags(svg, 'rect').filter((r) => r.get('class') === 'box');
    assert.deepStrictEqual(boxes.map((b) => [b.get('y'), b.get('height'), b.get('fill')]),
      [['5', '29.25', 'transparent'], ['34.25', '29.25', 'transparent']]);
    assert.deepStrictEqual(tags(svg, 'g').map((g) => g.get('data-id')), [undefined, ids[0], ids[1]]);
    assert.deepStrictEqual(tags(svg, 'text').map((x) => x.get('y')), ['25.9', '55.1']);
    assert.ok(!/opacity="\.18"/.test(svg), 'no shadow in a list');
  });

  test('entries show spouses and dates only; the widest entry sets the width', () => {
    const { t, ids } = kids(['יעקב', 'אבגדהוזחטיכלמנסעפצקר'], (t2, ids2) => {
      Object.assign(t2.people[ids2[0]], { dates: '1900', note: 'רב', photo: PHOTO });
      Object.assign(t2.people[FT.addSpouse(t2, ids2[0], 'רחל')], { photo: PHOTO });
    });
    const L = D.listBox(t, ids, THEMES.modern, ALL);
    assert.deepStrictEqual(L.cards[0].rows.map((r) => r.s), ['יעקב', 'ורחל', '1900']);
    assert.strictEqual(L.cards[0].photos.length, 0);
    near(L.w, 216.4, 'width');
    near(L.cards[0].lh, 21.25 + 18.125 + 14.375 + 8, 'entry height');
    const svg = D.listSVG(L, 0, 0, THEMES.modern, 1);
    assert.ok(!/italic/.test(svg));
    const rects = tags(svg, 'rect');
    assert.deepStrictEqual(rects.slice(0, 2).map((r) => [r.get('stroke') || r.get('fill'), r.get('stroke-width'),
      r.get('height')]), [['#059669', '1.6', String(L.h)], ['#059669', undefined, '5']]);
  });

  test('royal lists have no inner frame', () => {
    const { t, ids } = kids(['א', 'ב']);
    const svg = D.listSVG(D.listBox(t, ids, THEMES.royal, ALL), 0, 0, THEMES.royal, 1);
    assert.strictEqual(tags(svg, 'rect').filter((r) => r.get('class') !== 'box').length, 1);
    assert.deepStrictEqual(texts(svg), ['א', 'ב']);
  });
});

test('a spouse found by name in the sample is drawn on the family member card', () => {
  const t = require('./fixtures/trees.js').sample();
  const k = D.card(t, byName(t, 'יעקב'), THEMES.scroll, ALL);
  assert.deepStrictEqual(k.rows.map((r) => r.s), ['יעקב', 'ורחל']);
});
