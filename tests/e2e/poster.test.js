// Posters of sheets made by the real host with the real Chromium: the pages of the PDF, and the
// sheets, trimmed and joined as the first page tells, giving back the drawing of a one-sheet PDF.
'use strict';
const { test, describe, before, after } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { startHost, callWhilePinging, WINDOWS, NO_REAL_BROWSER } = require('./host.js');
const FT = require('../../web/tree.js');

const FAMILY = ['אברהם + שרה', '    יצחק + רבקה', '        יעקב + רחל', '            יוסף + אסנת',
  '                מנשה', '                אפרים', '            בנימין', '        עשו', '    ישמעאל'].join('\n') + '\n';
const MARGIN = 10;    // millimetres on each sheet, as the output dialog sends it
const OVERLAP = 10;   // millimetres two neighbouring sheets both carry
const PX_PER_MM = 2;  // the pictures are made at 50.8 dpi, so every millimetre is two whole pixels

// The grid a poster of cols by rows sheets of w by h millimetres covers, in millimetres.
function posterSize(w, h, cols, rows) {
  return { pw: cols * (w - 2 * MARGIN) - (cols - 1) * OVERLAP, ph: rows * (h - 2 * MARGIN) - (rows - 1) * OVERLAP };
}

function drawing(title, layout, style, aspect) {
  const t = FT.blank('0123456789abcdef');
  FT.parseList(t, FAMILY);
  t.title = title;
  t.layout = layout;
  t.style = style;
  return FT.render(t, { credit: 'Zorvandel', date: 'כ"ה בתשרי תשפ"ו', aspect }).svg;
}

// The sizes of all pages in millimetres.
function pageSizes(file) {
  const info = execFileSync('pdfinfo', ['-f', '1', '-l', '999', file], { encoding: 'utf8' });
  return [...info.matchAll(/Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/g)].map((m) => [m[1], m[2]].map((pt) => Number(pt) * 25.4 / 72));
}

// Every page as a grey picture, PX_PER_MM pixels a millimetre: { width, height, at(x, y) }, 0 black.
function pictures(file) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zv-poster-'));
  try {
    execFileSync('pdftoppm', ['-r', String(25.4 * PX_PER_MM), '-gray', file, path.join(dir, 'p')]);
    return fs.readdirSync(dir).sort().map((name) => {
      const pgm = fs.readFileSync(path.join(dir, name));
      const header = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(pgm.toString('latin1', 0, 40));
      const width = Number(header[1]), height = Number(header[2]), start = header[0].length;
      return { width, height, at: (x, y) => pgm[start + y * width + x] };
    });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The text of each page, with the direction marks the extractor adds taken out.
function pageTexts(file) {
  return execFileSync('pdftotext', [file, '-'], { encoding: 'utf8' }).replace(/[\u200e\u200f\u202a-\u202e]/g, '').split('\f');
}

const label = (row, col) => new RegExp('שורה[\\s·]*' + row + '[\\s·]*טור[\\s·]*' + col);

// The sheets laid on one another as the first page says: the later ones first, each earlier one on
// top with its margins trimmed, so it covers the glue strips of the later ones. Sheet (row, col)
// carries the poster from its own corner; the first column is the rightmost.
function joined(sheets, job, size) {
  const w = size.pw * PX_PER_MM, h = size.ph * PX_PER_MM, out = new Uint8Array(w * h);
  const aw = job.w - 2 * MARGIN, ah = job.h - 2 * MARGIN;
  for (let i = sheets.length - 1; i >= 0; i--) {
    const row = Math.floor(i / job.cols) + 1, col = (i % job.cols) + 1;
    const x0 = (size.pw - aw - (col - 1) * (aw - OVERLAP)) * PX_PER_MM, y0 = (row - 1) * (ah - OVERLAP) * PX_PER_MM;
    for (let y = 0; y < ah * PX_PER_MM; y++) {
      for (let x = 0; x < aw * PX_PER_MM; x++) out[(y0 + y) * w + x0 + x] = sheets[i].at(MARGIN * PX_PER_MM + x, MARGIN * PX_PER_MM + y);
    }
  }
  return { width: w, height: h, at: (x, y) => out[y * w + x] };
}

// How far two pictures of the drawing differ, the second read `shift` pixels to the right: the mean
// difference, and the share of pixels that differ by more than a fifth of the grey scale. A pixel
// is compared with the closest of the other's pixel and its eight neighbours, as the browser may
// round a thin line to the next pixel on a page of another size.
function difference(a, b, shift = 0) {
  let sum = 0, far = 0, n = 0;
  for (let y = 1; y < a.height - 1; y++) {
    for (let x = 1; x + shift < a.width - 1; x++) {
      let d = 255;
      for (let j = -1; j <= 1; j++) for (let i = -1; i <= 1; i++) d = Math.min(d, Math.abs(a.at(x + shift, y) - b.at(x + i, y + j)));
      sum += d;
      if (d > 51) far++;
      n++;
    }
  }
  return { mean: sum / n, far: far / n };
}

// The area of the one-sheet page that holds the drawing, as a picture of its own.
function inside(page, margin, size) {
  return { width: size.pw * PX_PER_MM, height: size.ph * PX_PER_MM, at: (x, y) => page.at(margin * PX_PER_MM + x, margin * PX_PER_MM + y) };
}

// The darkest pixel in a box of millimetres on a page.
function darkest(page, x0, y0, x1, y1) {
  let min = 255;
  for (let y = Math.round(y0 * PX_PER_MM); y < Math.round(y1 * PX_PER_MM); y++) {
    for (let x = Math.round(x0 * PX_PER_MM); x < Math.round(x1 * PX_PER_MM); x++) min = Math.min(min, page.at(x, y));
  }
  return min;
}

const CASES = [
  { what: 'a top-down family on 2 x 2 A4 sheets, upright', title: 'משפחת כהן', layout: 'down', style: 'royal', w: 210, h: 297, cols: 2, rows: 2 },
  { what: 'a bottom-up family on 1 x 2 A4 sheets, turned', title: 'משפחת לוי', layout: 'up', style: 'modern', w: 297, h: 210, cols: 1, rows: 2 },
  { what: 'a fan on 2 x 2 A3 sheets, turned', title: 'משפחת אבותינו', layout: 'fan', style: 'scroll', w: 420, h: 297, cols: 2, rows: 2 },
];

describe('posters of sheets through the headless browser', { skip: NO_REAL_BROWSER }, () => {
  let host;
  before(async () => { host = await startHost(); });
  after(async () => { if (host) await host.stop(); });

  for (const c of CASES) {
    test(c.what + ': the sheets, trimmed and joined, are the one-sheet drawing', async () => {
      const size = posterSize(c.w, c.h, c.cols, c.rows);
      const svg = drawing(c.title, c.layout, c.style, size.pw / size.ph);
      const job = { svg, w: c.w, h: c.h, margin: MARGIN, title: c.title, cols: c.cols, rows: c.rows };
      const reply = await callWhilePinging(host, '/api/pdf', job);
      assert.strictEqual(reply.status, 200, reply.body.toString());
      const saved = JSON.parse(reply.body);
      assert.strictEqual(saved.name, c.title + ' - פוסטר ' + c.cols + 'x' + c.rows + '.pdf');

      // The first page and one page a sheet, every one the sheet's size and way round.
      const sizes = pageSizes(saved.path);
      assert.strictEqual(sizes.length, c.cols * c.rows + 1);
      for (const [w, h] of sizes) assert.ok(Math.abs(w - c.w) < 0.5 && Math.abs(h - c.h) < 0.5, w + ' x ' + h + ' mm');

      // The same drawing on one sheet just large enough to hold it at the poster's scale.
      const one = await callWhilePinging(host, '/api/pdf',
        { svg, w: size.pw + 2 * MARGIN, h: size.ph + 2 * MARGIN, margin: MARGIN, title: c.title });
      assert.strictEqual(one.status, 200, one.body.toString());
      const [whole] = pictures(JSON.parse(one.body).path);
      const pages = pictures(saved.path);
      const sheets = pages.slice(1);
      const poster = joined(sheets, job, size);
      const reference = inside(whole, MARGIN, size);
      const same = difference(poster, reference);
      const shifted = difference(poster, reference, 2 * PX_PER_MM);
      assert.ok(same.mean < 1 && same.far < 0.005, 'joined sheets against one sheet: ' + JSON.stringify(same));
      assert.ok(shifted.mean > 3 * same.mean && shifted.far > 4 * same.far,
        'two millimetres out shows: ' + JSON.stringify({ same, shifted }));

      // Cut marks in the margins along the edges that are trimmed (left, bottom), and only there;
      // a shaded strip where an earlier sheet is glued on (right, top).
      const W = c.w, H = c.h, m = MARGIN;
      sheets.forEach((sheet, i) => {
        const row = Math.floor(i / c.cols) + 1, col = (i % c.cols) + 1, at = 'sheet ' + row + ',' + col;
        const leftMark = darkest(sheet, m - 0.6, 2, m + 0.6, m - 2);
        const bottomMark = darkest(sheet, 2, H - m - 0.6, m - 2, H - m + 0.6);
        assert.strictEqual(leftMark < 128, col < c.cols, at + ' left cut mark ' + leftMark);
        assert.strictEqual(bottomMark < 128, row < c.rows, at + ' bottom cut mark ' + bottomMark);
        // How far a box of the sheet (millimetres) differs from the same place on the one sheet.
        const aw = W - 2 * m, ah = H - 2 * m;
        const sheetX = size.pw - aw - (col - 1) * (aw - OVERLAP), sheetY = (row - 1) * (ah - OVERLAP);
        const strip = (x0, y0, x1, y1) => difference(
          { width: (x1 - x0) * PX_PER_MM, height: (y1 - y0) * PX_PER_MM, at: (x, y) => sheet.at(x0 * PX_PER_MM + x, y0 * PX_PER_MM + y) },
          { at: (x, y) => whole.at((sheetX + x0) * PX_PER_MM + x, (sheetY + y0) * PX_PER_MM + y) }).mean;
        const rightStrip = strip(W - m - 7, m + 12, W - m - 1, H - m - 12);
        const topStrip = strip(m + 12, m + 1, W - m - 12, m + 7);
        assert.strictEqual(rightStrip > 8, col > 1, at + ' glue strip on the right: ' + rightStrip.toFixed(1));
        assert.strictEqual(topStrip > 8, row > 1, at + ' glue strip at the top: ' + topStrip.toFixed(1));
      });

      // Each sheet's label and its neighbours' beside the arrows; the first page names every sheet
      // and says how to trim and join them.
      const texts = pageTexts(saved.path);
      assert.match(texts[0], /איך מרכיבים את הפוסטר/);
      assert.match(texts[0], /גוזרים את השוליים/);
      sheets.forEach((sheet, i) => {
        const row = Math.floor(i / c.cols) + 1, col = (i % c.cols) + 1;
        assert.match(texts[0], label(row, col));
        assert.match(texts[i + 1], label(row, col), 'the label of sheet ' + row + ',' + col);
        const next = [[row - 1, col], [row + 1, col], [row, col - 1], [row, col + 1]]
          .filter(([r, k]) => r >= 1 && r <= c.rows && k >= 1 && k <= c.cols);
        for (const [r, k] of next) assert.match(texts[i + 1], label(r, k), 'sheet ' + row + ',' + col + ' points to ' + r + ',' + k);
      });
    });
  }
});
