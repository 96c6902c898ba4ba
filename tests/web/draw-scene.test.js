// The drawing in pieces, as the editor's preview shows it: the pieces joined in order inside the
// frame are the whole drawing's text exactly, each piece's box holds what it draws, and every
// card and list entry has the box a selection outlines.
'use strict';
const { test, describe } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { FT, tree } = require('./fixtures/trees.js');
const { familyList } = require('../../bench/render-family.js');

function big(people) {
  const t = FT.blank('0123456789abcdef');
  FT.parseList(t, familyList(people));
  t.title = 'משפחת כהן';
  t.subtitle = 'כל הצאצאים';
  return t;
}

function joined(s) {
  return s.open + s.deco + s.group + s.pieces.map((p) => FT.svgOf(s, p)).join('') + '</g>' + s.foot + '</svg>';
}

// Numbers of the moves and points of a piece's text, in its own units (a card's are shifted by
// its translate), to hold against the piece's box.
function pointsOf(svg) {
  const shift = /^<g[^>]*transform="translate\(([-\d.]+),([-\d.]+)\)"/.exec(svg);
  const dx = shift ? Number(shift[1]) : 0;
  const dy = shift ? Number(shift[2]) : 0;
  const out = [];
  for (const d of svg.matchAll(/ d="([^"]*)"/g)) {
    if (/ A/.test(d[1])) continue;    // a ring's arc: its box is checked by its radius
    const nums = d[1].match(/-?\d+(\.\d+)?/g).map(Number);
    for (let i = 0; i + 1 < nums.length; i += 2) out.push([nums[i] + dx, nums[i + 1] + dy]);
  }
  return out;
}

describe('a drawing in pieces', () => {
  const fixture = JSON.parse(fs.readFileSync(path.join(__dirname, 'fixtures', 'family.json'), 'utf8'));
  const withPhotos = big(120);
  Object.keys(withPhotos.people).slice(0, 15).forEach((id, i) => {
    withPhotos.people[id].photo = 'data:image/png;base64,AAAA' + (i % 3);
  });
  withPhotos.show.photos = true;
  const docs = [['the fixture family', fixture], ['400 people', big(400)], ['photos', withPhotos]];
  for (const [name, doc] of docs) {
    for (const style of ['scroll', 'royal', 'modern']) {
      for (const layout of ['down', 'up', 'fan']) {
        test(name + ', ' + style + ', ' + layout + ': the pieces make the whole drawing', () => {
          const t = JSON.parse(JSON.stringify(doc));
          t.style = style;
          t.layout = layout;
          const extra = { credit: 'קרדיט', date: 'ה׳ באב' };
          const s = FT.scene(t, extra);
          const whole = FT.render(t, extra);
          assert.strictEqual(joined(s), whole.svg);
          assert.deepStrictEqual([s.w, s.h], [whole.w, whole.h]);
          for (const p of s.pieces) {
            for (const [x, y] of pointsOf(FT.svgOf(s, p))) {
              assert.ok(x >= p.x - 0.06 && x <= p.x + p.w + 0.06 && y >= p.y - 0.06 && y <= p.y + p.h + 0.06,
                p.key + ': point ' + x + ',' + y + ' outside its box ' + [p.x, p.y, p.w, p.h]);
            }
          }
          const ids = new Set(FT.walk(t).map((e) => e.id));
          assert.deepStrictEqual(new Set(s.cards.keys()), ids);
        });
      }
    }
  }

  test('an empty tree is the empty drawing, without pieces', () => {
    const t = tree('');
    t.root = '';
    const s = FT.scene(t, {});
    assert.strictEqual(s.empty, FT.render(t, {}).svg);
    assert.deepStrictEqual(s.pieces, []);
  });
});
