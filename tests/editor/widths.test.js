'use strict';
// A large family opened from afar: the first picture stands on estimated widths and is replaced by
// the exactly measured drawing without the user doing anything; coming close, selecting or an edit
// before then has the measuring finished first; a family readable at the fitted zoom is measured
// at once. The measuring in the background is held back by the test where it needs the picture
// still estimated, so nothing depends on the machine's speed.
const { describe, test, before, after } = require('node:test');
const assert = require('node:assert');
const { treeFrom, openOn, pick, view, wideTree } = require('./trees.js');
const { familyList } = require('../../bench/render-family.js');

// Before the page's own scripts: every attribute the canvas is given is recorded, and, with
// `hold`, the background tasks (the measuring's) wait for window.__release().
function watchOpening(hold) {
  // Added again for each reload of a page, it runs once per load all the same.
  if (window.__estimatedSeen !== undefined) return;
  window.__estimatedSeen = false;
  new MutationObserver(() => {
    const canvas = document.getElementById('canvas');
    if (canvas && canvas.hasAttribute('data-estimated')) window.__estimatedSeen = true;
  }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['data-estimated'] });
  if (!hold) return;
  const post = scheduler.postTask.bind(scheduler);
  const held = [];
  let holding = true;
  scheduler.postTask = (work, options) => {
    if (holding && options && options.priority === 'background') {
      held.push(work);
      return Promise.resolve();
    }
    return post(work, options);
  };
  window.__held = () => held.length;
  window.__release = () => {
    holding = false;
    held.splice(0).forEach((work) => post(work, { priority: 'background' }));
  };
}

const estimated = (page) => page.evaluate(() => document.getElementById('canvas').hasAttribute('data-estimated'));

// Every card in the page against the whole drawing of the stored tree: its place and frame.
function cardsAgainstWhole(page, tree, credit) {
  return page.evaluate(({ json, credit }) => {
    const whole = FT.render(JSON.parse(json), { credit });
    const doc = new DOMParser().parseFromString(whole.svg, 'image/svg+xml');
    const shape = (card) => {
      const box = card.querySelector('.box');
      const frame = ['x', 'y', 'width', 'height'].map((a) => box.getAttribute(a));
      return [card.getAttribute('transform'), ...frame].join(' ');
    };
    const want = new Map(Array.from(doc.querySelectorAll('.card')).map((c) => [c.getAttribute('data-id'), shape(c)]));
    const canvas = document.getElementById('canvas');
    const cards = Array.from(canvas.querySelectorAll('.card'));
    return {
      size: [parseFloat(canvas.style.width), parseFloat(canvas.style.height)].join(' x '),
      wholeSize: whole.w + ' x ' + whole.h,
      cards: cards.length,
      differ: cards.filter((c) => want.get(c.getAttribute('data-id')) !== shape(c))
        .map((c) => c.getAttribute('data-id')),
    };
  }, { json: JSON.stringify(tree), credit });
}

function assertExact(got, what) {
  assert.strictEqual(got.size, got.wholeSize, what + ': the drawing\'s size');
  assert.ok(got.cards > 0, what + ': cards in the page');
  assert.deepStrictEqual(got.differ, [], what + ': every card where the whole drawing has it');
}

describe('a large family opened from afar', () => {
  let ed, tree, credit;
  before(async () => {
    // Without the statistics line the drawing carries no date, so the test draws it whole too.
    tree = treeFrom(familyList(1500), { title: 'משפחת כהן', show: { stats: false } });
    // Latin letters kerned in pairs: these names are narrower than their letters measured one by
    // one, so a card left at its estimated width shows.
    // The people the tests pick keep their names.
    Object.values(tree.people).forEach((p, i) => {
      if (i % 3 === 1 && !/^בן משפחה \d כהן$/.test(p.name)) p.name += ' AVAWA Tovy';
    });
    ed = await openOn(tree);
    credit = JSON.parse(/CREDIT = ("(?:[^"\\]|\\.)*")/.exec(ed.host.html)[1]);
  });
  after(async () => {
    await ed.close();
  });

  // The page loaded again on the remembered tree, with the measuring held back; resolves once the
  // first picture is in.
  async function reopenHeld() {
    const { page } = ed;
    await page.addInitScript(watchOpening, true);
    await page.reload();
    await page.waitForSelector('#work:not([hidden]) #canvas svg');
    assert.strictEqual(await estimated(page), true, 'the first picture stands on estimates');
    // Its names are too small to read: the cards are shapes.
    assert.ok((await view(page)).zoom * 17 < 6);
    return page;
  }

  test('the estimated first picture is replaced by the exact drawing by itself, the view kept', async () => {
    const page = await reopenHeld();
    await page.waitForFunction(() => window.__held() > 0);
    const fitted = await view(page);
    await page.evaluate(() => window.__release());
    await page.waitForSelector('#canvas:not([data-estimated]) svg');
    const after = await view(page);
    assert.ok(Math.abs(after.zoom - fitted.zoom) < 1e-3 * fitted.zoom && Math.abs(after.panX - fitted.panX) < 2 &&
      Math.abs(after.panY - fitted.panY) < 2, 'still the whole family in view: ' + JSON.stringify([fitted, after]));
    // Closer, every card is the whole drawing's.
    await pick(page, 'בן משפחה 0 כהן');
    assertExact(await cardsAgainstWhole(page, ed.stored(), credit), 'measured in the background');
  });

  test('a later start measures nothing for its first picture: the letters are kept by the browser', async () => {
    let page = await reopenHeld();
    await page.evaluate(() => window.__release());
    await page.waitForSelector('#canvas:not([data-estimated]) svg');
    await page.waitForFunction(() => !!localStorage.getItem('letterWidths'));
    // Every text measured from the start of the next load until its first picture is in.
    await page.addInitScript(() => {
      if (window.__measured !== undefined) return;
      window.__measured = 0;
      const measure = CanvasRenderingContext2D.prototype.measureText;
      CanvasRenderingContext2D.prototype.measureText = function (text) {
        window.__measured++;
        return measure.call(this, text);
      };
      new MutationObserver((records, observer) => {
        const canvas = document.getElementById('canvas');
        if (!canvas || !canvas.querySelector('svg')) return;
        window.__measuredBeforePicture = window.__measured;
        observer.disconnect();
      }).observe(document, { childList: true, subtree: true });
    });
    page = await reopenHeld();
    assert.strictEqual(await page.evaluate(() => window.__measuredBeforePicture), 0);
    await page.evaluate(() => window.__release());
    await page.waitForSelector('#canvas:not([data-estimated]) svg');
    await pick(page, 'בן משפחה 0 כהן');
    assertExact(await cardsAgainstWhole(page, ed.stored(), credit), 'drawn from kept letters, then measured');
  });

  test('a new style fitted from afar: drawn from estimates of its font, then measured by itself', async () => {
    const page = await reopenHeld();
    await page.evaluate(() => window.__release());
    await page.waitForSelector('#canvas:not([data-estimated]) svg');
    // Held again: the modern style's font has measured nothing yet.
    await page.evaluate(() => {
      const post = scheduler.postTask.bind(scheduler);
      window.__heldAgain = [];
      scheduler.postTask = (work, options) => options && options.priority === 'background'
        ? (window.__heldAgain.push(work), Promise.resolve()) : post(work, options);
      window.__releaseAgain = () => {
        scheduler.postTask = post;
        window.__heldAgain.splice(0).forEach((work) => post(work, { priority: 'background' }));
      };
    });
    await page.click('#styleChips [data-v="modern"]');
    await page.waitForFunction(() => document.querySelector('#canvas svg') && window.__heldAgain.length > 0);
    assert.strictEqual(await estimated(page), true, 'the new style\'s first picture stands on estimates');
    await ed.saved((t) => t.style === 'modern');
    await page.evaluate(() => window.__releaseAgain());
    await page.waitForSelector('#canvas:not([data-estimated]) svg');
    await pick(page, 'בן משפחה 0 כהן');
    assertExact(await cardsAgainstWhole(page, ed.stored(), credit), 'the new style measured in the background');
    // Back to the style the other tests draw in.
    await page.click('#styleChips [data-v="' + tree.style + '"]');
    await ed.saved((t) => t.style === tree.style);
  });

  const early = [
    { what: 'come close with the wheel', act: async (page) => {
      const box = await page.evaluate(() => {
        const r = document.getElementById('stage').getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
      });
      await page.mouse.move(box.x, box.y);
      while ((await view(page)).zoom * 17 < 6) {
        assert.strictEqual(await estimated(page), true, 'from afar the estimates stay');
        await page.mouse.wheel(0, -100);
        await page.waitForTimeout(20);
      }
    } },
    { what: 'a card clicked from afar', act: async (page) => {
      // The selected card (the root's) is the one card in the page from afar; a click on it
      // selects it again, and it stays where it is on screen.
      const centre = () => page.evaluate(() => {
        const r = document.querySelector('#canvas .card.sel').getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
      });
      const was = await centre();
      await page.mouse.click(was.x, was.y);
      await page.waitForFunction(() => !document.getElementById('canvas').hasAttribute('data-estimated'));
      const now = await centre();
      assert.ok(Math.abs(now.x - was.x) < 1 && Math.abs(now.y - was.y) < 1, JSON.stringify([was, now]));
      assert.ok((await view(page)).zoom * 17 < 6, 'still from afar');
    } },
    { what: 'a person selected in the list', act: (page) => pick(page, 'בן משפחה 3 כהן') },
    { what: 'the title edited', act: async (page) => {
      await page.fill('#tTitle', 'משפחת כהן הגדולה');
      await page.waitForFunction(() => document.querySelector('#canvas svg').textContent.includes('הגדולה'));
      assert.strictEqual(await estimated(page), false);
      await ed.saved((t) => t.title === 'משפחת כהן הגדולה');
      await pick(page, 'בן משפחה 0 כהן');
    } },
  ];
  for (const c of early) {
    test('before the widths are in: ' + c.what + ', and the drawing is measured first', async () => {
      const page = await reopenHeld();
      await c.act(page);
      assert.strictEqual(await estimated(page), false);
      assertExact(await cardsAgainstWhole(page, ed.stored(), credit), c.what);
    });
  }
});

test('a family readable at the fitted zoom is never drawn from estimates', async () => {
  const ed = await openOn(wideTree(12, { title: 'משפחה קטנה' }));
  try {
    const { page } = ed;
    await page.addInitScript(watchOpening, false);
    await page.reload();
    await page.waitForSelector('#work:not([hidden]) #canvas svg');
    await page.waitForSelector('#list .li');
    assert.strictEqual(await page.evaluate(() => window.__estimatedSeen), false);
  } finally {
    await ed.close();
  }
});
