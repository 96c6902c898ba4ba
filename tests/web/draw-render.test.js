// The whole page: empty drawing, page size and paper shape, title block, tree group, trunk,
// footer and ornaments, with the width estimate used outside a page.
'use strict';
const { test, describe } = require('node:test');
const assert = require('node:assert');
const vm = require('node:vm');
const { text: joinedText } = require('../../web/tree/join.js');
const D = require('./fixtures/internals.js');
const { FT, family, tree, sample } = require('./fixtures/trees.js');
const { tags, texts, balanced, dataIds, numbers } = require('./fixtures/svg.js');

const EMPTY = '<svg xmlns="http://www.w3.org/2000/svg" width="400" height="200"></svg>';
const A3 = 404 / 281;

function near(actual, expected, what) {
  assert.ok(Math.abs(actual - expected) < 1e-6, (what || '') + ': ' + actual + ' is not ' + expected);
}

// The transform of the tree group: the only translate written with decimals at the top level.
function treeAt(svg) {
  return /<g transform="translate\(([\d.-]+\.\d),([\d.-]+\.\d)\)">/.exec(svg).slice(1).join(',');
}

function one(name, show) {
  return tree(name === undefined ? 'אברהם' : name, show);
}

describe('empty drawing', () => {
  test('no root, a missing root or a root that is not a record', () => {
    const docs = [
      one(), one(), one(), one(),
    ];
    docs[0].root = '';
    docs[1].root = 'nobody';
    docs[2].root = 'constructor';
    docs[3].people[docs[3].root] = null;
    for (const t of docs) {
      for (const style of ['scroll', 'royal', 'modern', 'nope']) {
        t.style = style;
        assert.deepStrictEqual(FT.render(t, { credit: 'x', date: 'y', aspect: 2 }), { svg: EMPTY, w: 400, h: 200 });
      }
    }
    assert.deepStrictEqual(FT.render(FT.blank('0123456789abcdef')), { svg: EMPTY, w: 400, h: 200 });
  });
});

describe('page geometry', () => {
  test('one person, no title, top-down: 660 x 222', () => {
    const r = FT.render(one('אברהם', { stats: true }), { credit: 'קרדיט', date: 'א\' בניסן תשפ"ה' });
    assert.strictEqual(r.w, 660); assert.strictEqual(r.h, 222);
    assert.ok(r.svg.startsWith('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" ' +
      'width="660" height="222" viewBox="0 0 660 222" font-family="David, \'Frank Ruhl Libre\', \'Times New Roman\', ' +
      'serif" direction="rtl">'), r.svg.slice(0, 300));
    assert.ok(r.svg.endsWith('</svg>'));
    assert.strictEqual(treeAt(r.svg), '278.0,70.0');
    const [stats, credit] = tags(r.svg, 'text').slice(-2);
    assert.deepStrictEqual(stats.attrs, [['x', '330'], ['y', '163'], ['font-size', '15'], ['fill', '#7a5530'],
      ['text-anchor', 'middle'], ['direction', 'rtl']]);
    assert.deepStrictEqual(credit.attrs, [['x', '330'], ['y', '187'], ['font-size', '11'], ['fill', '#7a5530'],
      ['fill-opacity', '.8'], ['text-anchor', 'middle'], ['direction', 'rtl']]);
    assert.deepStrictEqual(texts(r.svg).slice(-2), ['נפש אחת · דור אחד · א\' בניסן תשפ&quot;ה', 'קרדיט']);
  });

  test('paper shapes', () => {
    const cases = [
      // aspect, W, H, tree group
      [0, 660, 222, '278.0,70.0'],
      [A3, 660, 459, '278.0,188.5'],      // padY 118.5
      [10, 2220, 222, '1058.0,70.0'],     // wider paper: centred sideways, no padY
      [660 / 222, 660, 222, '278.0,70.0'],
    ];
    for (const [aspect, W, H, at] of cases) {
      const r = FT.render(one('אברהם', { stats: true }), { aspect });
      assert.deepStrictEqual([r.w, r.h, treeAt(r.svg)], [W, H, at], String(aspect));
      assert.match(r.svg, new RegExp('viewBox="0 0 ' + W + ' ' + H + '"'));
      // The footer keeps to the foot of the page.
      assert.deepStrictEqual(tags(r.svg, 'text').slice(-2).map((x) => x.get('y')), [String(H - 59), String(H - 35)]);
    }
  });

  test('on a taller page the title stays at the top', () => {
    const t = one('אברהם');
    t.title = 'משפחת אבותינו';
    const plain = FT.render(t, {}), a3 = FT.render(t, { aspect: A3 });
    assert.strictEqual(tags(a3.svg, 'text')[0].get('y'), tags(plain.svg, 'text')[0].get('y'));
    const padY = (a3.h - plain.h) / 2;
    assert.strictEqual(Number(treeAt(a3.svg).split(',')[1]), Number(treeAt(plain.svg).split(',')[1]) + padY);
  });

  test('title size and band', () => {
    const cases = [
      // children in one row, title, subtitle, title font-size, tree group y
      [1, 'כותרת', '', '34.0', '151.0'],               // band 81
      [1, 'כותרת', 'משנה', '34.0', '172.1'],           // band 102.08
      [6, 'כותרת', '', '40.8', '161.2'],               // 734 wide: 734 / 18
      [14, 'כותרת', '', '80.0', '220.0'],              // 1742 wide: capped at 80
      [1, '  ', '', null, '70.0'],                      // a blank title is no title
    ];
    for (const [n, title, sub, size, y] of cases) {
      const { t } = family(n, { oneRow: true });
      if (n === 1) FT.unionsOf(t, t.root)[0].kids = [];
      t.title = title; t.subtitle = sub;
      const r = FT.render(t, {});
      const head = tags(r.svg, 'text')[0];
      if (size) {
        assert.strictEqual(head.get('font-size'), size, title + n);
        assert.strictEqual(head.get('font-weight'), '700');
      } else {
        assert.strictEqual(head.get('font-size'), '17', 'the first text is the card\'s name');
      }
      assert.strictEqual(treeAt(r.svg).split(',')[1], y, title + '/' + sub + '/' + n);
    }
  });

  test('a long title widens the page', () => {
    const t = one();
    t.title = 'א'.repeat(40);     // 40 x 34 x 0.56 = 761.6, + 220
    const r = FT.render(t, {});
    assert.strictEqual(r.w, Math.round(761.6 + 220 + 140));
    assert.strictEqual(treeAt(r.svg).split(',')[0], (70 + (r.w - 140 - 104) / 2).toFixed(1));
  });

  test('title block: banner in scroll only, title and subtitle lines', () => {
    const t = one();
    t.title = ' משפחת אבותינו ';
    t.subtitle = 'עץ לדוגמה';
    const svg = FT.render(t, {}).svg;
    const tails = tags(svg, 'path').filter((p) => p.get('fill') === '#c9a46a');
    assert.strictEqual(tails.length, 2);
    // Title 13 letters at 34: bw 367.52, bx 146.24, bh 45.9, by 67.62.
    const wantL = [116.24, 81.62, 30, -6, 45.9, -30, 6, 14, -22.95];
    const wantR = [543.76, 81.62, -30, -6, 45.9, 30, 6, -14, -22.95];
    numbers(tails[0].get('d')).forEach((v, i) => near(v, wantL[i], 'left tail ' + i));
    numbers(tails[1].get('d')).forEach((v, i) => near(v, wantR[i], 'right tail ' + i));
    assert.match(tails[0].get('d'), /^M[\d.]+,[\d.]+ l30,-6 v[\d.]+ l-30,6 l14,-[\d.]+z$/);
    assert.match(tails[1].get('d'), /^M[\d.]+,[\d.]+ l-30,-6 v[\d.]+ l30,6 l-14,-[\d.]+z$/);
    const banner = tags(svg, 'rect').find((r) => r.get('fill') === '#e8d3a6');
    assert.deepStrictEqual(banner.attrs.map((a) => a[0]), ['x', 'y', 'width', 'height', 'fill', 'stroke', 'stroke-width']);
    assert.ok(svg.indexOf('#c9a46a') < svg.indexOf('#e8d3a6'), 'tails under the banner');
    const [title, sub] = tags(svg, 'text');
    assert.deepStrictEqual(title.attrs, [['x', '330'], ['y', '102.3'], ['font-size', '34.0'], ['font-weight', '700'],
      ['fill', '#4a2a0c'], ['text-anchor', 'middle'], ['direction', 'rtl']]);
    assert.deepStrictEqual(sub.attrs, [['x', '330'], ['y', '129.5'], ['font-size', '14.3'], ['fill', '#7a5530'],
      ['text-anchor', 'middle'], ['direction', 'rtl']]);
    assert.deepStrictEqual(texts(svg).slice(0, 2), ['משפחת אבותינו', 'עץ לדוגמה']);
    for (const style of ['royal', 'modern']) {
      t.style = style;
      assert.ok(!FT.render(t, {}).svg.includes('#c9a46a'), style);
    }
  });

  test('a subtitle without a title shows in its own band', () => {
    const t = one();
    t.subtitle = 'רק שורת משנה';
    const r = FT.render(t, {});
    assert.strictEqual(treeAt(r.svg), '278.0,121.1');          // band 0.62 x 34 + 30
    assert.strictEqual(r.h, Math.round(222.44 + 51.08));
    const sub = tags(r.svg, 'text')[0];
    assert.strictEqual(texts(r.svg)[0], 'רק שורת משנה');
    assert.strictEqual(sub.get('font-size'), '14.3');
    const y = Number(sub.get('y'));
    assert.ok(y > 70 + 14.3 * 0.7 && y < 121.08 - 10, 'inside the band: ' + y);
    assert.ok(!r.svg.includes('#c9a46a'), 'no banner without a title');
  });
});

describe('shapes', () => {
  test('bottom-up is 120 higher, turned over, with a trunk under the root', () => {
    const { t } = family(2);
    const down = FT.render(t, {});
    t.layout = 'up';
    const up = FT.render(t, {});
    assert.strictEqual(up.h, down.h + 120);
    assert.strictEqual(up.w, down.w);
    const cards = (svg) => tags(svg, 'g').filter((g) => g.get('class') === 'card').map((g) => g.get('transform'));
    // Layout 230 x 126.88: the root at the bottom, the children above it.
    assert.deepStrictEqual(cards(up.svg), ['translate(63.0,90.4)', 'translate(126.0,0.0)', 'translate(0.0,0.0)']);
    assert.deepStrictEqual(cards(down.svg), ['translate(63.0,0.0)', 'translate(126.0,90.4)', 'translate(0.0,90.4)']);
    const group = up.svg.slice(up.svg.search(/<g transform="translate\([\d.-]+\.\d,/));
    const ps = tags(group, 'path');
    assert.strictEqual(ps[0].get('d'), 'M115.0,90.4 C115.0,63.4 178.0,63.4 178.0,36.4');
    const trunk = ps[2], ground = ps[3];
    assert.deepStrictEqual(trunk.attrs.slice(1), [['fill', '#7a4f24'], ['opacity', '.85']]);
    // tx 115, tb 126.88, tw 46.8
    const want = [91.6, 128.88, 97.6, 186.88, 68.2, 216.88, 40.12, 232.88, 189.88, 232.88, 161.8, 216.88, 132.4, 186.88,
      138.4, 128.88];
    numbers(trunk.get('d')).forEach((v, i) => near(v, want[i], 'trunk ' + i));
    assert.match(trunk.get('d'), /^M\S+ C\S+ \S+ \S+ L\S+ C\S+ \S+ \S+Z$/);
    numbers(ground.get('d')).forEach((v, i) => near(v, [-25.4, 232.88, 115, 218.88, 255.4, 232.88][i], 'ground ' + i));
    assert.match(ground.get('d'), /^M\S+ Q\S+ \S+$/);
    assert.deepStrictEqual(ground.attrs.slice(1), [['fill', 'none'], ['stroke', '#7a4f24'], ['stroke-width', '3'],
      ['stroke-linecap', 'round']]);
    assert.ok(group.indexOf('opacity=".85"') < group.indexOf('class="card"'), 'trunk under the cards');
  });

  test('unknown styles draw in scroll, unknown layouts top-down', () => {
    const t = sample();
    const base = FT.render(t, { credit: 'c' }).svg;
    for (const style of ['Royal', 'constructor', '', undefined]) {
      t.style = style;
      assert.strictEqual(FT.render(t, { credit: 'c' }).svg, base, String(style));
    }
    t.style = 'scroll';
    for (const layout of ['sideways', 'FAN', undefined]) {
      t.layout = layout;
      assert.strictEqual(FT.render(t, { credit: 'c' }).svg, base, String(layout));
    }
  });
});

describe('footer and options', () => {
  test('stats off: only the credit line, and no date anywhere', () => {
    const t = one('אברהם', {});
    const r = FT.render(t, { credit: '', date: 'תאריך' });
    assert.deepStrictEqual(texts(r.svg), ['אברהם', '']);
    assert.ok(!r.svg.includes('תאריך'));
    assert.ok(r.svg.includes('fill-opacity=".8" text-anchor="middle" direction="rtl"></text></svg>'));
  });

  test('a document without show is drawn with every option off', () => {
    const t = sample();
    delete t.show;
    const svg = FT.render(t, { date: 'd' }).svg;
    assert.ok(!svg.includes('נפשות'), 'no statistics');
    assert.ok(!svg.includes('ושרה'), 'no spouses');
    assert.strictEqual(tags(svg, 'line').length, 0, 'no list box');
  });

  test('text from the document, the credit and the date are escaped', () => {
    const t = one('א<ב>&"ג\'', { stats: true });
    t.title = 'כותרת <b>&"';
    t.subtitle = 'משנה & "ציטוט"';
    const svg = FT.render(t, { credit: 'a&b<c>', date: '"d"' }).svg;
    assert.ok(balanced(svg));
    // The title holds a Latin letter, so it stands between isolates.
    assert.deepStrictEqual(texts(svg), ['\u2068כותרת &lt;b&gt;&amp;&quot;\u2069', 'משנה &amp; &quot;ציטוט&quot;',
      'א&lt;ב&gt;&amp;&quot;ג\'', 'נפש אחת · דור אחד · &quot;d&quot;', 'a&amp;b&lt;c&gt;']);
  });

  test('ornaments of each style', () => {
    const th = D.THEMES;
    assert.strictEqual(D.ornaments(th.modern, 660, 222, 'modern'), '<rect width="660" height="222" fill="#ffffff"/>');
    const royal = D.ornaments(th.royal, 660, 222, 'royal');
    assert.deepStrictEqual(tags(royal, 'path').map((p) => p.get('transform')),
      ['translate(28,28)', 'translate(632,28)', 'translate(28,194)', 'translate(632,194)']);
    assert.deepStrictEqual(tags(royal, 'rect').map((r) => [r.get('x'), r.get('width'), r.get('height'), r.get('rx')]),
      [[undefined, '660', '222', undefined], [undefined, '660', '222', undefined], ['20', '620', '182', '10'],
        ['28', '604', '166', '6']]);
    assert.deepStrictEqual(tags(royal, 'radialGradient').map((g) => g.attrs),
      [[['id', 'glow'], ['cx', '50%'], ['cy', '0%'], ['r', '90%']]]);
    const scroll = D.ornaments(th.scroll, 660, 222, 'scroll');
    assert.deepStrictEqual(tags(scroll, 'g').map((g) => g.get('transform')), ['translate(31,31) scale(1,1)',
      'translate(629,31) scale(-1,1)', 'translate(31,191) scale(1,-1)', 'translate(629,191) scale(-1,-1)']);
    assert.deepStrictEqual(tags(scroll, 'rect').map((r) => [r.get('x'), r.get('width'), r.get('height'),
      r.get('fill')]), [[undefined, '660', '222', '#f2e3c2'], [undefined, '660', '222', '#000'],
      [undefined, '660', '222', 'url(#burn)'], ['22', '616', '178', 'none'], ['31', '598', '160', 'none']]);
    assert.ok(scroll.includes('<feColorMatrix values="0 0 0 0 .45  0 0 0 0 .3  0 0 0 0 .12  0 0 0 .09 0"/>'));
  });
});

describe('the sample family in every style and shape', () => {
  const members = ['אברהם', 'יצחק', 'ישמעאל', 'יעקב', 'עשו', 'יוסף', 'בנימין', 'מנשה', 'אפרים'];
  for (const style of ['scroll', 'royal', 'modern']) {
    for (const layout of ['down', 'up', 'fan']) {
      test(style + ' ' + layout, () => {
        const t = sample(style, layout);
        const before = JSON.stringify(t);
        const r = FT.render(t, { credit: 'קרדיט', date: 'היום' });
        assert.strictEqual(JSON.stringify(t), before, 'the document is not changed');
        assert.strictEqual(FT.render(t, { credit: 'קרדיט', date: 'היום' }).svg, r.svg, 'the same text every time');
        assert.ok(balanced(r.svg));
        assert.ok(Number.isInteger(r.w) && Number.isInteger(r.h));
        assert.match(r.svg, new RegExp('^<svg [^>]*width="' + r.w + '" height="' + r.h + '"'));
        const ids = dataIds(r.svg);
        assert.strictEqual(new Set(ids).size, ids.length, 'each person once');
        assert.deepStrictEqual(ids.map((id) => t.people[id].name).sort(), members.slice().sort());
        assert.ok(texts(r.svg).includes('13 נפשות · 5 דורות · היום'));
        const allowed = { scroll: ['paper', 'burn'], royal: ['glow'], modern: [] }[style];
        const elementIds = [...r.svg.matchAll(/ id="([^"]*)"/g)].map((m) => m[1]);
        assert.deepStrictEqual(elementIds, allowed);
        assert.strictEqual(tags(r.svg, 'g').filter((g) => g.get('class') === 'card').length, members.length);
        if (layout === 'fan') assert.strictEqual(tags(r.svg, 'line').length, 0, 'a fan has no list boxes');
        else assert.strictEqual(tags(r.svg, 'line').length, 1, 'מנשה and אפרים share a list box');
      });
    }
  }
});

describe('drawings made one after another', () => {
  // A library of its own, new to drawing: nothing kept from earlier drawings.
  function freshLibrary() {
    const m = { exports: {} };
    vm.runInNewContext(joinedText(), { module: m });
    return m.exports;
  }

  // A family that meets every text the drawing keeps: list boxes of two widths, rows squeezed,
  // slanted notes, texts to escape, photos, cards of the same size in every generation colour.
  function mixed() {
    const t = FT.blank('0123456789abcdef');
    FT.parseList(t, ['אב + אם (תר"ל)', '    בן א + כלה', '        נכד 1 (תש"ה)', '        נכד 2', '    בת ב',
      '    בן ג', '        נין 1 & נין 2', '        שם ארוך מאוד מאוד מאוד מאוד מאוד מאוד מאוד מאוד'].join('\n'));
    const ids = Object.keys(t.people);
    t.people[ids[1]].note = 'הערה <עם> "מרכאות" & עוד';
    t.people[ids[2]].photo = 'data:image/png;base64,AAA';
    t.title = 'משפחת <כהן>';
    t.show = { dates: true, photos: true, notes: true, compact: true, stats: true, spouses: true };
    return t;
  }

  test('a drawing is the same whatever was drawn before it', () => {
    const docs = [];
    for (const style of ['scroll', 'royal', 'modern']) {
      for (const layout of ['down', 'up', 'fan']) {
        for (const make of [mixed, sample]) docs.push(Object.assign(make(), { style, layout }));
      }
    }
    const extra = { credit: 'c', date: 'ה\' בתשרי' };
    const alone = docs.map((t) => freshLibrary().render(t, extra).svg);
    // Drawn in turn by one library, in the other order, each twice.
    for (let i = docs.length - 1; i >= 0; i--) FT.render(docs[i], extra);
    docs.forEach((t, i) => assert.ok(FT.render(t, extra).svg === alone[i], t.style + ' ' + t.layout + ' ' + i));
  });
});
