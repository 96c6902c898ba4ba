'use strict';
// The details panel against the real host: the two forms of the panel, spouses made by typing,
// children, parents, sibling order, deletion, date conversion through the host and photos.
const { describe, test, before, after } = require('node:test');
const assert = require('node:assert');
const { treeFrom, openOn, idOf, pick, answer, toastOf, hideToast, FT } = require('./trees.js');

const FAMILY = ['אברהם + שרה', '    יצחק + רבקה', '        יעקב', '        עשו', '        דינה', '    ישמעאל'].join('\n');

const buttons = (page) => page.$$eval('#det .acts button', (bs) => bs.map((b) => b.textContent));
const heading = (page) => page.textContent('#det h2');
const focusedField = (page) => page.evaluate(() => document.activeElement.getAttribute('data-f'));

describe('the panel of a family member and of a married-in spouse', () => {
  let ed;
  before(async () => { ed = await openOn(treeFrom(FAMILY)); });
  after(() => ed.close());

  test('a member shows its spouse box and the family actions; the root alone can get parents', async () => {
    const { page } = ed;
    await pick(page, 'יצחק');
    assert.strictEqual(await page.inputValue('#det [data-f="spouse"]'), 'רבקה');
    assert.strictEqual(await page.$('#det .of'), null);
    assert.deepStrictEqual(await buttons(page), ['＋ ילד/ה', '＋ נישואין נוספים', '▲', '▼', '🗑']);
    await pick(page, 'אברהם');
    assert.deepStrictEqual(await buttons(page), ['＋ ילד/ה', '＋ נישואין נוספים', '＋ הורים', '🗑']);
  });

  test('a spouse shows whose spouse it is, a way back and delete, and nothing of the family', async () => {
    const { page } = ed;
    await pick(page, 'יצחק');
    await page.click('#det .lnk:has-text("תאריכים, תמונה והערה של בן/בת הזוג")');
    await page.waitForFunction(() => document.querySelector('#det h2').textContent === 'רבקה');
    assert.strictEqual(await page.textContent('#det .of'), 'בן/בת הזוג של יצחק');
    assert.strictEqual(await page.$('#det [data-f="spouse"]'), null, 'no spouse boxes');
    assert.deepStrictEqual(await buttons(page), ['↩ חזרה ליצחק', '🗑']);
    assert.strictEqual(await page.textContent('#list .li[aria-current="true"] b'), 'יצחק', 'the member\'s row stays current');
    await page.click('#det .acts button:has-text("↩ חזרה")');
    await page.waitForFunction(() => document.querySelector('#det h2').textContent === 'יצחק');
  });
});

describe('growing the family from the panel', () => {
  test('typing into an empty union makes the spouse; erasing leaves a spouse with no name', async () => {
    const t = treeFrom('');
    const root = FT.person(t, 'משה');
    t.root = root;
    FT.union(t, root, '');
    const ed = await openOn(t);
    const { page } = ed;
    try {
      await page.focus('#det [data-f="spouse"]');
      await page.keyboard.type('צ');
      let s = await ed.saved((s) => Object.keys(s.people).length === 2);
      const union = s.unions[s.people[root].unions[0]];
      assert.strictEqual(s.people[union.b].name, 'צ');
      await page.keyboard.type('יפורה');
      await page.keyboard.press('Backspace');
      for (let i = 0; i < 5; i++) await page.keyboard.press('Backspace');
      s = await ed.saved((s) => s.people[union.b] && s.people[union.b].name === '');
      assert.strictEqual(Object.keys(s.people).length, 2, 'the spouse stays, with an empty name');
      assert.strictEqual(await page.textContent('#undoBtn:not([hidden])'), '↶ ביטול');
      await page.click('#undoBtn');
      s = await ed.saved((s) => Object.keys(s.people).length === 1);
      assert.strictEqual(s.unions[s.people[root].unions[0]].b, '', 'one undo takes the whole run back');
    } finally {
      await ed.close();
    }
  });

  test('a child is added under the member, selected, and its name field takes the focus', async () => {
    const ed = await openOn(treeFrom(FAMILY));
    const { page } = ed;
    try {
      await pick(page, 'ישמעאל');
      await page.click('#det .acts button:has-text("＋ ילד/ה")');
      await page.waitForFunction(() => document.querySelector('#det h2').textContent === 'ללא שם');
      await page.waitForFunction(() => document.activeElement.getAttribute('data-f') === 'name');
      await page.keyboard.type('נביות');
      const s = await ed.saved((s) => idOf(s, 'נביות'));
      assert.deepStrictEqual(FT.kidsOf(s, idOf(s, 'ישמעאל')), [idOf(s, 'נביות')]);
      assert.strictEqual(await heading(page), 'נביות', 'the heading follows the typing');
    } finally {
      await ed.close();
    }
  });

  test('"＋ הורים" asks for the father, whose name and honour top the tree', async () => {
    const ed = await openOn(treeFrom(FAMILY));
    const { page } = ed;
    try {
      await page.click('#det .acts button:has-text("＋ הורים")');
      await page.waitForSelector('#ask:not([hidden])');
      assert.strictEqual(await page.textContent('#askT'), 'הוספת דור מעל');
      assert.strictEqual(await page.textContent('#askP'), 'מה שם האבא של אברהם?');
      await answer(page, 'תרח ז"ל (נח - ?)');
      await page.waitForFunction(() => document.querySelector('#det h2').textContent === 'תרח ז"ל');
      const s = await ed.saved((s) => s.people[s.root].name === 'תרח');
      assert.strictEqual(s.people[s.root].honor, 'ז"ל');
      assert.deepStrictEqual(FT.kidsOf(s, s.root), [idOf(s, 'אברהם')]);
    } finally {
      await ed.close();
    }
  });

  test('▲ and ▼ reorder siblings; at the ends they change nothing but still count as an edit', async () => {
    const ed = await openOn(treeFrom(FAMILY));
    const { page } = ed;
    const order = (s) => FT.kidsOf(s, idOf(s, 'יצחק')).map((id) => s.people[id].name).join(',');
    try {
      await pick(page, 'דינה');
      await page.click('#det .acts button:has-text("▲")');
      await ed.saved((s) => order(s) === 'יעקב,דינה,עשו');
      await page.click('#det .acts button:has-text("▲")');
      await ed.saved((s) => order(s) === 'דינה,יעקב,עשו');
      const before = ed.stored().modified;
      await new Promise((r) => setTimeout(r, 20));
      await page.click('#det .acts button:has-text("▲")');
      const s = await ed.saved((s) => s.modified > before);
      assert.strictEqual(order(s), 'דינה,יעקב,עשו', 'the first child stays first');
      await page.click('#det .acts button:has-text("▼")');
      await ed.saved((s) => order(s) === 'יעקב,דינה,עשו');
      for (let i = 0; i < 4; i++) await page.click('#undoBtn');
      await ed.saved((s) => order(s) === 'יעקב,עשו,דינה');
    } finally {
      await ed.close();
    }
  });
});

describe('deleting', () => {
  const ROOT_RULE = 'את ראש העץ אפשר למחוק רק כשיש לו ילד אחד, שיהיה במקומו. אפשר לשנות את השם במקום למחוק.';
  const cases = [
    { what: 'a leaf selects its parent', tree: FAMILY, pick: 'עשו', question: '"עשו" יימחק מהעץ. אפשר לבטל עם "↶ ביטול".',
      after: 'יצחק', gone: ['עשו'] },
    { what: 'a member with descendants goes with them', tree: FAMILY, pick: 'יצחק',
      question: '"יצחק" יימחק, יחד עם 3 צאצאים שמתחתיו. אפשר לבטל עם "↶ ביטול".', after: 'אברהם',
      gone: ['יצחק', 'רבקה', 'יעקב', 'עשו', 'דינה'] },
    { what: 'a married-in spouse selects its member', tree: FAMILY, pick: 'יצחק', spouse: true,
      question: '"רבקה" יימחק מהעץ. אפשר לבטל עם "↶ ביטול".', after: 'יצחק', gone: ['רבקה'] },
    { what: 'the root with one child asks, and the child becomes the root', tree: 'אברהם + שרה\n    יצחק + רבקה\n        יעקב',
      pick: 'אברהם', question: '"אברהם" ובן/בת הזוג יוסרו, והילד יהיה ראש העץ. אפשר לבטל עם "↶ ביטול".', after: 'יצחק',
      gone: ['אברהם', 'שרה'], root: 'יצחק' },
    { what: 'the root with two children only toasts', tree: FAMILY, pick: 'אברהם', toast: ROOT_RULE },
  ];
  for (const c of cases) {
    test(c.what, async () => {
      const ed = await openOn(treeFrom(c.tree));
      const { page } = ed;
      try {
        await pick(page, c.pick);
        if (c.spouse) await page.click('#det .lnk:has-text("תאריכים, תמונה והערה של בן/בת הזוג")');
        await page.click('#det .acts button[aria-label="מחיקה"]');
        if (c.toast) {
          assert.deepStrictEqual(await toastOf(page), { text: c.toast, bad: true });
          assert.strictEqual(await page.isHidden('#ask'), true, 'no question');
          assert.strictEqual(await page.isHidden('#undoBtn'), true, 'no edit');
          return;
        }
        await page.waitForSelector('#ask:not([hidden])');
        assert.strictEqual(await page.textContent('#askP'), c.question);
        await page.click('#askYes');
        await page.waitForFunction((n) => document.querySelector('#det h2').textContent === n, c.after);
        const s = await ed.saved((s) => c.gone.every((n) => !idOf(s, n)));
        if (c.root) assert.strictEqual(s.people[s.root].name, c.root);
        assert.strictEqual(await page.textContent('#list .li[aria-current="true"] b'), c.after);
      } finally {
        await ed.close();
      }
    });
  }
});

describe('civil dates converted through the host', () => {
  let ed;
  before(async () => { ed = await openOn(treeFrom('אברהם + שרה\n    יצחק')); });
  after(() => ed.close());

  async function convert(page, text) {
    await page.click('#det button[aria-label="המרה מתאריך לועזי לתאריך עברי"]');
    await answer(page, text);
  }

  const cases = [
    { typed: '15/3/1985', dates: 'כ"ב באדר תשמ"ה' },
    { typed: '15-03-1985', dates: 'כ"ב באדר תשמ"ה · כ"ב באדר תשמ"ה' },
    { typed: ' 1.1.2000 ', dates: 'כ"ב באדר תשמ"ה · כ"ב באדר תשמ"ה · כ"ג בטבת תש"ס' },
    { typed: '15.3.85', toast: 'כתבו תאריך כמו 15.3.1985' },
    { typed: '31.2.2020', toast: 'תאריך לא תקין' },
    { typed: '15.3.1985.', toast: 'כתבו תאריך כמו 15.3.1985' },
    { typed: '١٥.٣.١٩٨٥', toast: 'כתבו תאריך כמו 15.3.1985' },
  ];
  for (const c of cases) {
    test('"' + c.typed + '" ' + (c.toast ? 'gives "' + c.toast + '"' : 'appends its Hebrew date'), async () => {
      const { page } = ed;
      await pick(page, 'יצחק');
      const before = ed.stored().people[idOf(ed.stored(), 'יצחק')].dates;
      await hideToast(page);
      await convert(page, c.typed);
      if (c.toast) {
        assert.deepStrictEqual(await toastOf(page), { text: c.toast, bad: true });
        await new Promise((r) => setTimeout(r, 800));
        assert.strictEqual(ed.stored().people[idOf(ed.stored(), 'יצחק')].dates, before, 'the dates stay');
        return;
      }
      await page.waitForFunction((d) => document.querySelectorAll('#det input')[1].value === d, c.dates);
      await ed.saved((s) => s.people[idOf(s, 'יצחק')].dates === c.dates);
    });
  }
});

describe('photos', () => {
  // A picture with four bands of colour across its long side, made by the page's own canvas.
  async function bandedPicture(page, w, h) {
    return page.evaluate(async ([w, h]) => {
      const c = document.createElement('canvas');
      c.width = w;
      c.height = h;
      const ctx = c.getContext('2d');
      const colours = ['#ff0000', '#00ff00', '#0000ff', '#ffff00'];
      // The square the photo keeps, cut at its middle: red before it, green and blue inside, yellow after.
      const long = Math.max(w, h), side = Math.min(w, h), start = w > h ? (w - h) / 2 : (h - w) / 3;
      const stops = [0, start, start + side / 2, start + side, long];
      for (let i = 0; i < 4; i++) {
        ctx.fillStyle = colours[i];
        if (w > h) ctx.fillRect(stops[i], 0, stops[i + 1] - stops[i], h);
        else ctx.fillRect(0, stops[i], w, stops[i + 1] - stops[i]);
      }
      const blob = await new Promise((r) => c.toBlob(r, 'image/png'));
      return Array.from(new Uint8Array(await blob.arrayBuffer()));
    }, [w, h]);
  }

  // Size and the colours at the given points of a stored photo (a data address).
  async function photoPixels(page, data, points) {
    return page.evaluate(async ([data, points]) => {
      const img = new Image();
      img.src = data;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.naturalWidth;
      c.height = img.naturalHeight;
      const ctx = c.getContext('2d');
      ctx.drawImage(img, 0, 0);
      const name = ([r, g, b]) => (r > 160 && g > 160 && b < 100 ? 'yellow' : r > 160 && g < 100 && b < 100 ? 'red'
        : g > 160 && r < 100 && b < 100 ? 'green' : b > 160 && r < 100 && g < 100 ? 'blue' : r + ',' + g + ',' + b);
      return { w: c.width, h: c.height, at: points.map(([x, y]) => name(ctx.getImageData(x, y, 1, 1).data)) };
    }, [data, points]);
  }

  const cases = [
    { what: 'a portrait through the chooser keeps the square a third of the way down', w: 300, h: 600, how: 'chooser',
      points: [[120, 3], [120, 110], [120, 130], [120, 236]], colours: ['green', 'green', 'blue', 'blue'] },
    { what: 'a landscape dropped on the window keeps its middle square', w: 640, h: 320, how: 'drop',
      points: [[3, 120], [110, 120], [130, 120], [236, 120]], colours: ['green', 'green', 'blue', 'blue'] },
  ];
  for (const c of cases) {
    test(c.what, async () => {
      const ed = await openOn(treeFrom('אברהם + שרה\n    יצחק', { show: { photos: false } }));
      const { page } = ed;
      try {
        await pick(page, 'יצחק');
        const bytes = await bandedPicture(page, c.w, c.h);
        if (c.how === 'chooser') {
          await page.click('#det .photo button:has-text("הוספת תמונה")');
          await page.setInputFiles('#photoFile', { name: 'face.png', mimeType: 'image/png', buffer: Buffer.from(bytes) });
        } else {
          await page.evaluate((bytes) => {
            const dt = new DataTransfer();
            dt.items.add(new File([new Uint8Array(bytes)], 'face.png', { type: 'image/png' }));
            window.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
          }, bytes);
        }
        const s = await ed.saved((s) => s.people[idOf(s, 'יצחק')].photo !== '');
        const photo = s.people[idOf(s, 'יצחק')].photo;
        assert.match(photo, /^data:image\/jpeg;base64,/);
        assert.strictEqual(s.show.photos, true, 'adding a photo turns photos on in the drawing');
        const got = await photoPixels(page, photo, c.points);
        assert.deepStrictEqual(got, { w: 240, h: 240, at: c.colours });
        await page.waitForSelector('#det .photo img.pic');
        assert.ok(await page.$('#canvas image'), 'the drawing shows the photo');

        // Removing the photo leaves the drawing option as it is.
        await page.click('#det .photo .lnk:has-text("הסרה")');
        const gone = await ed.saved((s) => s.people[idOf(s, 'יצחק')].photo === '');
        assert.strictEqual(gone.show.photos, true);
        assert.deepStrictEqual(ed.errors, []);
      } finally {
        await ed.close();
      }
    });
  }

  test('a file that is not a picture, and a picture that does not load, only toast', async () => {
    const ed = await openOn(treeFrom('אברהם'));
    const { page } = ed;
    try {
      await page.click('#det .photo button');
      await page.setInputFiles('#photoFile', { name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('hello') });
      assert.deepStrictEqual(await toastOf(page), { text: 'זה לא קובץ תמונה', bad: true });
      await hideToast(page);
      await page.click('#det .photo button');
      await page.setInputFiles('#photoFile', { name: 'broken.png', mimeType: 'image/png', buffer: Buffer.from('not a png') });
      assert.deepStrictEqual(await toastOf(page), { text: 'לא הצלחנו לפתוח את התמונה', bad: true });
      assert.strictEqual(await page.isHidden('#undoBtn'), true, 'nothing was edited');
    } finally {
      await ed.close();
    }
  });
});
