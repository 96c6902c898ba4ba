// PDF files made by the real host with the real Chromium over its own print page.
'use strict';
const { test, describe, before, after } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { startHost, sleep, waitForFile, callWhilePinging, WINDOWS, NO_REAL_BROWSER } = require('./host.js');
const FT = require('../../web/tree.js');

const ADVICE = 'לא הצלחנו ליצור PDF. אפשר להשתמש בכפתור ההדפסה ולבחור "שמירה כ-PDF".';
const FAMILY = ['אברהם + שרה', '    יצחק + רבקה', '        יעקב + רחל', '            יוסף + אסנת',
  '            בנימין', '        עשו', '    ישמעאל'].join('\n') + '\n';

// The drawing the output dialog sends for paper of w x h with the margin: rendered in the
// proportions of the area inside the margins.
function printJob(w, h, margin, title, style = 'royal') {
  const t = FT.blank('0123456789abcdef');
  FT.parseList(t, FAMILY);
  t.title = title;
  t.style = style;
  const r = FT.render(t, { credit: 'Zorvandel', date: 'כ"ה בתשרי תשפ"ו', aspect: (w - 2 * margin) / (h - 2 * margin) });
  return { svg: r.svg, w, h, margin, title };
}

// Page count and size in points of a PDF file.
function pdfPages(file) {
  const info = execFileSync('pdfinfo', [file], { encoding: 'utf8' });
  const size = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(info);
  return { pages: Number(/Pages:\s+(\d+)/.exec(info)[1]), w: Number(size[1]), h: Number(size[2]) };
}

const mmToPt = (mm) => mm * 72 / 25.4;

// The PDF's page as a grey picture at `dpi`: { width, height, at(x, y) } with 0 black, 255 white.
function rasterize(file, dpi, keepAs) {
  const base = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'zv-pdf-')), 'page');
  execFileSync('pdftoppm', ['-r', String(dpi), '-gray', '-singlefile', file, base]);
  if (keepAs) execFileSync('pdftoppm', ['-r', '40', '-png', '-singlefile', file, keepAs]);
  const pgm = fs.readFileSync(base + '.pgm');
  const header = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(pgm.toString('latin1', 0, 40));
  const width = Number(header[1]), height = Number(header[2]), start = header[0].length;
  return { width, height, at: (x, y) => pgm[start + y * width + x] };
}

// The stub browser below checks what the host asks of the browser and what it does with the file.

describe('PDF through the headless browser', { skip: NO_REAL_BROWSER }, () => {
  let host;
  before(async () => { host = await startHost(); });
  after(async () => { if (host) await host.stop(); });

  test('an A3 landscape job becomes a one-page PDF of 420 x 297 mm with the drawing inside the margins', async () => {
    const job = printJob(420, 297, 8, 'משפחת כהן');
    const reply = await callWhilePinging(host, '/api/pdf', job);
    assert.strictEqual(reply.status, 200, reply.body.toString());
    const saved = JSON.parse(reply.body);
    const folder = path.join(host.home, 'Documents', 'עצי משפחה');
    assert.deepStrictEqual(Object.keys(saved), ['name', 'path']);
    assert.strictEqual(saved.name, 'משפחת כהן.pdf');
    assert.strictEqual(saved.path, path.join(folder, 'משפחת כהן.pdf'));
    assert.deepStrictEqual(fs.readdirSync(folder), ['משפחת כהן.pdf'], 'no ".part" file is left');

    const page = pdfPages(saved.path);
    assert.strictEqual(page.pages, 1);
    assert.ok(Math.abs(page.w - mmToPt(420)) < 1 && Math.abs(page.h - mmToPt(297)) < 1, JSON.stringify(page));

    // At 25.4 dpi one pixel is one millimetre: the 8 mm margin is blank paper, the area inside
    // it carries the drawing (the style's background covers it to its edges).
    const shot = path.join(os.tmpdir(), 'zorvandel-pdf-a3');
    const pic = rasterize(saved.path, 25.4, shot);
    // The browser rounds the paper to its own units: a fraction of a millimetre more.
    assert.ok(pic.width >= 420 && pic.width <= 421 && pic.height >= 297 && pic.height <= 298, pic.width + ' x ' + pic.height);
    let marginInk = 0, inner = 0, innerInk = 0;
    for (let y = 0; y < pic.height; y++) {
      for (let x = 0; x < pic.width; x++) {
        const v = pic.at(x, y);
        const inMargin = x < 7 || y < 7 || x >= pic.width - 7 || y >= pic.height - 7;
        const inside = x >= 10 && y >= 10 && x < pic.width - 10 && y < pic.height - 10;
        if (inMargin && v < 250) marginInk++;
        if (inside) { inner++; if (v < 250) innerInk++; }
      }
    }
    assert.strictEqual(marginInk, 0, 'the margin is blank');
    assert.ok(innerInk / inner > 0.9, 'the drawing fills the area inside the margin: ' + innerInk + ' / ' + inner);
    console.log('page picture: ' + shot + '.png');

    // The job stays the latest one: the print page shows it.
    const print = await host.request('GET', '/print?k=' + host.token);
    assert.strictEqual(print.status, 200);
    assert.ok(print.body.toString().includes('"title":"משפחת כהן"'));
  });

  test('a second PDF of the same tree takes the name numbered 2', async () => {
    const reply = await callWhilePinging(host, '/api/pdf', printJob(420, 297, 8, 'משפחת כהן', 'modern'));
    assert.strictEqual(reply.status, 200, reply.body.toString());
    const saved = JSON.parse(reply.body);
    assert.strictEqual(saved.name, 'משפחת כהן (2).pdf');
    assert.strictEqual(pdfPages(saved.path).pages, 1);
  });

  test('a refused job starts no browser and keeps the earlier job', async () => {
    const reply = await host.call('/api/pdf', { svg: '<svg></svg>', w: 2001, h: 297, margin: 8, title: 'x' });
    assert.strictEqual(reply.status, 400);
    assert.strictEqual(reply.body.toString(), 'גודל דף לא תקין\n');
    const print = await host.request('GET', '/print?k=' + host.token);
    assert.ok(print.body.toString().includes('"title":"משפחת כהן"'));
  });
});

describe('PDF without a browser', () => {
  let host;
  before(async () => {
    host = await startHost({ browser: 'none' });
  });
  after(async () => { if (host) await host.stop(); });

  test('answers with the advice to print to PDF and writes nothing', async () => {
    const reply = await host.call('/api/pdf', printJob(297, 210, 5, 'לוי'));
    assert.strictEqual(reply.status, 400);
    assert.strictEqual(reply.body.toString(), ADVICE + '\n');
    const folder = host.onDisk(host.paths.output);
    assert.deepStrictEqual(fs.existsSync(folder) ? fs.readdirSync(folder) : [], []);
  });
});

// Only where the real browser cannot run; the Linux build is checked with Chromium above.
describe('PDF through a stub browser', { skip: !WINDOWS && 'the Linux build makes its PDFs with the real Chromium' }, () => {
  let host;
  before(async () => {
    host = await startHost({ browser: 'stub' });
    // The app window is the browser's first start; its arguments are not the PDF run's.
    for (let waited = 0; waited < 10000 && !/--app=/.test(await waitForFile(host.browserLog)); waited += 100) await sleep(100);
    fs.rmSync(host.browserLog, { force: true });
  });
  after(async () => { if (host) await host.stop(); });

  test('the browser is given the print page and the ".part" file, which takes the final name', async () => {
    const reply = await callWhilePinging(host, '/api/pdf', printJob(420, 297, 8, 'משפחת כהן'));
    assert.strictEqual(reply.status, 200, reply.body.toString());
    const saved = JSON.parse(reply.body);
    assert.deepStrictEqual(saved, { name: 'משפחת כהן.pdf', path: host.join(host.paths.output, 'משפחת כהן.pdf') });
    assert.deepStrictEqual(fs.readdirSync(host.onDisk(host.paths.output)), ['משפחת כהן.pdf'], 'no ".part" file is left');

    const args = fs.readFileSync(host.browserLog, 'utf8').split('\n').slice(0, -1);
    const address = args.pop();
    assert.deepStrictEqual(args.filter((arg) => arg !== '--no-sandbox'), [
      '--headless=new', '--disable-gpu', '--no-first-run', '--no-pdf-header-footer',
      '--user-data-dir=' + host.join(host.paths.data, 'pdf'), '--virtual-time-budget=4000',
      '--print-to-pdf=' + saved.path + '.part',
    ]);
    // A key of its own for this run, never the access token.
    const key = /^http:\/\/127\.0\.0\.1:47827\/print\?k=([0-9a-f]{48})$/.exec(address);
    assert.ok(key, address);
    assert.notStrictEqual(key[1], host.token);
    // The stub fetched that address while the host waited for it, and got the print page of this job.
    const file = fs.readFileSync(host.onDisk(saved.path), 'utf8');
    assert.ok(file.startsWith('%PDF-') && file.includes('HTTP/1.1 200') && file.includes('"title":"משפחת כהן"'));
  });

  test('a second PDF of the same tree takes the name numbered 2', async () => {
    const reply = await callWhilePinging(host, '/api/pdf', printJob(297, 210, 5, 'משפחת כהן'));
    assert.strictEqual(reply.status, 200, reply.body.toString());
    assert.strictEqual(JSON.parse(reply.body).name, 'משפחת כהן (2).pdf');
  });

  test('a browser that ends without a PDF leaves no file and gives the advice', async () => {
    fs.writeFileSync(host.browserFile + '.nopdf', '');
    const reply = await callWhilePinging(host, '/api/pdf', printJob(297, 210, 5, 'לוי'));
    assert.strictEqual(reply.status, 400);
    assert.strictEqual(reply.body.toString(), ADVICE + '\n');
    assert.deepStrictEqual(fs.readdirSync(host.onDisk(host.paths.output)).sort(), ['משפחת כהן (2).pdf', 'משפחת כהן.pdf']);
  });
});
