'use strict';
// The preview of a family larger than the view against the real host: what it puts in the page is
// what the whole drawing shows there, pixel for pixel; from afar cards become shapes and come
// back; a click on a shape selects; the selection is in the page wherever it stands; an edit
// replaces only what it changed.
const { describe, test, before, after } = require('node:test');
const assert = require('node:assert');
const { treeFrom, openOn, idOf, pick, view } = require('./trees.js');
const { familyList } = require('../../bench/render-family.js');
const { openBrowser } = require('../browser/browser.js');

const piecesInPage = (page) => page.evaluate(() => ({
  cards: document.querySelectorAll('#canvas .card').length,
  texts: document.querySelectorAll('#canvas g.tree text').length,
  sel: Array.from(document.querySelectorAll('#canvas .card.sel')).map((c) => c.getAttribute('data-id')),
}));

async function press(page, key, times) {
  for (let i = 0; i < times; i++) await page.keyboard.press(key);
}

// Drags the drawing by (dx, dy) from the stage's middle.
async function drag(page, dx, dy) {
  const s = await page.evaluate(() => {
    const r = document.getElementById('stage').getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
  await page.mouse.move(s.x, s.y);
  await page.mouse.down();
  await page.mouse.move(s.x + dx, s.y + dy, { steps: 4 });
  await page.mouse.up();
}

// The tree as the host stores it, kept in the page as window.__tree for drawing it whole.
function storedIntoPage(page, id) {
  return page.evaluate(async (id) => {
    const r = await fetch('/api/tree', { method: 'POST', headers: { 'X-Token': document.documentElement.innerHTML.match(/TOKEN = '([0-9a-f]{48})'/)[1] }, body: JSON.stringify({ id }) });
    window.__tree = await r.text();
  }, id);
}

describe('the preview of a large family', () => {
  let ed, tree, credit, plain;
  before(async () => {
    // Without the statistics line the drawing carries no date, so the test can make it too.
    tree = treeFrom(familyList(700), { title: 'משפחת כהן', show: { stats: false } });
    ed = await openOn(tree);
    credit = JSON.parse(/CREDIT = ("(?:[^"\\]|\\.)*")/.exec(ed.host.html)[1]);
    plain = await openBrowser({ viewport: { width: 1400, height: 900 } });
  });
  after(async () => {
    await plain.close();
    await ed.close();
  });

  // The preview's drawing as it is in the page and the whole drawing, each shown at 1:1 on a page
  // of its own, photographed over the part of the drawing that the stage shows.
  async function compareInView(what, shades = 3) {
    const { page } = ed;
    const v = await view(page);
    const got = await page.evaluate((credit) => {
      const stage = document.getElementById('stage');
      return {
        culled: document.querySelector('#canvas svg').outerHTML,
        whole: FT.render(JSON.parse(window.__tree), { credit }).svg,
        W: stage.clientWidth,
        H: stage.clientHeight,
      };
    }, credit);
    const whole = /width="(\d+)" height="(\d+)"/.exec(got.whole).slice(1).map(Number);
    const x0 = Math.max(0, Math.floor(-v.panX / v.zoom)), y0 = Math.max(0, Math.floor(-v.panY / v.zoom));
    const x1 = Math.min(whole[0], Math.ceil((got.W - v.panX) / v.zoom)), y1 = Math.min(whole[1], Math.ceil((got.H - v.panY) / v.zoom));
    assert.ok(x1 > x0 && y1 > y0, what + ': the view shows part of the drawing');
    const shots = [];
    // A page the size of the region, the drawing placed so that the region fills it: a fan's
    // drawing is too large for a page of its whole size.
    for (const svg of [got.culled, got.whole]) {
      await plain.page.setViewportSize({ width: x1 - x0, height: y1 - y0 });
      await plain.page.setContent('<!doctype html><html dir="rtl"><body style="margin:0;overflow:hidden">' +
        '<div style="position:absolute;left:' + -x0 + 'px;top:' + -y0 + 'px">' + svg + '</div></body></html>');
      shots.push(await plain.page.screenshot());
    }
    const diff = await plain.page.evaluate(async (urls) => {
      const pixels = async (url) => {
        const bitmap = await createImageBitmap(await (await fetch(url)).blob());
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const ctx = canvas.getContext('2d');
        ctx.drawImage(bitmap, 0, 0);
        return ctx.getImageData(0, 0, bitmap.width, bitmap.height).data;
      };
      const [a, b] = await Promise.all(urls.map(pixels));
      let most = 0;
      for (let i = 0; i < a.length; i++) most = Math.max(most, Math.abs(a[i] - b[i]));
      return { most, same: a.length === b.length };
    }, shots.map((b) => 'data:image/png;base64,' + b.toString('base64')));
    // The paper grain is a noise filter over the whole page, rasterised in tiles that fall
    // differently on the two pages: it may differ by a shade; a missing line or letter differs by far more.
    assert.ok(diff.same && diff.most <= shades, what + ': the preview shows what the whole drawing shows there (' + diff.most + ')');
    return got.culled.length / got.whole.length;
  }

  test('at 1:1 and closer, over regions across the drawing, the page holds what the whole drawing shows', async () => {
    const { page } = ed;
    await storedIntoPage(page, tree.id);
    await pick(page, 'בן משפחה 0 כהן');
    // The person list's selection brings the root to a readable size: from there to 1:1 and beyond.
    const shares = [];
    await page.click('#zIn');
    shares.push(await compareInView('the root, zoomed in'));
    for (const [dx, dy] of [[-600, -300], [900, -200], [-300, -500], [1200, 0]]) {
      await drag(page, dx, dy);
      shares.push(await compareInView('dragged by ' + dx + ',' + dy));
    }
    assert.ok(shares.every((s) => s < 0.5), 'the page holds a part of the drawing: ' + shares.map((s) => s.toFixed(2)));
  });

  test('from afar cards are shapes; coming closer brings their text back', async () => {
    const { page } = ed;
    await pick(page, 'בן משפחה 0 כהן');
    const near = await piecesInPage(page);
    assert.ok(near.texts > 0 && near.cards > 1);
    await page.click('#zFit');
    await press(page, '-', 4);
    const far = await piecesInPage(page);
    assert.deepStrictEqual(far.sel, [idOf(tree, 'בן משפחה 0 כהן')], 'the selected card stays, outlined');
    assert.strictEqual(far.cards, 1, 'only the selected card is drawn as a card');
    assert.ok(far.texts <= 3, 'from afar only the selected card has text: ' + far.texts);
    await pick(page, 'בן משפחה 0 כהן');
    const back = await piecesInPage(page);
    assert.ok(back.cards > 1 && back.texts > 0, 'closer, the cards and their text are back');
  });

  // What the page holds from afar, against the layout of the whole drawing: the corners of the
  // cards' shapes and the number of connector lines, the parts of the drawing in the page, and the
  // frame's elements still drawn through a filter.
  const farInPage = (page) => page.evaluate((credit) => {
    const s = FT.scene(JSON.parse(window.__tree), { credit });
    const corner = (x, y) => Number(x).toFixed(1) + ',' + Number(y).toFixed(1);
    const shapes = [];
    let lines = 0;
    document.querySelectorAll('#canvas g.tree > g:not(.card) > path').forEach((path) => {
      const d = path.getAttribute('d');
      if (path.getAttribute('fill') === 'none') lines += (d.match(/L/g) || []).length;
      else for (const m of d.matchAll(/M([-\d.]+),([-\d.]+)h/g)) shapes.push(corner(m[1], m[2]));
    });
    const tree = document.querySelector('#canvas g.tree');
    return {
      shapes: shapes.sort(),
      cards: s.pieces.filter((p) => p.kind === 'card' || p.kind === 'list').map((p) => corner(p.box.x, p.box.y)).sort(),
      lines,
      kids: s.pieces.filter((p) => p.kind === 'edges').reduce((n, p) => n + p.of.kids.length, 0),
      parts: tree.children.length,
      filtered: Array.from(document.querySelectorAll('#canvas [filter]')).filter((e) => !tree.contains(e)).length,
    };
  }, credit);

  test('from afar every card\'s shape and connector is drawn once, where the card is; the paper\'s grain is a flat tint', async () => {
    const { page } = ed;
    await pick(page, 'בן משפחה 0 כהן');
    assert.ok((await farInPage(page)).filtered > 0, 'up close the paper has its grain');
    await page.click('#zFit');
    await press(page, '-', 4);
    const whole = await farInPage(page);
    assert.deepStrictEqual(whole.shapes, whole.cards, 'each card and list box as one shape, where the layout places it');
    assert.strictEqual(whole.lines, whole.kids, 'one line from each parent to each child');
    assert.strictEqual(whole.filtered, 0, 'from afar the grain is its tint');
    // Closer, still from afar, and moved: the page holds the parts near the view alone.
    await press(page, '+', 7);
    await drag(page, 400, 0);
    await drag(page, 400, 0);
    const closer = await farInPage(page);
    assert.ok(closer.filtered === 0 && closer.shapes.length > 0, 'still from afar');
    assert.ok(closer.parts < whole.parts, 'fewer parts in the page: ' + closer.parts + ' of ' + whole.parts);
    await pick(page, 'בן משפחה 0 כהן');
    assert.ok((await farInPage(page)).filtered > 0, 'closer, the grain is back');
  });

  test('from afar a card widened by typing moves the shapes after it, as a drawing made anew places them', async () => {
    const { page } = ed;
    const id = idOf(tree, 'בן משפחה 40 כהן');
    await pick(page, 'בן משפחה 40 כהן');
    await page.click('#zFit');
    await press(page, '-', 4);
    await page.evaluate(() => document.querySelectorAll('#canvas g.tree > g:not(.card)').forEach((e) => { e.__old = true; }));
    await page.click('#det [data-f="name"]');
    await page.press('#det [data-f="name"]', 'End');
    await page.keyboard.type(' בן-ציון הלוי');
    await ed.saved((s) => s.people[id].name === 'בן משפחה 40 כהן בן-ציון הלוי');
    await storedIntoPage(page, tree.id);
    const far = await farInPage(page);
    assert.deepStrictEqual(far.shapes, far.cards, 'each shape where the layout made anew places its card');
    assert.strictEqual(far.lines, far.kids);
    const parts = await page.evaluate(() => Array.from(document.querySelectorAll('#canvas g.tree > g:not(.card)'))
      .reduce((n, e) => { n[e.__old ? 'kept' : 'made'] += 1; return n; }, { kept: 0, made: 0 }));
    assert.ok(parts.made > 0 && parts.kept > parts.made, 'the parts the card moved are made anew, the rest kept: ' +
      JSON.stringify(parts));
    // Undone, the shapes go back where they were, and the family is as the other tests know it.
    await page.click('#undoBtn');
    await ed.saved((s) => s.people[id].name === 'בן משפחה 40 כהן');
    await storedIntoPage(page, tree.id);
    const back = await farInPage(page);
    assert.deepStrictEqual(back.shapes, back.cards, 'undone, each shape where the layout made anew places its card');
  });

  test('from afar a click on a card\'s shape selects that person without moving the view', async () => {
    const { page } = ed;
    await page.click('#zFit');
    await press(page, '-', 2);
    const target = idOf(tree, 'בן משפחה 5 כהן');
    const before = await view(page);
    // Where the card stands, from the whole drawing: its translate inside the tree group, and the
    // drawing's corner on screen.
    const place = await page.evaluate((id) => {
      const doc = FT.render(JSON.parse(window.__tree), {}).svg;
      const g = /<g transform="translate\(([-\d.]+),([-\d.]+)\)">/.exec(doc);
      const card = new RegExp('data-id="' + id + '" transform="translate\\(([-\\d.]+),([-\\d.]+)\\)"').exec(doc);
      const c = document.getElementById('canvas').getBoundingClientRect();
      return { left: c.left, top: c.top, x: Number(g[1]) + Number(card[1]) + 30, y: Number(g[2]) + Number(card[2]) + 20 };
    }, target);
    const v = await view(page);
    await page.mouse.click(place.left + place.x * v.zoom, place.top + place.y * v.zoom);
    await page.waitForFunction(() => document.querySelector('#det h2').textContent === 'בן משפחה 5 כהן');
    assert.deepStrictEqual(await view(page), before);
    assert.deepStrictEqual((await piecesInPage(page)).sel, [target]);
  });

  test('the arrows lead to cards off screen, which are put in and focused', async () => {
    const { page } = ed;
    await pick(page, 'בן משפחה 0 כהן');
    await press(page, '+', 6);
    await page.focus('#canvas .card[tabindex="0"]');
    for (const key of ['ArrowDown', 'ArrowLeft', 'ArrowDown', 'ArrowUp', 'ArrowRight']) {
      const from = await page.evaluate(() => document.activeElement.getAttribute('data-id'));
      await page.keyboard.press(key);
      const now = await page.evaluate(() => ({
        focused: document.activeElement.getAttribute('data-id'),
        sel: Array.from(document.querySelectorAll('#canvas .card.sel')).map((c) => c.getAttribute('data-id')),
      }));
      assert.notStrictEqual(now.focused, from, key + ' moves');
      assert.deepStrictEqual(now.sel, [now.focused], key + ': the focused card is the selected one');
    }
  });

  test('a typing edit replaces only the card it changed', async () => {
    const { page } = ed;
    await pick(page, 'בן משפחה 3 כהן');
    await page.evaluate(() => document.querySelectorAll('#canvas g.tree > *').forEach((e) => { e.__old = true; }));
    await page.fill('#det [data-f="name"]', 'בן משפחה 3 כהו');
    await page.waitForFunction(() => document.querySelector('#canvas .card.sel text').textContent.endsWith('כהו'));
    const fresh = await page.evaluate(() => Array.from(document.querySelectorAll('#canvas g.tree > *')).filter((e) => !e.__old)
      .map((e) => e.getAttribute('data-id') || e.tagName));
    assert.deepStrictEqual(fresh, [idOf(tree, 'בן משפחה 3 כהן')]);
  });

  // A fan's outer rings are tens of thousands of units long: the page holds only the part of each
  // in view, with its dashes where the whole ring has them.
  test('a fan\'s long rings are put in as the part in view, dashed as the whole drawing dashes them', async () => {
    const { page } = ed;
    await page.click('#layoutChips [data-v="fan"]');
    // The mark says "saved" of the last save until the next one leaves, 700 ms after the change.
    await ed.saved((s) => s.layout === 'fan');
    await storedIntoPage(page, tree.id);
    await pick(page, 'בן משפחה 155 כהן');
    const cut = () => page.evaluate(() => document.querySelectorAll('#canvas path[stroke-dashoffset]').length);
    assert.ok(await cut() > 0, 'a ring in view is cut to it');
    // The fan's curves come out a few shades apart on the two pages whether or not a ring is cut
    // (5 at most, measured with the rings whole); a dash out of place differs by over 20.
    await compareInView('a card on the outer ring', 8);
    for (const [dx, dy] of [[-500, 200], [700, -300]]) {
      await drag(page, dx, dy);
      await compareInView('the fan dragged by ' + dx + ',' + dy, 8);
    }
  });
});
