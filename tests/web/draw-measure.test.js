// Measuring in a page: a stand-in document whose one canvas counts what it is asked to measure.
// (Runs in its own process, so the stand-in cannot reach the other drawing tests.)
'use strict';
const { test } = require('node:test');
const assert = require('node:assert');

const measured = [];
let canvases = 0;
const ctx = {
  font: '10px sans-serif',
  measureText(s) {
    measured.push([this.font, s]);
    return { width: s.length * 7 };
  },
};
globalThis.document = {
  createElement(tag) {
    assert.strictEqual(tag, 'canvas');
    canvases++;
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
  assert.strictEqual(tags(svg, 'rect').find((r) => r.get('class') === 'box').get('width'), String(16 * 7 + 26));
});

test('one canvas for the page; every text measured once per page, whatever the row-limit search does', () => {
  measured.length = 0;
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
  assert.strictEqual(canvases, 1);
});
