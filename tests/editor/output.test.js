'use strict';
// The output dialog against the real host: the size it preselects, the legibility note, the paper
// of each print job, a real PDF, PNG pictures (a very wide one too), exchange files and the list
// copied as text.
const { describe, test, before, after } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { treeFrom, wideTree, openOn, toastOf, hideToast, FT, waitFor, drawingSize, openOutput } = require('./trees.js');
const { ADDRESS } = require('./page.js');

const FAMILY = ['אברהם + שרה', '    יצחק + רבקה', '        יעקב + לאה', '        עשו', '    ישמעאל'].join('\n');
const PAPER = { A4: [210, 297], A3: [297, 420], A2: [420, 594], A1: [594, 841], A0: [841, 1189] };
const SIZES = ['A4', 'A3', 'A2', 'A1', 'A0', 'fit'];

const outFolder = (home) => path.join(home, 'Documents', 'עצי משפחה');
const settingsOf = (home) => JSON.parse(fs.readFileSync(path.join(home, '.config', 'Zorvandel', 'settings.json'), 'utf8'));

// The paper a drawing of w x h goes on: landscape only when wider than tall; "fit" follows the drawing.
function paperFor(size, w, h) {
  const ratio = w / h;
  if (size === 'fit') {
    let W = 420, H = Math.round(420 / ratio);
    if (H > 1189) {
      H = 1189;
      W = Math.round(1189 * ratio);
    }
    return { w: W, h: Math.max(H, 100), margin: 0 };
  }
  const [short, long] = PAPER[size];
  return ratio > 1 ? { w: long, h: short, margin: 8 } : { w: short, h: long, margin: 8 };
}

// The note for a drawing of w x h units: a name is 17 units, a unit 0.2646 mm before scaling.
function noteFor(size, w, h, people) {
  const p = paperFor(size, w, h);
  const mm = 17 * Math.min((p.w - 2 * p.margin) / w, (p.h - 2 * p.margin) / h);
  let text = 'בגודל הזה, שם יודפס בגובה של כ-' + mm.toFixed(1) + ' מ"מ';
  text += mm < 2.2 ? '. זה קטן מדי לקריאה, כדאי לבחור דף גדול יותר.' : mm < 3 ? '. קטן, אבל קריא.' : '.';
  if (people > 80 && size === 'A4') text += ' לעץ גדול כמו שלכם מומלץ A2 ומעלה.';
  return text;
}

const chosen = (page) => page.$eval('#sizes input[name=size]:checked', (r) => r.value);
const choose = (page, size) => page.click('#sizes label:has(input[value="' + size + '"])');

// Width and height from a PNG file's header.
function pngSize(file) {
  const b = fs.readFileSync(file);
  assert.strictEqual(b.toString('latin1', 1, 4), 'PNG');
  return { w: b.readUInt32BE(16), h: b.readUInt32BE(20) };
}

// Samples a saved PNG: how many of the points are opaque, and how many colours they show. It is
// decoded in a page of its own, served by the browser's router, so the editor's page (whose pings keep
// the host running) never holds a picture of some 70 MB or its Base64 text.
async function pngInk(page, file) {
  const ink = await page.context().newPage();
  try {
    const address = 'http://picture.invalid/';
    await ink.route(address + '**', (route) => route.fulfill(route.request().url().endsWith('.png')
      ? { contentType: 'image/png', body: fs.readFileSync(file) }
      : { contentType: 'text/html', body: '<!doctype html><title>ink</title>' }));
    await ink.goto(address);
    return await ink.evaluate(async (src) => {
      const img = new Image();
      img.src = src;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.naturalWidth;
      c.height = img.naturalHeight;
      const ctx = c.getContext('2d');
      ctx.drawImage(img, 0, 0);
      let opaque = 0;
      const colours = new Set();
      for (let i = 0; i < 40; i++) {
        for (let j = 0; j < 10; j++) {
          const px = ctx.getImageData(Math.floor((i + 0.5) * c.width / 40), Math.floor((j + 0.5) * c.height / 10), 1, 1).data;
          if (px[3] === 255) opaque++;
          colours.add(px.join(','));
        }
      }
      return { points: 400, opaque, colours: colours.size };
    }, address + 'picture.png');
  } finally {
    await ink.close();
  }
}

describe('the size chosen on opening, and the paper of each job', () => {
  let ed;
  before(async () => { ed = await openOn(wideTree(60, { title: 'משפחת רחבה', show: { compact: false } })); });
  after(() => ed.close());

  test('60 people open on A3, 61 on A2, and a size once chosen always wins', async () => {
    const { page, host } = ed;
    await openOutput(page);
    assert.strictEqual(await chosen(page), 'A3');
    assert.strictEqual(await page.textContent('#oFolderName'), 'עצי משפחה');
    await page.keyboard.press('Escape');
    await page.click('#det .acts button:has-text("＋ ילד/ה")');
    await page.waitForFunction(() => / 61 נפשות /.test(document.getElementById('sub').textContent));
    await openOutput(page);
    assert.strictEqual(await chosen(page), 'A2');
    await choose(page, 'A4');
    const prefs = await waitFor(() => { const p = settingsOf(host.home).prefs; return p && p.size === 'A4' ? p : null; });
    assert.ok(prefs, 'the size is stored');
    await page.click('#outDlg [data-close], #outDlg button[aria-label="סגירה"]');
    await page.click('#undoBtn');
    await page.waitForFunction(() => / 60 נפשות /.test(document.getElementById('sub').textContent));
    await openOutput(page);
    assert.strictEqual(await chosen(page), 'A4', 'the stored size wins over the count');
    await page.keyboard.press('Escape');
  });

  test('every size sends its paper, landscape for a wide drawing; "fit" follows the drawing without margin', async () => {
    const { page, browser } = ed;
    const d = await drawingSize(page);
    assert.ok(d.w > d.h, 'the family is drawn wider than tall');
    const popups = [];
    // No printer here: the print page's own print() call would hold the window it shares a
    // renderer with, so it is stood in for in the pages this test opens.
    await browser.context.addInitScript(() => { window.print = () => {}; });
    browser.context.on('page', (p) => popups.push(p));
    for (const size of SIZES) {
      await openOutput(page);
      await choose(page, size);
      const sent = page.waitForRequest((r) => r.url().endsWith('/api/print'));
      await page.click('#oPrint');
      const job = JSON.parse((await sent).postData());
      assert.deepStrictEqual({ w: job.w, h: job.h, margin: job.margin }, paperFor(size, d.w, d.h), size);
      assert.strictEqual(job.title, 'משפחת רחבה');
      assert.match(job.svg, /^<svg/);
      assert.strictEqual(await page.isHidden('#outDlg'), true);
    }
    await waitFor(() => popups.length === SIZES.length);
    assert.strictEqual(popups.length, SIZES.length, 'each job opened the print page');
    assert.ok(popups[0].url().startsWith(ADDRESS + 'print?'), popups[0].url());
    for (const p of popups) await p.close();
  });
});

test('the legibility note: its three wordings, and the advice for a large tree on A4', async () => {
  const trees = [
    { what: 'a small family', tree: treeFrom(FAMILY) },
    { what: 'sixty side by side', tree: wideTree(60, { show: { compact: false } }) },
    { what: 'eighty-one people', tree: wideTree(81) },
  ];
  const seen = new Set();
  for (const c of trees) {
    const ed = await openOn(c.tree);
    const { page } = ed;
    try {
      const d = await drawingSize(page);
      const people = Object.keys(c.tree.people).length;
      await openOutput(page);
      for (const size of SIZES) {
        await choose(page, size);
        const note = await page.textContent('#oNote');
        assert.strictEqual(note, noteFor(size, d.w, d.h, people), c.what + ' on ' + size);
        seen.add(/קטן מדי/.test(note) ? 'too small' : /קטן, אבל קריא/.test(note) ? 'small' : 'fine');
        assert.strictEqual(note.includes('מומלץ A2 ומעלה'), people > 80 && size === 'A4', c.what + ' on ' + size);
      }
    } finally {
      await ed.close();
    }
  }
  assert.deepStrictEqual([...seen].sort(), ['fine', 'small', 'too small']);
});

describe('files and text out of the dialog', () => {
  let ed, tree;
  before(async () => {
    tree = treeFrom(FAMILY, { title: 'משפחת אבות' });
    ed = await openOn(tree);
    await ed.browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: ADDRESS.slice(0, -1) });
  });
  after(() => ed.close());

  test('a picture three times the drawing, saved in the output folder', async () => {
    const { page, host } = ed;
    const d = await drawingSize(page);
    await openOutput(page);
    await page.click('#oPng');
    const t = await toastOf(page);
    assert.deepStrictEqual(t, { text: 'נשמר: משפחת אבות.png', bad: false });
    assert.strictEqual(await page.isHidden('#busy'), true);
    const file = path.join(outFolder(host.home), 'משפחת אבות.png');
    const scale = Math.min(3, 9000 / Math.max(d.w, d.h));
    assert.deepStrictEqual(pngSize(file), { w: Math.round(d.w * scale), h: Math.round(d.h * scale) });
    const ink = await pngInk(page, file);
    assert.strictEqual(ink.opaque, ink.points);
    assert.ok(ink.colours > 3, 'a drawing, not a blank: ' + ink.colours + ' colours');

    // The toast's "פתיחה" hands the saved file to the system's opener.
    await page.click('#toastBtns button:has-text("פתיחה")');
    const log = host.openerLog;
    assert.ok(await waitFor(() => fs.existsSync(log) && fs.readFileSync(log, 'utf8').includes(file)), 'opened ' + file);
  });

  test('an exchange file holds the stored tree byte for byte, pending edits included', async () => {
    const { page, host } = ed;
    await hideToast(page);
    await page.fill('#tSub', 'נשלח לבני הדודים');
    await openOutput(page);
    await page.click('#oShare');
    const t = await toastOf(page);
    assert.match(t.text, /^נשמר הקובץ משפחת אבות\.etz\. אפשר לשלוח אותו במייל לבני המשפחה: /);
    const sent = fs.readFileSync(path.join(outFolder(host.home), 'משפחת אבות.etz'));
    const stored = fs.readFileSync(path.join(host.home, '.local', 'share', 'Zorvandel', 'trees', tree.id + '.json'));
    assert.ok(sent.equals(stored), 'the same bytes');
    const doc = JSON.parse(sent);
    assert.strictEqual(doc.subtitle, 'נשלח לבני הדודים', 'the typing went out before the export');
  });

  const lists = [
    { what: 'with the title first', title: 'משפחת אבות' },
    { what: 'starting straight with the list when there is no title', title: '' },
  ];
  for (const c of lists) {
    test('the copied list, ' + c.what, async () => {
      const { page, host } = ed;
      await page.fill('#tTitle', c.title);
      await page.evaluate(() => navigator.clipboard.writeText('-'));
      await hideToast(page);
      await openOutput(page);
      await page.click('#oList');
      assert.deepStrictEqual(await toastOf(page), { text: 'הרשימה הועתקה. אפשר להדביק אותה במייל או במסמך.', bad: false });
      assert.strictEqual(await page.isHidden('#outDlg'), false, 'the dialog stays open');
      const copied = await page.evaluate(() => navigator.clipboard.readText());
      const credit = JSON.parse(/CREDIT = ("(?:[^"\\]|\\.)*")/.exec(host.html)[1]);
      assert.match(credit, /^Zorvandel נוצר בחינם בתוכנה של "\u2066Velmarin\u2069" · \u2066/);
      const doc = { ...tree, title: c.title };
      assert.strictEqual(copied, (c.title ? c.title + '\n\n' : '') + FT.toList(doc) + '\n\n' + credit);
      await page.keyboard.press('Escape');
    });
  }
});

describe('with the real browser behind the host', () => {
  // Four hundred children in a half circle: the widest drawing the shapes make, some 30,000 units across.
  const TITLE = 'משפחה רחבה מאוד';
  let ed;
  before(async () => {
    ed = await openOn(wideTree(400, { title: TITLE, layout: 'fan', show: { compact: false } }), { realBrowser: true });
  });
  after(() => ed.close());

  async function savePng(page) {
    await hideToast(page);
    await openOutput(page);
    // Painting and encoding a picture this large keeps the page busy for seconds.
    // The page may stay blocked for most of the toast's 15 seconds, so every toast shown is noted.
    await page.evaluate(() => {
      window.__toasts = [];
      const toast = document.getElementById('toast');
      new MutationObserver(() => {
        if (!toast.hidden) window.__toasts.push({ text: document.getElementById('toastText').textContent,
          bad: toast.classList.contains('bad'), busy: !document.getElementById('busy').hidden });
      }).observe(toast, { attributes: true, subtree: true, childList: true, characterData: true });
    });
    await page.click('#oPng', { noWaitAfter: true, timeout: 180000 });
    // A picture this large says its size first, and offers half of it; the full size is chosen.
    await page.waitForSelector('#ask:not([hidden])');
    assert.match(await page.textContent('#askP'), /^התמונה בגודל המלא תהיה כ-\d+ MB \(9000×\d+ פיקסלים\)/);
    assert.strictEqual(await page.textContent('#askNo'), 'בחצי הגודל');
    await page.click('#askYes');
    await page.waitForFunction(() => window.__toasts.length > 0, null, { timeout: 180000, polling: 250 });
    const [first] = await page.evaluate(() => window.__toasts);
    assert.strictEqual(first.busy, false, 'the busy layer went first');
    return { text: first.text, bad: first.bad };
  }

  test('a very wide family makes a picture 9000 pixels across, with the drawing on it', async () => {
    const { page, host } = ed;
    const d = await drawingSize(page);
    assert.ok(d.w > 20000 && d.w > d.h, d.w + ' x ' + d.h);
    assert.deepStrictEqual(await savePng(page), { text: 'נשמר: ' + TITLE + '.png', bad: false });
    const file = path.join(outFolder(host.home), TITLE + '.png');
    assert.deepStrictEqual(pngSize(file), { w: 9000, h: Math.round(d.h * 9000 / d.w) });
    const ink = await pngInk(page, file);
    assert.strictEqual(ink.opaque, ink.points);
    assert.ok(ink.colours > 3, 'a drawing, not a blank: ' + ink.colours + ' colours');
  });

  test('when the browser cannot paint a canvas that large, the picture is made smaller, not blank', async () => {
    const { page, host } = ed;
    // A browser's canvas limit: past 6000 pixels across it makes no file.
    await page.evaluate(() => {
      const real = HTMLCanvasElement.prototype.toBlob;
      HTMLCanvasElement.prototype.toBlob = function (done, ...args) {
        if (this.width > 6000) setTimeout(() => done(null));
        else real.call(this, done, ...args);
      };
    });
    const d = await drawingSize(page);
    const t = await savePng(page);
    const m = /^נשמר: (.+\.png)\. העץ רחב מדי לתמונה בגודל המלא, ולכן היא נשמרה קטנה יותר: (\d+)×(\d+) פיקסלים\.$/.exec(t.text);
    assert.ok(m && !t.bad, t.text);
    const [w, h] = [Number(m[2]), Number(m[3])];
    assert.ok(w <= 6000 && w > 3000, 'one step smaller at a time: ' + w);
    assert.ok(Math.abs(w / h - d.w / d.h) < 0.01, w + ' x ' + h);
    const file = path.join(outFolder(host.home), m[1]);
    assert.deepStrictEqual(pngSize(file), { w, h });
    const ink = await pngInk(page, file);
    assert.strictEqual(ink.opaque, ink.points);
    assert.ok(ink.colours > 3, 'a drawing, not a blank: ' + ink.colours + ' colours');
  });

  test('"PDF" writes one page of the chosen paper into the output folder', async () => {
    const { page, host } = ed;
    await hideToast(page);
    await openOutput(page);
    await choose(page, 'A3');
    await page.click('#oPdf');
    // The busy layer names each stage: the drawing made, then the PDF.
    assert.match(await page.textContent('#busyText'), /^(מכינים את הציור…|מצלמים את העץ ל-PDF… \(בעץ גדול זה לוקח כמה שניות\))$/);
    await page.waitForSelector('#busy', { state: 'hidden', timeout: 90000 });
    assert.deepStrictEqual(await toastOf(page), { text: 'נשמר: ' + TITLE + '.pdf', bad: false });
    const info = execFileSync('pdfinfo', [path.join(outFolder(host.home), TITLE + '.pdf')], { encoding: 'utf8' });
    assert.match(info, /Pages:\s+1\n/);
    const [, w, h] = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(info).map(Number);
    const pt = (mm) => mm * 72 / 25.4;
    assert.ok(Math.abs(w - pt(420)) < 1 && Math.abs(h - pt(297)) < 1, 'A3 landscape: ' + w + ' x ' + h + ' pt');
  });
});
