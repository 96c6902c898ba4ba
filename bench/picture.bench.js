// "Picture" in the output dialog on the widest family the shapes draw (400 children in a half circle,
// saved 9000 pixels across, a PNG of some 70 MB), in Chromium against the real host: the time until
// the file is saved, and the longest stretch the page's script thread was held meanwhile. While it
// is held the page sends no keep-alive ping, and the host ends itself 45 s after the last one.
// Goals: 30 s and 5 s.
// Run: flock /tmp/zorvandel-port.lock node bench/picture.bench.js
'use strict';
const { openOn, wideTree } = require('../tests/editor/trees.js');

const RUNS = 3;

async function onePicture() {
  const ed = await openOn(wideTree(400, { title: 'משפחה רחבה מאוד', layout: 'fan', show: { compact: false } }));
  try {
    const page = ed.page;
    page.setDefaultTimeout(180000);
    await page.evaluate(() => {
      window.__held = 0;
      let last = performance.now();
      setInterval(() => {
        const now = performance.now();
        window.__held = Math.max(window.__held, now - last);
        last = now;
      }, 20);
    });
    await page.click('#outBtn');
    const start = Date.now();
    await page.click('#oPng', { noWaitAfter: true });
    // A picture this large is announced with its size first; the full size is chosen.
    await page.click('#askYes');
    await page.waitForSelector('#toast:not([hidden])');
    const total = Date.now() - start;
    const text = await page.textContent('#toastText');
    if (!text.startsWith('נשמר: ')) throw new Error('no picture: ' + text);
    return { total, held: await page.evaluate(() => window.__held) };
  } finally {
    await ed.close();
  }
}

(async () => {
  const runs = [];
  for (let i = 0; i < RUNS; i++) runs.push(await onePicture());
  const worst = (key) => Math.max(...runs.map((r) => r[key]));
  const line = (what, key, goal) => {
    const met = worst(key) <= goal;
    console.log(what.padEnd(58) + runs.map((r) => (r[key] / 1000).toFixed(1)).join(' / ').padStart(18) + ' s   goal ' +
      goal / 1000 + ' s   ' + (met ? 'met' : 'MISSED'));
    return met;
  };
  const ok = [line('a 9000 px picture saved, from the click', 'total', 30000),
    line('longest stretch the page was held meanwhile', 'held', 5000)];
  process.exitCode = ok.every(Boolean) ? 0 : 1;
})().catch((err) => {
  console.error(err);
  process.exitCode = 2;
});
