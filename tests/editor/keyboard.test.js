'use strict';
// The editor by keyboard alone, against the real host and the real browser: a new tree, a spouse
// and a child, a quick list, the cards walked with the arrows, and a PDF, with the focus always in
// the open dialog and back on what opened it. The family has Latin names, and the PDF's text shows
// that they keep their place among the Hebrew words.
const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { openOn, toastOf, hideToast, waitFor } = require('./trees.js');
const { storedTrees } = require('./page.js');

const focused = (page) => page.evaluate(() => {
  const a = document.activeElement;
  return { id: a.id, text: a.textContent.trim(), field: a.getAttribute('data-f') || '', card: a.getAttribute('data-id') || '',
    dialog: (a.closest('.ov') || {}).id || '' };
});

// Presses Tab until the focus is on an element that matches, as a keyboard user would.
async function tabTo(page, selector, text = '', max = 90) {
  for (let i = 0; i < max; i++) {
    const here = await page.evaluate(([sel, txt]) => {
      const a = document.activeElement;
      return !!a && a.matches(sel) && a.textContent.includes(txt);
    }, [selector, text]);
    if (here) return;
    await page.keyboard.press('Tab');
  }
  assert.fail('Tab never reached ' + selector + ' ' + text + '; the focus is on ' + JSON.stringify(await focused(page)));
}

const selectedName = (page) => page.evaluate(() => document.querySelector('#det h2').textContent);

test('a whole family by keyboard alone, printed as a PDF with every Latin name in place', async () => {
  const ed = await openOn(null, { realBrowser: true, viewport: { width: 1280, height: 860 } });
  const { page, host } = ed;
  try {
    await tabTo(page, '#newEmpty');
    // The question takes what is typed from the moment it opens.
    await page.keyboard.press('Enter');
    await page.keyboard.type('David Cohen');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.activeElement.getAttribute('data-f') === 'spouse');
    await page.keyboard.type('Mary Johanna');

    await tabTo(page, '#det .acts button', 'ילד');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.activeElement.getAttribute('data-f') === 'name');
    await page.keyboard.type('שרה');
    await page.waitForFunction(() => document.querySelector('#det h2').textContent === 'שרה');

    // The quick list: Enter keeps the line's indentation, Ctrl+Enter builds.
    await tabTo(page, '#list .lh button');
    await page.keyboard.press('Enter');
    assert.strictEqual((await focused(page)).id, 'lText');
    await page.keyboard.type('Ben + Rachel');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Tab');
    await page.keyboard.type('דן');
    await page.keyboard.press('Enter');
    await page.keyboard.type('אלי');
    assert.strictEqual(await page.inputValue('#lText'), 'Ben + Rachel\n    דן\n    אלי');
    await page.keyboard.press('Control+Enter');
    await page.waitForSelector('#listDlg', { state: 'hidden' });
    assert.deepStrictEqual(await focused(page), { id: '', text: '⚡ הוספה מרשימה', field: '', card: '', dialog: '' },
      'the focus is back on the button that opened the list');
    const t = await waitFor(() => { const s = storedTrees(host.home)[0]; return s && Object.keys(s.people).length === 7 && s; });
    assert.ok(t, 'the family is stored');
    const byName = (n) => Object.keys(t.people).find((id) => t.people[id].name === n);
    const kids = (id) => t.people[id].unions.flatMap((u) => t.unions[u].kids).map((k) => t.people[k].name);
    assert.deepStrictEqual(kids(t.root), ['שרה']);
    assert.deepStrictEqual(kids(byName('שרה')), ['Ben']);
    assert.deepStrictEqual(kids(byName('Ben')), ['דן', 'אלי']);

    // The drawing: Tab reaches the selected card (the list's first new person), the arrows walk the
    // family, Enter edits.
    await tabTo(page, '#canvas .card');
    assert.strictEqual((await focused(page)).card, byName('Ben'));
    await page.keyboard.press('ArrowUp');
    assert.strictEqual((await focused(page)).card, byName('שרה'), 'up to the parent');
    await page.keyboard.press('ArrowUp');
    assert.strictEqual((await focused(page)).card, t.root);
    assert.match(await selectedName(page), /David Cohen/);
    assert.strictEqual(await page.getAttribute('#list .li[aria-current=true]', 'data-id'), t.root, 'the list moves along');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    assert.strictEqual((await focused(page)).card, byName('Ben'), 'down to the first child');
    await page.keyboard.press('ArrowDown');
    assert.strictEqual((await focused(page)).card, byName('דן'));
    // Across in the drawing's direction: the next sibling stands to the left of the first.
    await page.keyboard.press('ArrowLeft');
    assert.strictEqual((await focused(page)).card, byName('אלי'));
    await page.keyboard.press('ArrowRight');
    assert.strictEqual((await focused(page)).card, byName('דן'));
    assert.strictEqual(await page.evaluate(() => document.activeElement.getAttribute('role')), 'button');
    await page.keyboard.press('Enter');
    assert.strictEqual((await focused(page)).field, 'name');

    // The output dialog keeps the focus inside while it is open.
    await tabTo(page, '#outBtn');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#outDlg:not([hidden])');
    for (let i = 0; i < 24; i++) {
      assert.strictEqual((await focused(page)).dialog, 'outDlg', 'Tab ' + i + ' stays in the dialog');
      await page.keyboard.press(i % 5 === 4 ? 'Shift+Tab' : 'Tab');
    }
    await hideToast(page);
    await tabTo(page, '#oPdf');
    await page.keyboard.press('Enter');
    const made = await toastOf(page);
    assert.match(made.text, /^נשמר: .+\.pdf$/);
    assert.strictEqual((await focused(page)).id, 'outBtn', 'the focus is back on the button that opened the dialog');

    const file = path.join(host.home, 'Documents', 'עצי משפחה', made.text.slice('נשמר: '.length));
    // pdftotext writes each line in visual order, left to right, with its runs marked by direction
    // marks; without the marks, a right-to-left reader reads each line from its end.
    const lines = execFileSync('pdftotext', [file, '-'], { encoding: 'utf8' }).replace(/[\u2066-\u2069\u202a-\u202e]/g, '')
      .split('\n').map((l) => l.trim()).filter(Boolean);
    const shown = JSON.stringify(lines, null, 1);
    assert.ok(lines.includes('David Cohen'), shown);
    assert.ok(lines.includes('Mary Johanna-ו'), 'the "ו-" stands before the Latin name: ' + shown);
    assert.ok(lines.includes('Rachel-ו'), shown);
    assert.ok(lines.includes('Cohen משפחת'), shown);
    // pdftotext moves the spaces at the borders of runs, so the credit line is compared without them.
    assert.ok(lines.map((l) => l.replace(/\s+/g, '')).includes('velmarin.example·"Velmarin"נוצרבחינםבתוכנהשלZorvandel'),
      'the credit line in order: ' + shown);
    assert.deepStrictEqual(ed.errors, []);
  } finally {
    await ed.close();
  }
});

test('Escape keeps the quick list\'s draft, and every dialog gives the focus back to its opener', async () => {
  const ed = await openOn(null);
  const { page } = ed;
  try {
    await page.focus('#newList');
    await page.keyboard.press('Enter');
    await page.keyboard.type('אברהם + שרה');
    await page.keyboard.press('Escape');
    await page.waitForSelector('#listDlg', { state: 'hidden' });
    assert.strictEqual((await focused(page)).id, 'newList');
    await page.keyboard.press('Enter');
    assert.strictEqual(await page.inputValue('#lText'), 'אברהם + שרה', 'the draft is still there');
    assert.match(await page.textContent('#lP'), /Ctrl\+Enter/, 'the hint names the keys');
    await page.keyboard.press('Control+Enter');
    await page.waitForSelector('#work:not([hidden]) #canvas svg');
    await page.click('#list .lh button');
    assert.strictEqual(await page.inputValue('#lText'), '', 'a build uses the draft up');
    await page.keyboard.press('Escape');

    // About, by keyboard and by its close button.
    await page.focus('#aboutBtn');
    await page.keyboard.press('Enter');
    assert.strictEqual((await focused(page)).dialog, 'about');
    await page.keyboard.press('Escape');
    assert.strictEqual((await focused(page)).id, 'aboutBtn');
    await page.click('#aboutBtn');
    await page.click('#aboutX');
    assert.strictEqual((await focused(page)).id, 'aboutBtn');
    assert.deepStrictEqual(ed.errors, []);
  } finally {
    await ed.close();
  }
});
