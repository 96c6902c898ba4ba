'use strict';
// The preview against the real host: selecting and panning with the pointer, zoom limits, fitting,
// the wheel, the toolbar's chips and boxes, the outline of a spouse's member, and names that look
// like markup.
const { describe, test, before, after } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { treeFrom, openOn, idOf, pick, view, waitFor } = require('./trees.js');
const { storedTrees } = require('./page.js');

const FAMILY = ['אברהם + שרה', '    יצחק + רבקה', '        יעקב + לאה', '        עשו', '    ישמעאל'].join('\n');

// The on-screen middle of a person's card, and the stage's box.
function cardCentre(page, id) {
  return page.evaluate((id) => {
    const r = document.querySelector('#canvas .card[data-id="' + id + '"] .box').getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }, id);
}
const stageBox = (page) => page.evaluate(() => {
  const s = document.getElementById('stage');
  const r = s.getBoundingClientRect();
  return { left: r.left, top: r.top, W: s.clientWidth, H: s.clientHeight };
});
const drawingSize = (page) => page.evaluate(() => {
  const c = document.getElementById('canvas');
  return { w: parseFloat(c.style.width), h: parseFloat(c.style.height) };
});
const selectedCards = (page) => page.$$eval('#canvas .card.sel', (cs) => cs.map((c) => c.getAttribute('data-id')));
const near = (a, b, what) => assert.ok(Math.abs(a - b) < 0.01, what + ': ' + a + ' is not ' + b);

describe('the pointer on the drawing', () => {
  let ed, tree;
  before(async () => {
    tree = treeFrom(FAMILY);
    ed = await openOn(tree);
  });
  after(() => ed.close());

  const cases = [
    { what: 'a click selects the card without moving the view', dx: 0, dy: 0, selects: true },
    { what: 'a press that moves 4 px in all still selects', dx: 3, dy: -1, selects: true },
    { what: 'a press that moves 5 px in all pans and selects nothing', dx: -3, dy: 2, selects: false },
    { what: 'a long drag pans by the distance moved', dx: 120, dy: -60, selects: false },
  ];
  for (const c of cases) {
    test(c.what, async () => {
      const { page } = ed;
      await pick(page, 'אברהם');
      const target = idOf(tree, 'יעקב');
      const before = await view(page);
      const at = await cardCentre(page, target);
      await page.mouse.move(at.x, at.y);
      await page.mouse.down();
      if (c.dx || c.dy) await page.mouse.move(at.x + c.dx, at.y + c.dy, { steps: 3 });
      await page.mouse.up();
      const after = await view(page);
      if (c.selects) {
        await page.waitForFunction(() => document.querySelector('#det h2').textContent === 'יעקב');
        assert.deepStrictEqual(await selectedCards(page), [target]);
        assert.deepStrictEqual(after, before, 'selecting on the drawing never pans');
      } else {
        assert.strictEqual(await page.textContent('#det h2'), 'אברהם');
        assert.deepStrictEqual(await selectedCards(page), [idOf(tree, 'אברהם')]);
        near(after.panX, before.panX + c.dx, 'panX');
        near(after.panY, before.panY + c.dy, 'panY');
        await page.click('#zFit');
      }
      assert.strictEqual(await page.evaluate(() => document.getElementById('stage').classList.contains('drag')), false);
    });
  }

  test('a click on the background keeps the selection', async () => {
    const { page } = ed;
    await pick(page, 'עשו');
    const s = await stageBox(page);
    await page.mouse.click(s.left + 5, s.top + s.H - 5);
    assert.strictEqual(await page.textContent('#det h2'), 'עשו');
  });

  test('selecting a married-in spouse outlines the card of its member', async () => {
    const { page } = ed;
    await pick(page, 'יעקב');
    await page.click('#det .lnk:has-text("תאריכים, תמונה והערה של בן/בת הזוג")');
    await page.waitForFunction(() => document.querySelector('#det h2').textContent === 'לאה');
    assert.deepStrictEqual(await selectedCards(page), [idOf(tree, 'יעקב')]);
  });
});

describe('zoom and fit', () => {
  let ed;
  before(async () => { ed = await openOn(treeFrom(FAMILY)); });
  after(() => ed.close());

  test('a small drawing fits at most 1.4 times its size, centred across, its top at least 16 px down', async () => {
    const { page } = ed;
    const s = await stageBox(page);
    const d = await drawingSize(page);
    const v = await view(page);
    const zoom = Math.min((s.W - 40) / d.w, (s.H - 70) / d.h, 1.4);
    near(v.zoom, zoom, 'zoom');
    assert.ok(v.zoom <= 1.4);
    near(v.panX, (s.W - d.w * zoom) / 2, 'centred across');
    near(v.panY, Math.max((s.H - 50 - d.h * zoom) / 2, 16), 'top');
    assert.ok(v.panY >= 16);
  });

  test('"+" stops at 4 and "−" at 0.05, about the selected card; the buttons never pan', async () => {
    const { page } = ed;
    const selected = () => page.evaluate(() => {
      const r = document.querySelector('#canvas .card.sel').getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2];
    });
    const card = await selected();
    for (let i = 0; i < 12; i++) await page.click('#zIn');
    const top = await view(page);
    near(top.zoom, 4, 'zoom after many "+"');
    await page.click('#zIn');
    assert.deepStrictEqual(await view(page), top, 'from 4, "+" changes nothing');
    for (let i = 0; i < 25; i++) await page.click('#zOut');
    const bottom = await view(page);
    near(bottom.zoom, 0.05, 'zoom after many "−"');
    await page.click('#zOut');
    assert.deepStrictEqual(await view(page), bottom);
    // The selected card, in view throughout, stayed where it was through every step.
    const after = await selected();
    assert.ok(Math.abs(after[0] - card[0]) < 0.5 && Math.abs(after[1] - card[1]) < 0.5, card + ' then ' + after);
    await page.click('#zFit');
    assert.strictEqual((await view(page)).zoom <= 1.4, true);
  });

  test('the wheel zooms about the pointer: up in by 1.12, down or sideways out by 0.9', async () => {
    const { page } = ed;
    await page.click('#zFit');
    const s = await stageBox(page);
    // Whole client pixels: wheel events carry whole coordinates.
    const cx = Math.round(s.left + s.W * 0.3), cy = Math.round(s.top + s.H * 0.4);
    const x = cx - s.left, y = cy - s.top;
    await page.mouse.move(cx, cy);
    const steps = [{ dx: 0, dy: -100, f: 1.12 }, { dx: 0, dy: 100, f: 0.9 }, { dx: 80, dy: 0, f: 0.9 }];
    for (const step of steps) {
      const before = await view(page);
      await page.mouse.wheel(step.dx, step.dy);
      await waitFor(async () => (await view(page)).zoom !== before.zoom, 2000);
      const after = await view(page);
      near(after.zoom, before.zoom * step.f, 'zoom');
      near((x - after.panX) / after.zoom, (x - before.panX) / before.zoom, 'drawing x under the pointer');
      near((y - after.panY) / after.zoom, (y - before.panY) / before.zoom, 'drawing y under the pointer');
    }
    assert.strictEqual(await page.evaluate(() => document.scrollingElement.scrollTop), 0, 'the page does not scroll');
  });

  test('ticking "דור אחרון כרשימה" redraws without moving the view', async () => {
    const { page } = ed;
    await page.click('#zIn');
    await page.mouse.wheel(0, -100);
    const before = await view(page);
    const svg = await page.innerHTML('#canvas');
    const box = page.locator('#opts [data-o="compact"]');
    const ticked = await box.isChecked();
    await box.click();
    await ed.saved((t) => t.show.compact === !ticked);
    assert.notStrictEqual(await page.innerHTML('#canvas'), svg, 'the drawing changed');
    assert.deepStrictEqual(await view(page), before);
    assert.strictEqual(await box.isChecked(), !ticked);
  });
});

describe('style and shape', () => {
  test('the style chosen is the preferred style of the next new tree; the shape is not', async () => {
    const ed = await openOn(treeFrom(FAMILY));
    const { page, host } = ed;
    try {
      await page.click('#zIn');
      await page.click('#layoutChips [data-v="fan"]');
      await ed.saved((t) => t.layout === 'fan');
      await page.click('#styleChips [data-v="royal"]');
      await ed.saved((t) => t.style === 'royal' && t.layout === 'fan');
      assert.strictEqual(await page.getAttribute('#styleChips [data-v="royal"]', 'aria-pressed'), 'true');
      assert.strictEqual(await page.getAttribute('#styleChips [data-v="scroll"]', 'aria-pressed'), 'false');
      // A chip refits the view.
      const s = await stageBox(page);
      const d = await drawingSize(page);
      near((await view(page)).zoom, Math.min((s.W - 40) / d.w, (s.H - 70) / d.h, 1.4), 'fitted zoom');
      const settings = path.join(host.home, '.config', 'Zorvandel', 'settings.json');
      const prefs = await waitFor(() => {
        const p = JSON.parse(fs.readFileSync(settings, 'utf8')).prefs;
        return p && p.style === 'royal' ? p : null;
      });
      assert.strictEqual(prefs.style, 'royal');
      assert.strictEqual('layout' in prefs, false);

      await page.click('#homeBtn');
      await page.waitForSelector('#start:not([hidden])');
      await page.click('#newSample');
      await page.waitForSelector('#work:not([hidden]) #canvas svg');
      assert.strictEqual(await page.getAttribute('#styleChips [data-v="royal"]', 'aria-pressed'), 'true');
      assert.strictEqual(await page.getAttribute('#layoutChips [data-v="down"]', 'aria-pressed'), 'true');
      const fresh = await waitFor(() => storedTrees(host.home).find((t) => t.id !== ed.id));
      assert.ok(fresh, 'the new tree was saved');
      assert.strictEqual(fresh.style, 'royal');
      assert.strictEqual(fresh.layout, 'down');
    } finally {
      await ed.close();
    }
  });
});

test('a name that looks like markup shows as text everywhere and runs nothing', async () => {
  const NAME = '<img src=x onerror=window.__x=1>';
  const tree = treeFrom('אברהם + שרה\n    יצחק');
  tree.people[idOf(tree, 'יצחק')].name = NAME;
  tree.people[idOf(tree, 'שרה')].name = '<b>שרה</b>';
  tree.title = '<script>window.__x=2</script>';
  const ed = await openOn(tree);
  const { page } = ed;
  try {
    // A name with Latin letters stands between isolates wherever a line holds it; the letters are as typed.
    const plain = (text) => text.replace(/[\u2066-\u2069]/g, '');
    await page.locator('#list .li').nth(1).click();
    await page.waitForFunction((n) => document.querySelector('#det h2').textContent.replace(/[\u2066-\u2069]/g, '') === n, NAME);
    assert.strictEqual(await page.inputValue('#det [data-f="name"]'), NAME);
    assert.strictEqual(plain(await page.textContent('#list .li[aria-current="true"] b')), NAME);
    assert.match(await page.textContent('#list .li small'), /<b>שרה<\/b>/);
    const texts = plain(await page.$$eval('#canvas svg text', (ts) => ts.map((t) => t.textContent).join('\n')));
    assert.ok(texts.includes(NAME), 'the drawing carries the name as text');
    assert.ok(texts.includes('<script>window.__x=2</script>'), 'and the title');
    assert.strictEqual(plain(await page.textContent('#sub')), '<script>window.__x=2</script> · 3 נפשות · 2 דורות');
    await page.waitForTimeout(300);
    assert.strictEqual(await page.evaluate(() => window.__x), undefined);
    assert.strictEqual(await page.$$eval('img[src="x"], script:not([src])', (n) => n.filter((e) => /__x/.test(e.outerHTML)).length), 0);
    assert.deepStrictEqual(ed.errors, []);
  } finally {
    await ed.close();
  }
});
