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
