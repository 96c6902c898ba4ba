// The print page from the real host in the real Chromium: paper size, the drawing's area, a
// drawing that holds "</script>", and printing by itself with auto=1.
// Starts the host binary, so it runs under the port lock:
//   flock /tmp/zorvandel-port.lock node --test tests/browser/print.test.js
'use strict';
const { test, describe, before, after } = require('node:test');
const assert = require('node:assert');
const { openBrowser } = require('./browser.js');
const { startHost } = require('../e2e/host.js');
const FT = require('../../web/tree.js');

const PX_PER_MM = 96 / 25.4;
const FAMILY = 'אברהם + שרה\n    יצחק + רבקה\n    ישמעאל\n';

function drawing(aspect) {
  const t = FT.blank('0123456789abcdef');
  FT.parseList(t, FAMILY);
  t.title = 'משפחת אבותינו';
  return FT.render(t, { credit: 'Zorvandel', date: '', aspect }).svg;
}

let host, browser;

before(async () => {
  host = await startHost();
  browser = await openBrowser({ viewport: { width: 1400, height: 1000 } });
  // The print dialog cannot be driven here: opening it is recorded, and the test ends printing.
  await browser.context.addInitScript(() => {
    window.startedAt = performance.now();
    window.print = () => { window.printedAt = performance.now(); };
    window.endPrinting = () => window.dispatchEvent(new Event('afterprint'));
  });
});

after(async () => {
  if (browser) await browser.close();
  if (host) await host.stop();
});

async function postJob(job) {
  const reply = await host.call('/api/print', job);
  assert.strictEqual(reply.status, 200, reply.body.toString());
  return JSON.parse(reply.body).url;
}

// Opens `address` the way the editor does, from a page of the host, and returns the new window.
async function openWindow(address) {
  const opener = browser.page;
  await opener.goto('http://127.0.0.1:47827/print?k=' + host.token);
  const [popup] = await Promise.all([
    browser.context.waitForEvent('page'),
    opener.evaluate((a) => { window.open(a, '_blank'); }, address),
  ]);
  await popup.waitForLoadState('load');
  return popup;
}

describe('the print page', () => {
  test('lays a 297 x 420 mm job with margin 8 on exactly that paper, the drawing in 281 x 404 mm', async () => {
    await postJob({ svg: drawing(281 / 404), w: 297, h: 420, margin: 8, title: 'משפחת אבותינו' });
    const page = await browser.newPage();
    await page.goto('http://127.0.0.1:47827/print?k=' + host.token);
    const onScreen = await page.evaluate(() => ({
      html: [document.documentElement.lang, document.documentElement.dir, document.documentElement.getAttribute('translate')],
      background: getComputedStyle(document.documentElement).backgroundColor,
      shadow: getComputedStyle(document.getElementById('page')).boxShadow,
    }));
    assert.deepStrictEqual(onScreen.html, ['he', 'rtl', 'no']);
    assert.strictEqual(onScreen.background, 'rgb(154, 161, 181)');
    assert.notStrictEqual(onScreen.shadow, 'none');

    await page.emulateMedia({ media: 'print' });
    const r = await page.evaluate(() => {
      const pageBox = document.getElementById('page').getBoundingClientRect();
      const svg = document.querySelector('#page svg');
      const area = svg.getBoundingClientRect();
      return {
        rule: document.getElementById('pg').textContent,
        title: document.title,
        page: [pageBox.width, pageBox.height],
        area: [area.width, area.height, area.left - pageBox.left, area.top - pageBox.top],
        attrs: [svg.hasAttribute('width'), svg.hasAttribute('height'), svg.getAttribute('preserveAspectRatio')],
        background: getComputedStyle(document.documentElement).backgroundColor,
        shadow: getComputedStyle(document.getElementById('page')).boxShadow,
        svgs: document.querySelectorAll('svg').length,
      };
    });
    assert.strictEqual(r.rule, '@page{size:297mm 420mm;margin:0}');
    assert.strictEqual(r.title, 'משפחת אבותינו');
    const mm = (px) => px / PX_PER_MM;
    const near = (a, b) => Math.abs(a - b) < 0.3;
    assert.ok(near(mm(r.page[0]), 297) && near(mm(r.page[1]), 420), 'paper ' + r.page.map(mm));
    assert.ok(near(mm(r.area[0]), 281) && near(mm(r.area[1]), 404), 'drawing area ' + r.area.map(mm));
    assert.ok(near(mm(r.area[2]), 8) && near(mm(r.area[3]), 8), 'inside the margin ' + r.area.map(mm));
    assert.deepStrictEqual(r.attrs, [false, false, 'xMidYMid meet']);
    assert.strictEqual(r.background, 'rgb(255, 255, 255)', 'in print only the sheet exists');
    assert.strictEqual(r.shadow, 'none');
    assert.strictEqual(r.svgs, 1);
    await page.close();
  });

  test('on screen the sheet fits the window, and its own button prints it again', async () => {
    await postJob({ svg: drawing(281 / 404), w: 297, h: 420, margin: 8, title: 'משפחת אבותינו' });
    const page = await browser.newPage();
    try {
      for (const size of [{ width: 1000, height: 900 }, { width: 600, height: 500 }]) {
        await page.setViewportSize(size);
        await page.goto('http://127.0.0.1:47827/print?k=' + host.token);
        const r = await page.evaluate(() => {
          const box = document.getElementById('page').getBoundingClientRect();
          const button = document.getElementById('printBtn').getBoundingClientRect();
          return { right: box.right, bottom: box.bottom, left: box.left, top: box.top, w: box.width, h: box.height,
            button: button.bottom, text: document.getElementById('printBtn').textContent };
        });
        assert.ok(r.left >= 0 && r.right <= size.width && r.bottom <= size.height, 'the whole sheet in ' + JSON.stringify([size, r]));
        assert.ok(r.top >= r.button, 'below the button');
        assert.ok(Math.abs(r.w / r.h - 297 / 420) < 0.01, 'at the paper\'s shape');
        assert.strictEqual(r.text, '🖨️ הדפסה');
      }
      await page.evaluate(() => { window.printedAt = undefined; });
      await page.click('#printBtn');
      assert.ok(await page.evaluate(() => window.printedAt !== undefined), 'the button opens the print dialog');
      await page.emulateMedia({ media: 'print' });
      assert.strictEqual(await page.evaluate(() => getComputedStyle(document.querySelector('.bar')).display), 'none',
        'the button is not printed');
    } finally {
      await page.close();
    }
  });

  test('a drawing whose text holds "</script>" still runs the page and shows that text', async () => {
    const svg = '<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300" viewBox="0 0 400 300">' +
      '<text id="escaped" x="10" y="40">&lt;/script&gt;&lt;b&gt;</text>' +
      '<text id="raw" x="10" y="80"><![CDATA[</script><script>window.broken = 1</script>]]></text></svg>';
    await postJob({ svg, w: 210, h: 297, margin: 10, title: '</script><b>כהן</b>' });
    const page = await browser.newPage();
    await page.goto('http://127.0.0.1:47827/print?k=' + host.token);
    const r = await page.evaluate(() => ({
      title: document.title,
      escaped: document.getElementById('escaped') && document.getElementById('escaped').textContent,
      raw: document.getElementById('raw') && document.getElementById('raw').textContent,
      broken: window.broken,
      scripts: document.scripts.length,
      rule: document.getElementById('pg').textContent,
    }));
    assert.strictEqual(r.title, '</script><b>כהן</b>');
    assert.strictEqual(r.escaped, '</script><b>');
    assert.strictEqual(r.raw, '</script><script>window.broken = 1</script>');
    assert.strictEqual(r.broken, undefined);
    assert.strictEqual(r.scripts, 1);
    assert.strictEqual(r.rule, '@page{size:210mm 297mm;margin:0}');
    await page.close();
  });

  test('on paper the scroll style keeps its tint but not its costly grain; the screen keeps both', async () => {
    await postJob({ svg: drawing(210 / 297), w: 210, h: 297, margin: 8, title: 'grain' });
    const page = await browser.newPage();
    await page.goto('http://127.0.0.1:47827/print?k=' + host.token);
    const grain = () => page.evaluate(() => {
      const rect = document.querySelector('rect[filter="url(#paper)"]');
      const style = getComputedStyle(rect);
      return { filter: style.filter, fill: style.fill, opacity: style.fillOpacity };
    });
    assert.strictEqual((await grain()).filter, 'url("#paper")');
    await page.emulateMedia({ media: 'print' });
    assert.deepStrictEqual(await grain(), { filter: 'none', fill: 'rgb(115, 77, 31)', opacity: '0.045' });
    await page.close();
  });

  test('a poster: a first page, then each sheet a window onto the one drawing, with its marks in its margins', async () => {
    const t = FT.blank('0123456789abcdef');
    FT.parseList(t, ['אב המשפחה'].concat(Array.from({ length: 40 }, (_, i) => '    ילד ' + (i + 1))).join('\n'));
    const cols = 3, rows = 2, pw = cols * 277 - 20, ph = rows * 190 - 10;
    const svg = FT.render(t, { credit: 'Zorvandel', date: '', aspect: pw / ph }).svg;
    await postJob({ svg, w: 297, h: 210, margin: 10, title: 'פוסטר', cols, rows });
    const page = await browser.newPage();
    await page.goto('http://127.0.0.1:47827/print?k=' + host.token);
    await page.emulateMedia({ media: 'print' });
    const r = await page.evaluate(() => {
      const sheets = Array.from(document.querySelectorAll('.page.sheet'), (sheet) => {
        const shown = Array.from(sheet.querySelectorAll('use'), (use) => document.getElementById(use.getAttribute('href').slice(1)));
        return {
          label: sheet.querySelector('.label').textContent,
          cuts: sheet.querySelectorAll('.cut line').length,
          glue: sheet.querySelectorAll('.glue rect').length,
          next: Array.from(sheet.querySelectorAll('.next text'), (text) => text.textContent).sort(),
          missing: shown.filter((node) => !node).length,
          cards: shown.filter((node) => node && node.classList.contains('card')).length,
        };
      });
      const box = document.querySelector('.page.sheet').getBoundingClientRect();
      return { sheets, pages: document.querySelectorAll('.page').length, cards: document.querySelectorAll('.card').length,
        rule: document.getElementById('pg').textContent, sheet: [box.width, box.height],
        breaks: Array.from(document.querySelectorAll('.page'), (p) => getComputedStyle(p).breakAfter) };
    });
    assert.strictEqual(r.rule, '@page{size:297mm 210mm;margin:0}');
    assert.ok(Math.abs(r.sheet[0] / PX_PER_MM - 297) < 0.3 && Math.abs(r.sheet[1] / PX_PER_MM - 210) < 0.3, String(r.sheet));
    assert.strictEqual(r.pages, 1 + cols * rows);
    assert.deepStrictEqual(r.breaks, ['page', 'page', 'page', 'page', 'page', 'page', 'auto'], 'one sheet a page, no blank page after');
    const label = (row, col) => 'שורה ' + row + ' · טור ' + col;
    r.sheets.forEach((sheet, i) => {
      const row = Math.floor(i / cols) + 1, col = (i % cols) + 1;
      // Read from the top right: cut where a later sheet lies (left, below), glue where an earlier one does.
      assert.strictEqual(sheet.label, label(row, col));
      assert.strictEqual(sheet.cuts, 2 * ((col < cols) + (row < rows)), sheet.label + ' cut marks');
      assert.strictEqual(sheet.glue, (col > 1) + (row > 1), sheet.label + ' glue strips');
      const next = [[row - 1, col], [row + 1, col], [row, col - 1], [row, col + 1]]
        .filter(([a, b]) => a >= 1 && a <= rows && b >= 1 && b <= cols).map(([a, b]) => label(a, b)).sort();
      assert.deepStrictEqual(sheet.next, next, sheet.label + ' arrows');
      assert.strictEqual(sheet.missing, 0);
    });
    // The drawing is in the page once; the sheets show its cards by reference, each card on the
    // sheet it falls on, or on two or four where sheets share a strip.
    assert.strictEqual(r.cards, (svg.match(/class="card"/g) || []).length);
    const shown = r.sheets.reduce((sum, sheet) => sum + sheet.cards, 0);
    assert.ok(shown >= r.cards && shown < 1.6 * r.cards, shown + ' cards shown of ' + r.cards);
    await page.close();
  });

  test('with auto=1 it opens the print dialog by itself after 400 ms and closes after printing', async () => {
    const url = await postJob({ svg: drawing(1), w: 210, h: 210, margin: 5, title: 'auto' });
    assert.strictEqual(url, '/print?k=' + host.token + '&auto=1');
    const popup = await openWindow('http://127.0.0.1:47827' + url);
    await popup.waitForFunction(() => window.printedAt !== undefined);
    const waited = await popup.evaluate(() => window.printedAt - window.startedAt);
    assert.ok(waited >= 400, 'print dialog after ' + waited + ' ms');
    assert.strictEqual(popup.isClosed(), false, 'open while the dialog is');
    const closed = new Promise((resolve) => popup.once('close', resolve));
    await popup.evaluate(() => { window.endPrinting(); }).catch(() => {});  // may close mid-call
    await closed;
  });

  test('without auto=1 (the address used for PDF) it only shows the page', async () => {
    for (const query of ['', '&xauto=1', '&auto=0']) {
      const popup = await openWindow('http://127.0.0.1:47827/print?k=' + host.token + query);
      await popup.waitForTimeout(1000);
      assert.strictEqual(popup.isClosed(), false, query);
      assert.strictEqual(await popup.evaluate(() => window.printedAt), undefined, query);
      await popup.close();
    }
  });
});
