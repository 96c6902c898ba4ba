'use strict';
// GEDCOM through the page: a file of another genealogy program imported as its raw bytes, another
// family of the same file drawn instead, and the open tree written back as GEDCOM.
const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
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

// A zip as another program writes a GEDZIP: each file deflated, or stored when `store` says so.
function zipOf(files) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc32 = (buf) => {
    let c = 0xffffffff;
    for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const locals = [], central = [];
  let offset = 0;
  for (const { name, bytes, store } of files) {
    const packed = store ? bytes : zlib.deflateRawSync(bytes);
    const nameBytes = Buffer.from(name, 'utf8');
    const head = Buffer.alloc(30);
    head.writeUInt32LE(0x04034b50, 0); head.writeUInt16LE(20, 4); head.writeUInt16LE(0x800, 6);
    head.writeUInt16LE(store ? 0 : 8, 8); head.writeUInt32LE(crc32(bytes), 14);
    head.writeUInt32LE(packed.length, 18); head.writeUInt32LE(bytes.length, 22); head.writeUInt16LE(nameBytes.length, 26);
    const entry = Buffer.alloc(46);
    entry.writeUInt32LE(0x02014b50, 0); entry.writeUInt16LE(20, 4); entry.writeUInt16LE(20, 6); entry.writeUInt16LE(0x800, 8);
    entry.writeUInt16LE(store ? 0 : 8, 10); entry.writeUInt32LE(crc32(bytes), 16); entry.writeUInt32LE(packed.length, 20);
    entry.writeUInt32LE(bytes.length, 24); entry.writeUInt16LE(nameBytes.length, 28); entry.writeUInt32LE(offset, 42);
    locals.push(head, nameBytes, packed);
    central.push(entry, nameBytes);
    offset += head.length + nameBytes.length + packed.length;
  }
  const dir = Buffer.concat(central);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0); end.writeUInt16LE(files.length, 8); end.writeUInt16LE(files.length, 10);
  end.writeUInt32LE(dir.length, 12); end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, dir, end]);
}

// A family whose two parents have pictures: in a GEDZIP, beside the text; or named by a plain
// GEDCOM file and kept in a folder of the user's.
const PICTURED = ['0 HEAD', '1 GEDC', '2 VERS 7.0', '0 @I1@ INDI', '1 NAME יעקב /לוי/', '1 SEX M', '1 OBJE @O1@',
  '0 @I2@ INDI', '1 NAME לאה /לוי/', '1 SEX F', '1 OBJE', '2 FILE media\\leah.webp', '3 FORM image/webp',
  '0 @I3@ INDI', '1 NAME ראובן /לוי/', '0 @O1@ OBJE', '1 FILE ./media/jacob.png', '2 FORM image/png',
  '0 @F1@ FAM', '1 HUSB @I1@', '1 WIFE @I2@', '1 CHIL @I3@', '0 TRLR', ''].join('\n');

// Waits for the toast to say `pattern`; a failure tells what it said instead.
async function toastSays(page, pattern) {
  try {
    await page.waitForFunction((source) => new RegExp(source).test(document.getElementById('toastText').textContent),
      pattern.source, { timeout: 15000 });
  } catch (e) {
    throw new Error('the toast says "' + await page.textContent('#toastText') + '", not ' + pattern);
  }
}

async function cardPhotos(page) {
  return page.$$eval('#canvas image', (images) => images.filter((i) => /^data:image\/jpeg/.test(i.getAttribute('href'))).length);
}

test('a GEDZIP opens with its pictures as the cards\' photos; a GEDCOM file finds them in a chosen folder', async () => {
  const ed = await openEditor();
  const { page, host } = ed;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvandel-gdz-'));
  const png = fs.readFileSync(path.join(__dirname, '..', '..', 'web', 'emblem.png'));
  const webp = fs.readFileSync(path.join(__dirname, '..', '..', 'web', 'logo.webp'));
  try {
    const gdz = path.join(dir, 'family.gdz');
    fs.writeFileSync(gdz, zipOf([{ name: 'gedcom.ged', bytes: Buffer.from(PICTURED) },
      { name: 'media/jacob.png', bytes: png, store: true }, { name: 'media/leah.webp', bytes: webp }]));
    await page.waitForSelector('#trees .empty');
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#importGedBtn')]);
    await chooser.setFiles(gdz);
    await toastSays(page, /2 תמונות נוספו לכרטיסים/);
    assert.strictEqual(await cardPhotos(page), 2);
    const saved = await waitFor(() => {
      const t = storedTrees(host.home)[0];
      return t && Object.values(t.people).filter((p) => /^data:image\/jpeg;base64,/.test(p.photo)).length === 2 && t;
    });
    assert.ok(saved, 'both photos saved with the tree');
    assert.deepStrictEqual(Object.fromEntries(Object.values(saved.people).map((p) => [p.name, p.sex])),
      { 'יעקב לוי': 'M', 'לאה לוי': 'F', 'ראובן לוי': undefined });

    // The same family as a plain GEDCOM file: the pictures are in a folder the user chooses.
    const pictures = path.join(dir, 'Family pictures', 'media');
    fs.mkdirSync(pictures, { recursive: true });
    fs.writeFileSync(path.join(pictures, 'jacob.png'), png);
    fs.writeFileSync(path.join(dir, 'Family pictures', 'leah.webp'), webp);  // found by its name alone
    const ged = path.join(dir, 'family.ged');
    fs.writeFileSync(ged, PICTURED);
    await page.click('#homeBtn');
    await page.waitForSelector('.tcard');
    const [again] = await Promise.all([page.waitForEvent('filechooser'), page.click('#importGedBtn')]);
    await again.setFiles(ged);
    await toastSays(page, /2 תמונות של אנשים/);
    assert.strictEqual(await cardPhotos(page), 0);
    const [folder] = await Promise.all([page.waitForEvent('filechooser'),
      page.click('#toastBtns button >> text=בחירת תיקיית התמונות')]);
    await folder.setFiles(path.join(dir, 'Family pictures'));
    await toastSays(page, /נוספו 2 תמונות/);
    assert.strictEqual(await cardPhotos(page), 2);

    // Damaged GEDZIP files: cut short, a directory pointing past the end, random bytes, and a run
    // of random changes to a good one. Each fails with a sentence or opens; the page never breaks.
    const good = zipOf([{ name: 'gedcom.ged', bytes: Buffer.from(PICTURED) }, { name: 'media/jacob.png', bytes: png }]);
    const pointingPast = Buffer.from(good);
    pointingPast.writeUInt32LE(0xfffffff0, pointingPast.length - 6);
    let seed = 7;
    const random = () => (seed = (seed * 1103515245 + 12345) >>> 0) / 2 ** 32;
    const damaged = [good.subarray(0, good.length - 30), pointingPast, Buffer.from(Array.from({ length: 400 }, () => random() * 256))];
    for (let i = 0; i < 12; i++) {
      const bytes = Buffer.from(good);
      for (let k = 0; k < 4; k++) bytes[Math.floor(random() * bytes.length)] = Math.floor(random() * 256);
      damaged.push(bytes);
    }
    for (const bytes of damaged) {
      await page.evaluate(() => { document.getElementById('toastText').textContent = ''; });
      await page.evaluate((b) => {
        const dt = new DataTransfer();
        dt.items.add(new File([new Uint8Array(b)], 'damaged.gdz'));
        window.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, cancelable: true }));
      }, [...bytes]);
      await page.waitForFunction(() => document.getElementById('toastText').textContent !== '', null, { timeout: 15000 });
    }
    assert.deepStrictEqual(ed.errors, []);
  } finally {
    await ed.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

// The Levi family of six over three generations (Reuven written with niqqud, his wife in Latin
// letters) and the Cohen family of three, in UTF-8.
const LEVI_AND_COHEN = ['0 HEAD', '1 CHAR UTF-8',
  '0 @I1@ INDI', '1 NAME יעקב /לוי/', '0 @I2@ INDI', '1 NAME לאה //',
  '0 @I3@ INDI', '1 NAME רְאוּבֵן /לוי/', '1 BIRT', '2 DATE 1901', '0 @I4@ INDI', '1 NAME שמעון /לוי/',
  '0 @I5@ INDI', '1 NAME Sarah /Levi/', '0 @I6@ INDI', '1 NAME חנוך /לוי/',
  '0 @F1@ FAM', '1 HUSB @I1@', '1 WIFE @I2@', '1 CHIL @I3@', '1 CHIL @I4@',
  '0 @F2@ FAM', '1 HUSB @I3@', '1 WIFE @I5@', '1 CHIL @I6@',
  '0 @I7@ INDI', '1 NAME דוד /כהן/', '0 @I8@ INDI', '1 NAME מרים //', '0 @I9@ INDI', '1 NAME שלמה /כהן/',
  '0 @F3@ FAM', '1 HUSB @I7@', '1 WIFE @I8@', '1 CHIL @I9@', '0 TRLR', ''].join('\n');

test('the tree menu keeps the family choice: a person typed draws their family, undo takes it back, export counts who is out', async () => {
  const ed = await openEditor();
  const { page, host } = ed;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvandel-choice-'));
  try {
    const file = path.join(dir, 'levi.ged');
    fs.writeFileSync(file, LEVI_AND_COHEN);
    await page.waitForSelector('#trees .empty');
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#importGedBtn')]);
    await chooser.setFiles(file);
    await page.waitForFunction(() => /^משפחת לוי ·/.test(document.getElementById('sub').textContent));
    assert.strictEqual(await page.textContent('#sub'), 'משפחת לוי · 6 נפשות · 3 דורות');
    await page.click('#toastX');
    await page.click('#styleChips [data-v="royal"]');   // a look the next family keeps

    // The menu from the keyboard: Enter opens it on its first item, Escape closes it back to its button.
    await page.focus('#treeBtn');
    await page.keyboard.press('Enter');
    await page.waitForSelector('#treeMenu:not([hidden]) #mFamily:not([hidden])');
    assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'mFamily');
    await page.keyboard.press('Escape');
    assert.ok(await page.isHidden('#treeMenu'));
    assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'treeBtn');

    await page.click('#treeBtn');
    await page.click('#mFamily');
    await page.waitForSelector('#famDlg:not([hidden])');
    assert.match(await page.textContent('#famP'), /בקובץ 9 אנשים/);
    const families = await page.$$eval('#famList button', (bs) => bs.map((b) => [b.textContent, b.getAttribute('aria-current')]));
    assert.strictEqual(families.length, 2);
    assert.match(families[0][0], /יעקב לוי.*6 נפשות/);
    assert.strictEqual(families[0][1], 'true');

    // Found as the family's search finds: part of a word, without niqqud, Latin in any case, dates.
    const found = async (typed) => {
      await page.fill('#famIn', typed);
      return page.$$eval('#famFound .li', (rows) => rows.map((r) => r.textContent.replace(/[\u2066-\u2069]/g, '')));
    };
    assert.deepStrictEqual(await found('ראו'), ['רְאוּבֵן לוי1901']);
    assert.deepStrictEqual(await found('SAR lev'), ['Sarah Levi']);
    assert.strictEqual((await found('לוי')).length, 4);
    assert.strictEqual(await page.textContent('#famCount'), 'נמצאו 4');
    assert.deepStrictEqual(await found('ראובן 1901'), ['רְאוּבֵן לוי1901']);
    await page.press('#famIn', 'Enter');

    // Reuven's family takes the tree's place, as one step to undo.
    await page.waitForFunction(() => /3 נפשות/.test(document.getElementById('sub').textContent));
    assert.ok(await page.isHidden('#famDlg'));
    assert.match(await page.textContent('#toastText'), /במקום העץ הקודם צויר העץ .*3 אנשים מהקובץ, ו-6 אנשים מהקובץ לא נכנסו/);
    const replaced = await waitFor(() => {
      const t = storedTrees(host.home);
      return t.length === 1 && Object.keys(t[0].people).length === 3 && t[0].style === 'royal' && t[0];
    });
    assert.ok(replaced, 'the one tree holds Reuven\'s family, in the look chosen before');
    assert.strictEqual(replaced.gedcomFamily, 'I3');

    // Exported: six of the file's nine people are not in it.
    await page.click('#outBtn');
    await page.click('#oGed');
    await page.waitForFunction(() => /^נשמר הקובץ /.test(document.getElementById('toastText').textContent));
    assert.match(await page.textContent('#toastText'), /6 אנשים מתוך 9 בקובץ ה-GEDCOM שממנו נבנה העץ אינם בעץ/);

    await page.click('#undoBtn');
    await page.waitForFunction(() => /6 נפשות/.test(document.getElementById('sub').textContent));
    const back = await waitFor(() => {
      const t = storedTrees(host.home);
      return t.length === 1 && Object.keys(t[0].people).length === 6 && t[0];
    });
    assert.ok(back, 'undo brought the whole family back, and saved it');
    assert.strictEqual(back.gedcomFamily, 'I1');
    assert.deepStrictEqual(ed.errors, []);
  } finally {
    await ed.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
