// Measuring in a page: a stand-in document whose one canvas counts what it is asked to measure.
// (Runs in its own process, so the stand-in cannot reach the other drawing tests.)
'use strict';
const { test } = require('node:test');
const assert = require('node:assert');

// A text is 7 per letter and 1 more, as a real font's side bearings make a text other than the sum
// of its letters measured one by one.
const measured = [];
let canvases = 0;
globalThis.document = {
  createElement(tag) {
    assert.strictEqual(tag, 'canvas');
    canvases++;
    const ctx = {
      font: '10px sans-serif',
      measureText(s) {
        measured.push([this.font, s]);
        return { width: s.length * 7 + 1 };
      },
    };
    return { getContext: (kind) => (kind === '2d' ? ctx : null) };
  },
};

const { FT, sample, tree } = require('./fixtures/trees.js');
const { tags } = require('./fixtures/svg.js');

test('widths come from the canvas, with weight, size and the style font', () => {
  measured.length = 0;
  const t = tree('אלכסנדר בן אברהם', { dates: true, notes: true });
  Object.assign(t.people[t.root], { dates: '1901', note: 'רב העיר' });
  t.style = 'modern';
  const svg = FT.render(t, {}).svg;
  const font = FT.THEMES.modern.font;
  assert.deepStrictEqual(measured, [
    ['700 17px ' + font, 'אלכסנדר בן אברהם'],
    ['400 11.5px ' + font, '1901'],
    ['400 11.5px ' + font, 'רב העיר'],          // italic is never part of the measuring font
    ['700 34px ' + font, ''],                    // the title is measured even when empty
  ]);
  assert.strictEqual(tags(svg, 'rect').find((r) => r.get('class') === 'box').get('width'), String(16 * 7 + 1 + 26));
});

test('one canvas for each font; every text measured once per page, whatever the row-limit search does', () => {
  measured.length = 0;
  const canvasesBefore = canvases;
  let first = true;
  for (const layout of ['down', 'up', 'fan']) {
    for (const compact of [true, false]) {
      const t = sample('royal', layout);
      t.show.compact = compact;
      const before = measured.length;
      const svg = FT.render(t, { credit: 'c', date: 'd' }).svg;
      if (first) {
        // Every text element but the title, subtitle, statistics and credit is a row of a card.
        const rows = tags(svg, 'text').length - 4;
        assert.strictEqual(measured.length - before, rows + 1, layout + (compact ? ' compact' : ''));
        assert.strictEqual(measured[measured.length - 1][1], 'משפחת אבותינו');
        first = false;
      }
    }
  }
  // Drawn again in other layouts, the same names in the same fonts are not measured again.
  const asked = measured.map(([font, s]) => font + '|' + s);
  assert.strictEqual(new Set(asked).size, asked.length, asked.join('\n'));
  // Each canvas keeps the font it was given: none is set again.
  const fonts = new Set(measured.map(([font]) => font));
  assert.ok(fonts.size > 1);
  assert.ok(canvases - canvasesBefore <= fonts.size, canvases - canvasesBefore + ' canvases for ' + fonts.size + ' fonts');
});

// The texts of a family no drawing has measured yet: each person's name is new to the page.
function unmeasured(tag) {
  const t = sample('modern', 'down');
  t.show.dates = true;
  for (const id of Object.keys(t.people)) t.people[id].name += ' ' + tag;
  t.people[t.root].dates = '1801';
  return t;
}

// A scene's pieces joined in their frame: the drawing render would give of the same widths.
const joinedScene = (s) => s.open + s.deco + s.group + s.pieces.map((p) => FT.svgOf(s, p)).join('') + '</g>' + s.foot + '</svg>';

const boxWidth = (svg, id) => {
  const card = svg.indexOf('data-id="' + id + '"');
  return Number(/class="box" x="0" y="0" width="([\d.]+)"/.exec(svg.slice(card))[1]);
};

test('a scene from estimated widths: letters measured once, texts later, and nothing estimated drawn whole', () => {
  const t = unmeasured('ממשפחת אלפיים');
  const root = t.people[t.root].name;
  measured.length = 0;
  const s = FT.sceneEstimated(t, {});
  assert.strictEqual(s.estimated, true);
  assert.ok(measured.every(([, text]) => text.length <= 1), 'only letters are measured: ' + measured.map(([, x]) => x));
  const letters = measured.map(([font, x]) => font + '|' + x);
  assert.strictEqual(new Set(letters).size, letters.length, 'each letter once in each font');
  // The root's card from its letters, 8 each with their bearings; the whole drawing measures exactly.
  const estimatedSvg = joinedScene(s);
  assert.strictEqual(boxWidth(estimatedSvg, t.root), root.length * 8 + 26);
  assert.strictEqual(boxWidth(FT.render(t, {}).svg, t.root), root.length * 7 + 1 + 26);

  // Measured in steps: a step that has run out of time still measures a few, and the rest follow.
  const t2 = FT.blank('0123456789abcdef');
  const kids = Array.from({ length: 100 }, (_, i) => '    בן ' + i + ' לבית הלוי');
  FT.parseList(t2, ['אב בית הלוי'].concat(kids).join('\n'));
  assert.strictEqual(FT.sceneEstimated(t2, {}).estimated, true);
  measured.length = 0;
  let steps = 0;
  while (!FT.measurePending(performance.now() - 1)) steps++;
  assert.ok(measured.some(([, text]) => text === t2.people[t2.root].name), 'the texts themselves are measured');
  // Laid out again exactly, the family is measured: the title alone may be new, in the size the
  // exact width of the family gives it.
  measured.length = 0;
  const drawn = FT.scene(t2, {});
  assert.ok(measured.every(([, text]) => text === t2.title), JSON.stringify(measured));
  assert.strictEqual(joinedScene(drawn), FT.render(t2, {}).svg);
  assert.ok(steps > 0, 'more than one step');
});

test('letters known from an earlier page: a first picture measures nothing, and only letters are taken', () => {
  const t = unmeasured('מבית שמאי');
  const first = FT.sceneEstimated(t, {});
  const known = JSON.parse(JSON.stringify(FT.knownLetters()));
  assert.ok(known.length > 0 && known.every((k) => k.letters.length > 0), 'letters measured in the first page');
  // A page opened later: a library of its own, given the letters the first one kept.
  const treeJs = require.resolve('../../web/tree.js');
  delete require.cache[treeJs];
  const later = require(treeJs);
  assert.notStrictEqual(later, FT);
  later.learnLetters(known);
  measured.length = 0;
  const again = later.sceneEstimated(t, {});
  assert.deepStrictEqual(measured, [], 'nothing measured for the first picture');
  assert.strictEqual(joinedScene(again), joinedScene(first), 'the same picture as from letters measured');
  assert.deepStrictEqual(later.knownLetters(), known);
  // The pending texts are measured exactly all the same.
  later.measurePending();
  assert.ok(measured.some(([, text]) => text === t.people[t.root].name));

  // Anything but a font's letters and their widths is passed over.
  delete require.cache[treeJs];
  const other = require(treeJs);
  other.learnLetters('[]');
  other.learnLetters([null, 7, { font: 1, size: 12, bold: false, letters: [65, 5] },
    { font: 'serif', size: '12', bold: false, letters: [65, 5] }, { font: 'serif', size: 12, bold: 'no', letters: [65, 5] },
    { font: 'serif', size: 0, bold: false, letters: [65, 5] }, { font: 'serif', size: 12, bold: true, letters: {} },
    { font: 'serif', size: 12, bold: false, letters: ['65', 5, 66, -1, 67, '4', 68.5, 3, -2, 3, 0x10000, 3, 70, Infinity,
      71, NaN, 0x5d0, 6.25, 0x2013, 9, 72] }]);
  assert.deepStrictEqual(other.knownLetters(), [{ font: 'serif', size: 12, bold: false, letters: [0x5d0, 6.25, 0x2013, 9] }]);
});
