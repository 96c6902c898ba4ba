'use strict';
// GEDCOM through the page: a file of another genealogy program imported as its raw bytes, another
// family of the same file drawn instead, and the open tree written back as GEDCOM.
const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { openEditor, storedTrees, waitFor } = require('./page.js');

// Two families, the larger first in size; UTF-16 with a byte-order mark, which text read as UTF-8
// would ruin before the host saw it.
const FILE = ['0 HEAD', '1 CHAR UNICODE', '1 GEDC', '2 VERS 5.5.1',
  '0 @I1@ INDI', '1 NAME יעקב /לוי/', '1 BIRT', '2 DATE 12 MAR 1901',
  '0 @I2@ INDI', '1 NAME לאה //',
  '0 @I3@ INDI', '1 NAME ראובן /לוי/',
  '0 @I4@ INDI', '1 NAME שמעון /לוי/',
  '0 @F1@ FAM', '1 HUSB @I1@', '1 WIFE @I2@', '1 CHIL @I3@', '1 CHIL @I4@',
  '0 @I5@ INDI', '1 NAME דוד /כהן/',
  '0 @I6@ INDI', '1 NAME מרים //',
  '0 @I7@ INDI', '1 NAME שלמה /כהן/',
  '0 @F2@ FAM', '1 HUSB @I5@', '1 WIFE @I6@', '1 CHIL @I7@',
  '0 TRLR', ''].join('\r\n');

test('a GEDCOM file opens its largest family, another can be chosen, and the tree goes back out', async () => {
  const ed = await openEditor();
  const { page, host } = ed;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvandel-ged-'));
  try {
    const file = path.join(dir, 'family.GED');
    fs.writeFileSync(file, Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(FILE, 'utf16le')]));
    await page.waitForSelector('#trees .empty');
    // The start screen's GEDCOM link opens the file chooser.
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#importGedBtn')]);
    await chooser.setFiles(file);
    await page.waitForFunction(() => /^משפחת לוי ·/.test(document.getElementById('sub').textContent));
    assert.strictEqual(await page.textContent('#sub'), 'משפחת לוי · 4 נפשות · 2 דורות');
    assert.match(await page.textContent('#toastText'), /4 אנשים מהקובץ, ו-3 אנשים מהקובץ לא נכנסו/);
    assert.strictEqual(await page.inputValue('#det [data-f="name"]'), 'יעקב לוי');

    await page.click('#toastBtns button');
    await page.waitForSelector('#famDlg:not([hidden])');
    const choices = await page.$$eval('#famList button', (bs) => bs.map((b) => b.textContent));
    assert.strictEqual(choices.length, 2);
    assert.match(choices[0], /יעקב לוי.*4 נפשות/);
    assert.match(choices[1], /דוד כהן.*3 נפשות/);
    await page.click('#famList button >> nth=1');
    await page.waitForFunction(() => /^משפחת כהן ·/.test(document.getElementById('sub').textContent));
    assert.strictEqual(await page.textContent('#sub'), 'משפחת כהן · 3 נפשות · 2 דורות');
    const trees = await waitFor(() => { const t = storedTrees(host.home); return t.length === 1 && t; });
    assert.ok(trees, 'the family drawn first gave way to the one chosen');
    assert.strictEqual(trees[0].title, 'משפחת כהן');

    await page.click('#outBtn');
    await page.click('#oGed');
    await page.waitForFunction(() => /^נשמר הקובץ /.test(document.getElementById('toastText').textContent));
    const out = path.join(host.home, 'Documents', 'עצי משפחה', 'משפחת כהן.ged');
    assert.ok(fs.existsSync(out), 'written into the output folder');
    const text = fs.readFileSync(out, 'utf8');
    assert.match(text, /^(\ufeff)?0 HEAD/);
    assert.match(text, /שלמה/);

    // Dropped files are told apart by name too.
    await page.click('#homeBtn');
    await page.waitForSelector('.tcard');
    await page.evaluate((bytes) => {
      const dt = new DataTransfer();
      dt.items.add(new File([new Uint8Array(bytes)], 'again.ged'));
      window.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, cancelable: true }));
    }, [...fs.readFileSync(file)]);
    await waitFor(() => storedTrees(host.home).length === 2);
    assert.strictEqual(storedTrees(host.home).length, 2);
    assert.deepStrictEqual(ed.errors, []);
  } finally {
    await ed.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
