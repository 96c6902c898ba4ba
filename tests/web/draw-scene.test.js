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

  // A typed edit of some people's texts, and the scene made from the one before it: the whole
  // drawing of the edited tree all the same. Widths here are estimated from the length of a text.
  describe('a scene made from the one before a typed edit', () => {
    const base = big(300);
    base.people[base.root].photo = 'data:image/png;base64,AAAA';
    base.show.photos = true;
    const walked = FT.walk(base).map((e) => e.id);
    const member = walked[7];
    const spouse = FT.unionsOf(base, member).map((u) => u.b).find(Boolean);
    const leaf = walked.find((id) => !FT.kidsOf(base, id).length && FT.spouseOf(base, id) === '');
    // Two children of one family without children of their own: entries of one list box.
    const pair = walked.map((id) => FT.kidsOf(base, id)).find((ks) => ks.length >= 2 && ks.every((k) => !FT.kidsOf(base, k).length));
    const sameLength = (t, id) => { t.people[id].name = t.people[id].name.replace(/.$/, 'ש'); };
    const cases = [
      // [what, edit, people changed, whether the pieces stay]
      ['a name of the same length', (t) => { t.people[member].name = t.people[member].name.replace(/.$/, 'ש'); }, [member], true],
      ['a longer name', (t) => { t.people[member].name += ' השני'; }, [member], false],
      ['dates where there were none', (t) => { t.people[member].dates = 'תש"ה'; }, [member], false],
      ['a spouse renamed', (t) => { t.people[spouse].name = 'שם אחר ארוך מאוד של בת הזוג'; }, [spouse], false],
      ['a childless child renamed', (t) => { t.people[leaf].name = 'שם ארוך בהרבה מהשם שהיה'; }, [leaf], false],
      ['the title and a name', (t) => { t.title = 'משפחת כהן הגדולה'; t.people[member].name = t.people[member].name.replace(/.$/, 'ש'); }, [member], true],
      ['two children of one family, the same lengths', (t) => { sameLength(t, pair[0]); sameLength(t, pair[1]); }, pair.slice(0, 2), true],
      ['two children of one family, one longer', (t) => { sameLength(t, pair[0]); t.people[pair[1]].name += ' ארוך'; }, pair.slice(0, 2), false],
      ['nothing at all', () => {}, [], true],
    ];
    for (const layout of ['down', 'up', 'fan']) {
      for (const compact of [false, true]) {
        for (const [what, edit, changed, stay] of cases) {
          test(layout + (compact ? ', compact' : '') + ': ' + what, () => {
            const t = JSON.parse(JSON.stringify(base));
            t.layout = layout;
            t.show.compact = compact;
            const extra = { credit: 'קרדיט', date: 'ה׳ באב' };
            const before = FT.scene(t, extra);
            const pieces = before.pieces;
            const nodes = before.L.nodes;
            joined(before);   // every piece's text made, as a viewer showing all of them has
            edit(t);
            const s = FT.scene(t, extra, before, changed);
            assert.strictEqual(joined(s), FT.render(t, extra).svg);
            if (stay) assert.strictEqual(s.pieces, pieces, 'the layout is kept');
            else if (layout !== 'fan') assert.strictEqual(s.L.nodes, nodes, 'the cards are placed again, not made again');
            // Where each piece stands, and each card in the map of cards, as in a scene made anew.
            const fresh = FT.scene(t, extra);
            const boxes = (sc) => sc.pieces.map((p) => [p.key, p.kind, p.x, p.y, p.w, p.h, p.at && [p.at.x, p.at.y, p.at.w, p.at.h]]);
            assert.deepStrictEqual(boxes(s), boxes(fresh));
            assert.deepStrictEqual([...s.cards].sort(), [...fresh.cards].sort());
            // Again from the scene just made: it stands for the edited tree.
            assert.strictEqual(joined(FT.scene(t, extra, s, [])), FT.render(t, extra).svg);
          });
        }
      }
    }

    // Names typed longer or shorter and dates added or taken away, a few people at a time or a whole
    // generation at once (an undo of several runs), one after another on the same scenes: each
    // placing again is a fresh layout's, whether the row limit it chose stays or changes.
    test('cards placed again after texts change stand as in a layout made anew, the row limit kept or changed', () => {
      const names = ['א', 'שם ארוך הרבה יותר משהיה לפני כן', 'בן', 'יוסף בן שמעון הלוי'];
      let seed = 11;
      const next = (n) => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed % n; };
      let limitChanged = 0, limitKept = 0;
      for (const layout of ['down', 'up']) {
        for (const compact of [false, true]) {
          const t = big(60);
          t.layout = layout;
          t.show.compact = compact;
          const ids = FT.walk(t).map((e) => e.id);
          const gens = new Map(FT.walk(t).map((e) => [e.id, e.gen]));
          let s = FT.scene(t, {});
          joined(s);
          for (let step = 0; step < 24; step++) {
            const gen = next(4) + 1;
            const changed = step % 3 === 2 ? ids.filter((id) => gens.get(id) === gen) : [ids[next(ids.length)], ids[next(ids.length)]];
            const name = names[next(names.length)];
            for (const id of changed) t.people[id].name = name;
            // Now and then dates where there were none, or none where there were: taller cards.
            if (step % 4 === 3) for (const id of changed) t.people[id].dates = t.people[id].dates ? '' : 'תרצ"ה-תשפ"ג';
            const was = s.L.fit && s.L.fit.best;
            s = FT.scene(t, {}, s, changed);
            const fresh = FT.scene(t, {});
            const what = layout + (compact ? ', compact' : '') + ', step ' + step;
            assert.strictEqual(joined(s), FT.render(t, {}).svg, what);
            assert.deepStrictEqual(s.pieces.map((p) => [p.key, p.x, p.y, p.w, p.h]), fresh.pieces.map((p) => [p.key, p.x, p.y, p.w, p.h]), what);
            assert.deepStrictEqual([...s.cards].sort(), [...fresh.cards].sort(), what);
            if (s.L.fit.best !== was) limitChanged++;
            else limitKept++;
          }
        }
      }
      assert.ok(limitChanged > 0 && limitKept > 0, 'the row limit changed ' + limitChanged + ' times and stayed ' + limitKept);
    });

    test('a scene of another tree, or of other options, is not taken for this one', () => {
      const t = JSON.parse(JSON.stringify(base));
      const before = FT.scene(t, {});
      const copy = JSON.parse(JSON.stringify(t));
      copy.people[member].name = 'אחר';
      assert.notStrictEqual(FT.scene(copy, {}, before, [member]).pieces, before.pieces);
      assert.strictEqual(joined(FT.scene(copy, {}, before, [member])), FT.render(copy, {}).svg);
      t.show.dates = !t.show.dates;
      assert.strictEqual(joined(FT.scene(t, {}, before, [])), FT.render(t, {}).svg);
    });
  });

  test('an empty tree is the empty drawing, without pieces', () => {
    const t = tree('');
    t.root = '';
    const s = FT.scene(t, {});
    assert.strictEqual(s.empty, FT.render(t, {}).svg);
    assert.deepStrictEqual(s.pieces, []);
  });
});
