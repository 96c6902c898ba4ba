'use strict';
// The work area and the start screen on laptop screens, and at the browser's 125% and 150% zoom on a
// 1366 x 768 screen (the page then has 1093 x 614 and 911 x 512 pixels): the selected person's
// heading and every button of the panel in view, the people list with room for its rows, and the
// start screen's list of trees above the fold.
const { test } = require('node:test');
const assert = require('node:assert');
const { treeFrom, openOn } = require('./trees.js');

const SCREENS = [
  { what: '1024 x 768', width: 1024, height: 768, tabs: false },
  { what: '1280 x 860', width: 1280, height: 860, tabs: false },
  { what: '1366 x 768 at 125%', width: 1093, height: 614, tabs: true },
  { what: '1366 x 768 at 150%', width: 911, height: 512, tabs: true },
];

// A root with two marriages, dates and a note: the panel at its tallest.
const FAMILY = ['אברהם אבינו ז"ל + שרה אמנו (1900 - 1980)', '    יצחק + רבקה', '    ישמעאל', '    מדן', '    מדין',
  '    ישבק', '    שוח', '    זמרן', '    יקשן'].join('\n');

function panelBoxes(page) {
  return page.evaluate(() => {
    const box = (el) => { const r = el.getBoundingClientRect(); return { top: r.top, bottom: r.bottom, left: r.left, right: r.right, w: r.width, h: r.height }; };
    const det = document.getElementById('det');
    return {
      view: { w: innerWidth, h: innerHeight },
      side: box(document.querySelector('.side')),
      det: box(det),
      heading: box(det.querySelector('h2')),
      buttons: Array.from(det.querySelectorAll('.acts button')).map((b) => ({ text: b.textContent, ...box(b) })),
      list: box(document.getElementById('list')),
      listShown: getComputedStyle(document.getElementById('list')).display !== 'none',
      tabs: getComputedStyle(document.querySelector('.sidetabs')).display !== 'none',
      stage: box(document.getElementById('stage')),
    };
  });
}

const inside = (inner, outer) => inner.top >= outer.top - 0.5 && inner.bottom <= outer.bottom + 0.5 &&
  inner.left >= outer.left - 0.5 && inner.right <= outer.right + 0.5;

test('the work area fits laptop screens and zoomed pages', async () => {
  const tree = treeFrom(FAMILY, { title: 'משפחת אברהם' });
  const root = tree.people[tree.root];
  root.note = 'אבי האומה, נולד באור כשדים';
  const ed = await openOn(tree);
  const { page } = ed;
  try {
    for (const s of SCREENS) {
      await page.setViewportSize({ width: s.width, height: s.height });
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      const b = await panelBoxes(page);
      const view = { top: 0, left: 0, bottom: b.view.h, right: b.view.w };
      assert.strictEqual(b.tabs, s.tabs, s.what + ': details and list as tabs');
      assert.ok(b.heading.h >= 20 && b.heading.w >= 150, s.what + ': the heading keeps its size ' + JSON.stringify(b.heading));
      assert.ok(inside(b.heading, view) && inside(b.heading, b.det), s.what + ': the heading is in view');
      assert.ok(b.buttons.length >= 4);
      for (const button of b.buttons) {
        assert.ok(inside(button, view) && inside(button, b.det), s.what + ': "' + button.text + '" is in view ' + JSON.stringify(button));
      }
      if (s.tabs) {
        await page.click('#tabList');
        const l = await panelBoxes(page);
        assert.ok(l.listShown && l.list.h >= l.side.h * 0.6, s.what + ': the list tab has the column');
        await page.click('#tabDet');
      } else {
        assert.ok(b.list.h >= b.side.h * 0.3, s.what + ': the list keeps a third of the column ' + b.list.h + ' of ' + b.side.h);
      }
      assert.ok(b.stage.h >= 180, s.what + ': the stage keeps room for the drawing: ' + b.stage.h);
    }

    // The start screen: its ways to start leave "העצים שלי" and the first tree in view.
    await page.click('#homeBtn');
    await page.waitForSelector('.tcard');
    for (const s of SCREENS) {
      await page.setViewportSize({ width: s.width, height: s.height });
      const r = await page.evaluate(() => ({
        heading: document.querySelector('.startIn h2').getBoundingClientRect().bottom,
        card: document.querySelector('.tcard').getBoundingClientRect().top,
        footer: document.querySelector('.sig').getBoundingClientRect().top,
      }));
      assert.ok(r.heading <= r.footer, s.what + ': "העצים שלי" above the fold ' + JSON.stringify(r));
      if (s.height >= 768) assert.ok(r.card + 40 <= r.footer, s.what + ': the first tree in view ' + JSON.stringify(r));
    }
    assert.deepStrictEqual(ed.errors, []);
  } finally {
    await ed.close();
  }
});
