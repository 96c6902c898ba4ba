// Times FT.render inside Chromium, where every row is measured on the page's canvas, on
// families of 1,000 and 10,000 people. Also counts the canvas measurements of one render.
// Run: node bench/render.browser.bench.js   (prints figures; goals 45 ms and 450 ms)
'use strict';
const { openBrowser, pageWithScripts } = require('../tests/browser/browser.js');
const { text: treeLibrary } = require('../web/tree/join.js');
const { familyList } = require('./render-family.js');

const CASES = [[1000, 45, 31], [10000, 450, 11]];   // people, goal in ms, runs

async function main() {
  const browser = await openBrowser();
  let missed = 0;
  try {
    const page = await pageWithScripts(browser.page, [{ content: treeLibrary() }]);
    for (const [people, goal, runs] of CASES) {
      for (const layout of ['down', 'fan']) {
        const r = await page.evaluate(({ list, layout, runs }) => {
          const t = FT.blank('0123456789abcdef');
          FT.parseList(t, list);
          t.title = 'משפחת כהן';
          t.subtitle = 'כל הצאצאים';
          t.layout = layout;
          const proto = CanvasRenderingContext2D.prototype, measure = proto.measureText;
          let calls = 0;
          proto.measureText = function (s) { calls++; return measure.call(this, s); };
          const first = FT.render(t, { credit: 'c', date: 'd' });
          proto.measureText = measure;
          for (let i = 0; i < 3; i++) FT.render(t, { credit: 'c', date: 'd' });
          const ms = [];
          for (let i = 0; i < runs; i++) {
            const start = performance.now();
            FT.render(t, { credit: 'c', date: 'd' });
            ms.push(performance.now() - start);
          }
          ms.sort((a, b) => a - b);
          const rows = (first.svg.match(/<text /g) || []).length - 4;
          return { count: FT.count(t), median: ms[runs >> 1], best: ms[0], calls, rows, w: first.w, h: first.h };
        }, { list: familyList(people), layout, runs });
        if (r.median > goal) missed++;
        console.log((r.count.people + ' people, ' + r.count.gens + ' gens, ' + layout).padEnd(30) + 'median ' +
          r.median.toFixed(2).padStart(7) + ' ms   best ' + r.best.toFixed(2).padStart(7) + ' ms   goal ' + goal +
          ' ms   ' + (r.median <= goal ? 'met' : 'MISSED') + '   measured ' + r.calls + ' texts for ' + r.rows +
          ' card rows + the title');
      }
    }
  } finally {
    await browser.close();
  }
  process.exitCode = missed ? 1 : 0;
}

main().catch((e) => { console.error(e); process.exitCode = 2; });
