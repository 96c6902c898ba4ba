'use strict';
// A poster of sheets from the output dialog against the real host: the grid it proposes for the
// sample family and for a family of a thousand, the note that speaks of the poster and follows the
// grid, the job it prints, and the PDF it saves under the grid's name.
const { describe, test, before, after } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { treeFrom, openOn, toastOf, hideToast, waitFor, drawingSize, openOutput } = require('./trees.js');
const { familyList } = require('../../bench/render-family.js');

const SHEETS = { A4: [210, 297], A3: [297, 420] };
const MARGIN = 10, OVERLAP = 10;

const settingsOf = (home) => JSON.parse(fs.readFileSync(path.join(home, '.config', 'Zorvandel', 'settings.json'), 'utf8'));

// A poster of cols by rows sheets for a preview drawing of w by h units: each sheet turned the way
// that prints the names larger, upright when it is all one.
function posterFor(sheet, cols, rows, w, h) {
  let best = null;
  const [short, long] = SHEETS[sheet];
  for (const [W, H] of [[short, long], [long, short]]) {
    const pw = cols * (W - 2 * MARGIN) - (cols - 1) * OVERLAP, ph = rows * (H - 2 * MARGIN) - (rows - 1) * OVERLAP;
    const mm = 17 * Math.min(pw / w, ph / h);
    if (!best || mm > best.mm) best = { w: W, h: H, cols, rows, pw, ph, mm };
  }
  return best;
}

function noteFor(sheet, p) {
  const cols = p.cols === 1 ? 'טור אחד' : p.cols + ' טורים';
  const rows = p.rows === 1 ? 'ושורה אחת' : 'ו-' + p.rows + ' שורות';
  let text = 'פוסטר של ' + p.cols * p.rows + ' דפי ' + sheet + ', ' + cols + ' ' + rows + ', בגודל של כ-' +
    Math.round(p.pw / 10) + '×' + Math.round(p.ph / 10) + ' ס"מ אחרי ההדבקה. שם יודפס בגובה של כ-' + p.mm.toFixed(1) + ' מ"מ';
  text += p.mm < 2.2 ? '. זה קטן מדי לקריאה, כדאי לבחור יותר דפים או דפים גדולים יותר.' : p.mm < 3 ? '. קטן, אבל קריא.' : '.';
  return text;
}

const choose = (page, name, value) => page.click('#outDlg label:has(input[name=' + name + '][value="' + value + '"])');
const grid = (page) => page.evaluate(() => [document.getElementById('pCols').value, document.getElementById('pRows').value].join('x'));

describe('a poster of the sample family', () => {
  let ed;
  before(async () => {
    ed = await openOn(null, { realBrowser: true });
    await ed.page.click('#newSample');
    await ed.page.waitForSelector('#work:not([hidden]) #canvas svg');
  });
  after(() => ed.close());

  test('two sheets are enough: the note speaks of the poster and follows the grid and the sheet', async () => {
    const { page, host } = ed;
    const d = await drawingSize(page);
    await openOutput(page);
    assert.strictEqual(await page.isHidden('#posterOpts'), true, 'the poster\'s options show only for the poster');
    await choose(page, 'size', 'poster');
    assert.strictEqual(await page.isVisible('#posterOpts'), true);
    assert.strictEqual(await page.$eval('#sheets input:checked', (r) => r.value), 'A4');
    // Names at 7 mm on one column of two sheets turned on their side: the fewest sheets there are.
    assert.strictEqual(await grid(page), '1x2');
    const proposed = posterFor('A4', 1, 2, d.w, d.h);
    assert.deepStrictEqual([proposed.w, proposed.h], [297, 210]);
    assert.strictEqual(await page.textContent('#oNote'), noteFor('A4', proposed));
    assert.match(await page.textContent('#oNote'), /^פוסטר של 2 דפי A4, טור אחד ו-2 שורות, בגודל של כ-28×37 ס"מ/);

    await page.selectOption('#pCols', '3');
    assert.strictEqual(await page.textContent('#oNote'), noteFor('A4', posterFor('A4', 3, 2, d.w, d.h)));
    // One sheet is no poster: the other select makes it two.
    await page.selectOption('#pRows', '1');
    await page.selectOption('#pCols', '1');
    assert.strictEqual(await grid(page), '1x2');
    await page.selectOption('#pRows', '1');
    assert.strictEqual(await grid(page), '2x1');
    assert.strictEqual(await page.textContent('#oNote'), noteFor('A4', posterFor('A4', 2, 1, d.w, d.h)));

    // Another sheet size proposes its own grid, and the choice is kept for the next time.
    await choose(page, 'sheet', 'A3');
    assert.strictEqual(await grid(page), '1x2');
    assert.strictEqual(await page.textContent('#oNote'), noteFor('A3', posterFor('A3', 1, 2, d.w, d.h)));
    const prefs = await waitFor(() => { const p = settingsOf(host.home).prefs; return p && p.sheet === 'A3' ? p : null; });
    assert.ok(prefs && prefs.size === 'poster', JSON.stringify(prefs));
    await page.keyboard.press('Escape');
    await openOutput(page);
    assert.deepStrictEqual([await page.$eval('#sizes input:checked', (r) => r.value), await page.$eval('#sheets input:checked', (r) => r.value)],
      ['poster', 'A3']);
    await choose(page, 'sheet', 'A4');
    await page.keyboard.press('Escape');
  });

  test('printing opens the sheets in the print window, after a first page that shows how they join', async () => {
    const { page, browser } = ed;
    await browser.context.addInitScript(() => { window.print = () => {}; });
    await openOutput(page);
    await page.selectOption('#pCols', '2');
    const sent = page.waitForRequest((r) => r.url().endsWith('/api/print'));
    const [popup] = await Promise.all([browser.context.waitForEvent('page'), page.click('#oPrint')]);
    const job = JSON.parse((await sent).postData());
    assert.deepStrictEqual({ w: job.w, h: job.h, margin: job.margin, cols: job.cols, rows: job.rows },
      { w: 210, h: 297, margin: 10, cols: 2, rows: 2 });
    assert.strictEqual(job.title, 'משפחת אבותינו');
    await popup.waitForLoadState('load');
    const shown = await popup.evaluate(() => ({
      pages: document.querySelectorAll('.page').length,
      first: document.querySelector('.page h1').textContent,
      labels: Array.from(document.querySelectorAll('.sheet .label'), (t) => t.textContent),
      drawings: document.querySelectorAll('.card').length,
    }));
    assert.deepStrictEqual(shown.labels, ['שורה 1 · טור 1', 'שורה 1 · טור 2', 'שורה 2 · טור 1', 'שורה 2 · טור 2']);
    assert.strictEqual(shown.pages, 5);
    assert.strictEqual(shown.first, 'איך מרכיבים את הפוסטר');
    assert.strictEqual(shown.drawings, 9, 'the drawing\'s nine cards are in the page once, shown on the sheets by reference');
    await popup.close();
  });

  test('"PDF" saves the poster under the tree\'s name and its grid, a page a sheet after the first', async () => {
    const { page, host } = ed;
    await hideToast(page);
    await openOutput(page);
    await page.selectOption('#pCols', '1');
    await page.selectOption('#pRows', '2');
    await page.click('#oPdf');
    await page.waitForSelector('#busy', { state: 'hidden', timeout: 90000 });
    const name = 'משפחת אבותינו - פוסטר 1x2.pdf';
    assert.deepStrictEqual(await toastOf(page), { text: 'נשמר: ' + name, bad: false });
    const info = execFileSync('pdfinfo', [path.join(host.home, 'Documents', 'עצי משפחה', name)], { encoding: 'utf8' });
    assert.match(info, /Pages:\s+3\n/);
  });
});

test('a family of a thousand gets the fewest A4 sheets at which its names can be read', async () => {
  const ed = await openOn(treeFrom(familyList(1000), { title: 'משפחת כהן' }), { prefs: { size: 'poster' } });
  try {
    const { page } = ed;
    const d = await drawingSize(page);
    await openOutput(page);
    assert.strictEqual(await page.isVisible('#posterOpts'), true);
    // Fifteen sheets on their side: seven columns of two, the nearest of fewer, print names at 2.19 mm.
    assert.strictEqual(await grid(page), '5x3');
    const proposed = posterFor('A4', 5, 3, d.w, d.h);
    assert.deepStrictEqual([proposed.w, proposed.h], [297, 210]);
    assert.ok(proposed.mm >= 2.2, 'readable: ' + proposed.mm);
    for (let n = 2; n < 15; n++) {
      for (let cols = 1; cols <= 8; cols++) {
        if (n % cols || n / cols > 8) continue;
        assert.ok(posterFor('A4', cols, n / cols, d.w, d.h).mm < 2.2, cols + 'x' + n / cols + ' would do with fewer sheets');
      }
    }
    assert.strictEqual(await page.textContent('#oNote'), noteFor('A4', proposed));
    assert.match(await page.textContent('#oNote'), /קטן, אבל קריא\.$/);
  } finally {
    await ed.close();
  }
});
