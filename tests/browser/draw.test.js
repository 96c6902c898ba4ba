// The drawing in a real Chromium: the tree library loaded into a blank page measures text on its
// canvas; each drawing of the sample family must parse as SVG, keep every name inside its card,
// and is saved as a picture under build/screenshots/ for a person to look at.
'use strict';
const { test, describe, before, after } = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const { openBrowser, pageWithScripts } = require('./browser.js');
const { text: treeLibrary } = require('../../web/tree/join.js');

const ROOT = path.join(__dirname, '..', '..');
const SHOTS = path.join(ROOT, 'build', 'screenshots');
const STYLES = ['scroll', 'royal', 'modern'];
const LAYOUTS = ['down', 'up', 'fan'];
const EXTRA = { credit: 'Zorvandel נוצר בחינם בתוכנה של "Velmarin" · velmarin.example', date: 'כ"ה בתשרי תשפ"ו' };
const SAMPLE = ['אברהם + שרה', '    יצחק + רבקה', '        יעקב + רחל', '            יוסף + אסנת', '                מנשה',
  '                אפרים', '            בנימין', '        עשו', '    ישמעאל'].join('\n') + '\n';

let browser, page;

before(async () => {
  browser = await openBrowser({ viewport: { width: 1200, height: 900 } });
  page = await pageWithScripts(browser.page, [{ content: treeLibrary() }]);
  fs.mkdirSync(SHOTS, { recursive: true });
  // A portrait made the way the editor makes photos: 240 x 240 JPEG from a canvas.
  await page.evaluate(() => {
    const c = document.createElement('canvas');
    c.width = c.height = 240;
    const g = c.getContext('2d');
    const sky = g.createLinearGradient(0, 0, 0, 240);
    sky.addColorStop(0, '#9cc7e8'); sky.addColorStop(1, '#e8d9b0');
    g.fillStyle = sky; g.fillRect(0, 0, 240, 240);
    g.fillStyle = '#5b3a29'; g.beginPath(); g.ellipse(120, 250, 95, 70, 0, 0, 2 * Math.PI); g.fill();
    g.fillStyle = '#e0b48c'; g.beginPath(); g.arc(120, 110, 52, 0, 2 * Math.PI); g.fill();
    g.fillStyle = '#d9d9d9'; g.beginPath(); g.ellipse(120, 150, 40, 32, 0, 0, Math.PI); g.fill();
    g.fillStyle = '#222'; g.beginPath(); g.arc(100, 102, 6, 0, 2 * Math.PI); g.arc(140, 102, 6, 0, 2 * Math.PI); g.fill();
    window.PHOTO = c.toDataURL('image/jpeg', 0.86);
  });
});

after(async () => {
  if (browser) await browser.close();
});

// Renders the sample family in the page, shows it, and reports what the page sees.
function drawSample(style, layout) {
  return page.evaluate(async ({ style, layout, list, extra }) => {
    const t = FT.blank('0123456789abcdef');
    FT.parseList(t, list);
    t.title = 'משפחת אבותינו';
    t.subtitle = 'עץ לדוגמה. אפשר למחוק ולהתחיל לבנות את שלכם';
    t.style = style;
    t.layout = layout;
    const byName = (n) => Object.keys(t.people).find((id) => t.people[id].name === n);
    t.people[byName('יעקב')].photo = window.PHOTO;
    t.people[byName('יעקב')].dates = 'ב"א אלפים קס"ח';
    t.people[byName('אברהם')].honor = 'ע"ה';
    const r = FT.render(t, extra);
    const parsed = new DOMParser().parseFromString(r.svg, 'image/svg+xml');
    const parseError = parsed.getElementsByTagName('parsererror').length ? parsed.documentElement.textContent : '';

    const img = new Image();
    img.src = window.PHOTO;
    await img.decode();
    document.body.innerHTML = r.svg;
    const svg = document.body.firstElementChild;
    svg.style.display = 'block';
    await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));

    const cards = [...svg.querySelectorAll('g.card')].map((g) => {
      const box = g.querySelector('.box');
      const name = g.querySelector('text');
      // A list entry's box stands 4 inside the list on each side.
      const inList = box.getAttribute('fill') === 'transparent';
      return {
        id: g.getAttribute('data-id'),
        boxes: g.querySelectorAll('.box').length,
        cardW: Number(box.getAttribute('width')) + (inList ? 8 : 0),
        inList,
        nameW: name.getComputedTextLength(),
        squeezed: name.hasAttribute('textLength'),
      };
    });
    const banner = [...svg.querySelectorAll('rect')].find((x) => x.getAttribute('fill') === '#e8d3a6');
    const c = document.createElement('canvas').getContext('2d');
    const titleSize = svg.querySelector('text[font-weight="700"]').getAttribute('font-size');
    c.font = '700 ' + Number(titleSize) + 'px ' + FT.THEMES[style].font;
    return {
      w: r.w, h: r.h, parseError, cards,
      family: FT.walk(t).length,
      images: [...svg.querySelectorAll('image')].map((i) => i.getBBox().width),
      bannerText: banner ? Number(banner.getAttribute('width')) - 120 : null,
      titleCanvas: c.measureText('משפחת אבותינו').width,
      titleSize: Number(titleSize),
    };
  }, { style, layout, list: SAMPLE, extra: EXTRA });
}

describe('the sample family in Chromium', () => {
  for (const style of STYLES) {
    for (const layout of LAYOUTS) {
      test(style + ' ' + layout, async () => {
        const r = await drawSample(style, layout);
        assert.strictEqual(r.parseError, '', 'the SVG text parses');
        assert.strictEqual(r.cards.length, r.family, 'one card group per family member');
        for (const c of r.cards) {
          assert.strictEqual(c.boxes, 1, 'one box per card group');
          // A row is squeezed only when it would not fit; in a card narrower than 240 none is.
          if (c.cardW < 240) {
            assert.strictEqual(c.squeezed, false, c.id);
            assert.ok(c.nameW <= c.cardW - 16 + 0.5, 'name ' + c.nameW + ' inside card ' + c.cardW);
          }
        }
        if (layout === 'fan') assert.strictEqual(r.images.length, 0, 'no photos in a fan');
        else assert.deepStrictEqual(r.images, [44]);
        if (style === 'scroll') {
          // The banner is as wide as the title measured on the canvas, not the estimate. The size
          // written carries one decimal, the one measured all of them: hence the tolerance.
          assert.ok(Math.abs(r.bannerText - r.titleCanvas) < 1, r.bannerText + ' vs ' + r.titleCanvas);
          assert.ok(Math.abs(r.bannerText - 13 * r.titleSize * 0.56) > 2, 'not the estimate');
        }
        await page.setViewportSize({ width: r.w, height: r.h });
        await page.screenshot({ path: path.join(SHOTS, 'tree-' + style + '-' + layout + '.png'),
          clip: { x: 0, y: 0, width: r.w, height: r.h } });
      });
    }
  }
});

test('card widths come from the canvas in every style', async () => {
  const rows = await page.evaluate((styles) => styles.map((style) => {
    const t = FT.blank('0123456789abcdef');
    t.root = FT.person(t, 'אלכסנדר בן אברהם');
    t.style = style;
    t.show = {};
    const r = FT.render(t, {});
    const w = Number(/<rect class="box" x="0" y="0" width="([^"]+)"/.exec(r.svg)[1]);
    const c = document.createElement('canvas').getContext('2d');
    c.font = '700 17px ' + FT.THEMES[style].font;
    return { style, w, canvas: c.measureText('אלכסנדר בן אברהם').width + 26 };
  }), STYLES);
  assert.strictEqual(rows.length, 3);
  for (const r of rows) {
    assert.ok(Math.abs(r.w - Math.max(104, r.canvas)) < 1e-6, r.style + ': ' + r.w + ' vs ' + r.canvas);
    assert.ok(Math.abs(r.w - (16 * 17 * 0.56 + 26)) > 0.01, r.style + ': not the estimate');
  }
});
