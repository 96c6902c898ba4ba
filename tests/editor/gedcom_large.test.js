'use strict';
// A GEDCOM file larger than an exchange file, chosen in the page: it goes to the host straight
// from the disk, the page says how much of it has gone and then that it is read, and the family
// opens.
const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { openEditor } = require('./page.js');
const { largeGedcom } = require('../e2e/large_gedcom.js');

test('a large GEDCOM file shows its progress, then its family', async () => {
  const ed = await openEditor();
  const { page } = ed;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvandel-ged-'));
  try {
    const file = largeGedcom(46e6);
    const name = path.join(dir, 'large.ged');
    fs.writeFileSync(name, file.bytes);
    await page.waitForSelector('#trees .empty');
    // Every text the busy layer shows, in order, however quickly the next one replaces it.
    await page.evaluate(() => {
      window.busyTexts = [];
      new MutationObserver((records) => records.forEach((r) => r.addedNodes.forEach((n) => {
        if (n.textContent) window.busyTexts.push(n.textContent);
      }))).observe(document.getElementById('busyText'), { childList: true });
    });
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#importGedBtn')]);
    await chooser.setFiles(name);
    await page.waitForFunction(() => /^משפחת לוי ·/.test(document.getElementById('sub').textContent), null,
      { timeout: 60000 });
    assert.match(await page.textContent('#toastText'),
      new RegExp('5 אנשים מהקובץ, ו-' + file.singles.toLocaleString('en-US') + ' אנשים מהקובץ לא נכנסו'));

    const texts = await page.evaluate(() => window.busyTexts);
    const sent = texts.filter((t) => /^טוענים את הקובץ… \d+%$/.test(t));
    assert.strictEqual(sent[0], 'טוענים את הקובץ… 0%', texts.join(' | '));
    assert.strictEqual(sent[sent.length - 1], 'טוענים את הקובץ… 100%', texts.join(' | '));
    const reading = texts.indexOf('קוראים את הקובץ…');
    assert.ok(reading > texts.lastIndexOf(sent[sent.length - 1]), texts.join(' | '));
    assert.strictEqual(await page.isHidden('#busy'), true);
    assert.deepStrictEqual(ed.errors, []);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
    await ed.close();
  }
});
