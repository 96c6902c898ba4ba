'use strict';
// The people list of a family much longer than the list's view, against the real host: only the
// rows in view are in the page, each telling its place among all of them; the keyboard walks the
// whole family from one Tab stop; a selection far away scrolls its row in; typed edits show on
// their rows, and a row that gains a line of spouses moves the rows below it.
const { describe, test, before, after } = require('node:test');
const assert = require('node:assert');
const FT = require('../../web/tree.js');
const { treeFrom, openOn } = require('./trees.js');
const { familyList } = require('../../bench/render-family.js');

// The rows in the page, in page order, with their place in the list and whether they show whole.
const rowsInPage = (page) => page.evaluate(() => {
  const list = document.getElementById('list').getBoundingClientRect();
  return Array.from(document.querySelectorAll('#list .li')).map((row) => {
    const r = row.getBoundingClientRect();
    const item = row.parentElement;
    return { id: row.dataset.id, at: Number(item.getAttribute('aria-posinset')), of: Number(item.getAttribute('aria-setsize')),
      role: item.getAttribute('role'), top: r.top, height: r.height, seen: r.bottom > list.top && r.top < list.bottom,
      whole: r.top >= list.top - 0.5 && r.bottom <= list.bottom + 0.5, stop: row.tabIndex === 0,
      current: row.getAttribute('aria-current') === 'true', name: row.querySelector('b').textContent };
  });
});

const focusedRow = (page) => page.evaluate(() => document.activeElement.classList.contains('li') ? document.activeElement.dataset.id : '');

describe('the people list of a large family', () => {
  let ed, tree, walked;
  before(async () => {
    tree = treeFrom(familyList(2000), { title: 'משפחת כהן' });
    walked = FT.walk(tree).map((e) => e.id);
    ed = await openOn(tree);
  });
  after(() => ed.close());

  test('only the rows in view are in the page, each with its place among all', async () => {
    const rows = await rowsInPage(ed.page);
    assert.ok(rows.length > 5 && rows.length < 80, rows.length + ' rows in the page');
    assert.ok(rows.every((r) => r.role === 'listitem' && r.of === walked.length));
    assert.deepStrictEqual(rows.map((r) => r.at), rows.map((r, i) => i + 1), 'the first rows, in order');
    assert.deepStrictEqual(rows.map((r) => r.id), walked.slice(0, rows.length));
    assert.strictEqual(await ed.page.getAttribute('#list .rows', 'role'), 'list');
    assert.deepStrictEqual(rows.filter((r) => r.stop).map((r) => r.id), [tree.root], 'one Tab stop: the current row');

    // Scrolled to its middle, the list holds the rows there, in place.
    const middle = await ed.page.evaluate(() => new Promise((resolve) => {
      const list = document.getElementById('list');
      list.scrollTop = list.scrollHeight / 2;
      requestAnimationFrame(() => requestAnimationFrame(() => resolve(list.scrollTop)));
    }));
    const there = await rowsInPage(ed.page);
    const seen = there.filter((r) => r.seen);
    assert.ok(seen.length >= 3, 'rows in view');
    assert.ok(seen[0].at > walked.length / 3 && seen[0].at < walked.length * 2 / 3, 'the middle rows: ' + seen[0].at + ' at ' + middle);
    seen.forEach((r) => assert.strictEqual(r.id, walked[r.at - 1]));
    for (let i = 1; i < there.length; i++) assert.ok(there[i].top > there[i - 1].top, 'rows stand in order');
  });

  test('the keyboard walks the whole family from the one stop', async () => {
    const { page } = ed;
    await page.focus('#list .li[tabindex="0"]');
    const start = await focusedRow(page);
    await page.keyboard.press('End');
    assert.strictEqual(await focusedRow(page), walked[walked.length - 1]);
    let rows = await rowsInPage(page);
    const last = rows.find((r) => r.id === walked[walked.length - 1]);
    assert.ok(last.whole && last.at === walked.length && last.stop, JSON.stringify(last));
    await page.keyboard.press('Home');
    assert.strictEqual(await focusedRow(page), walked[0]);
    for (let i = 0; i < 3; i++) await page.keyboard.press('ArrowDown');
    assert.strictEqual(await focusedRow(page), walked[3]);
    await page.keyboard.press('PageDown');
    const paged = walked.indexOf(await focusedRow(page));
    assert.ok(paged > 4, 'a page down goes several rows on: ' + paged);
    await page.keyboard.press('ArrowUp');
    assert.strictEqual(await focusedRow(page), walked[paged - 1]);
    await page.keyboard.press('Enter');
    await page.waitForFunction((name) => document.querySelector('#det h2').textContent === name, tree.people[walked[paged - 1]].name);
    rows = await rowsInPage(page);
    assert.deepStrictEqual(rows.filter((r) => r.current).map((r) => r.id), [walked[paged - 1]]);
    assert.deepStrictEqual(await page.$$eval('#canvas .card.sel', (cs) => cs.map((c) => c.getAttribute('data-id'))), [walked[paged - 1]]);
    assert.notStrictEqual(start, '');
  });

  // A row taken out of the page and put back between the press and the release of a click loses
  // the click: that happened when a scroll, the user's or the browser's own bringing the row into
  // view, came in the middle of it.
  test('a scroll takes out only the rows that leave the view; the rows that stay are never moved', async () => {
    const moved = await ed.page.evaluate(() => new Promise((resolve) => {
      const list = document.getElementById('list');
      const rows = list.querySelector('.rows');
      list.scrollTop = list.scrollHeight / 3;
      requestAnimationFrame(() => requestAnimationFrame(() => {
        const removed = [];
        const added = [];
        const watch = new MutationObserver((records) => records.forEach((r) => {
          removed.push(...r.removedNodes);
          added.push(...r.addedNodes);
        }));
        watch.observe(rows, { childList: true });
        const steps = [150, 150, 400, -90];
        const next = () => {
          if (!steps.length) {
            watch.takeRecords().forEach((r) => { removed.push(...r.removedNodes); added.push(...r.addedNodes); });
            watch.disconnect();
            resolve({ removed: removed.length, added: added.length,
              movedBack: removed.filter((node) => node.isConnected).map((node) => node.firstChild.dataset.id) });
            return;
          }
          list.scrollTop += steps.shift();
          requestAnimationFrame(() => requestAnimationFrame(next));
        };
        next();
      }));
    }));
    assert.ok(moved.removed > 0 && moved.added > 0, 'the scroll changed the rows: ' + JSON.stringify(moved));
    assert.deepStrictEqual(moved.movedBack, [], 'rows taken out and put back');
  });

  test('a person chosen far away has their row scrolled into view', async () => {
    const { page } = ed;
    const far = walked[walked.length - 2];
    await page.fill('#findIn', tree.people[far].name);
    await page.keyboard.press('Enter');
    await page.click('#findX');
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const rows = await rowsInPage(page);
    const row = rows.find((r) => r.id === far);
    assert.ok(row && row.current && row.whole, JSON.stringify(row));
  });

  test('typed texts show on their rows; a new line of spouses moves the rows below', async () => {
    const { page } = ed;
    // The second member has a marriage without a spouse: typing one in brings the spouse in.
    const single = walked[1];
    assert.ok(FT.unionsOf(tree, single).some((u) => !u.b));
    await page.evaluate(() => { document.getElementById('list').scrollTop = 0; });
    await page.locator('#list .li[data-id="' + single + '"]').click();
    const before = await rowsInPage(page);
    const at = before.findIndex((r) => r.id === single);
    assert.strictEqual(before[at + 1].top - before[at].top, 36, 'one line and the gap');
    await page.fill('#det [data-f="name"]', 'שם חדש לגמרי');
    await page.fill('#det [data-f="spouse"]', 'רחל');
    await page.waitForFunction((id) => (document.querySelector('#list .li[data-id="' + id + '"] small') || {}).textContent === 'ורחל', single);
    const after = await rowsInPage(page);
    const now = after.findIndex((r) => r.id === single);
    assert.strictEqual(after[now].name, 'שם חדש לגמרי');
    assert.strictEqual(after[now + 1].top - after[now].top, 52.5, 'two lines and the gap');
    assert.strictEqual(after[now + 1].top - before[at + 1].top, 16.5, 'the next row moved down by the new line');
    assert.deepStrictEqual(after.map((r) => r.at), after.map((r, i) => i + 1));
    assert.deepStrictEqual(ed.errors, []);
  });
});
