'use strict';
// Finding one's way in a large family, against the real host and the real browser: search, a
// person brought into view at a readable size, the list of a very deep family, the view after
// edits, redo, and the busy layer on long steps.
const { describe, test, before, after } = require('node:test');
const assert = require('node:assert');
const { FT, treeFrom, openOn, view } = require('./trees.js');

// A wide family of 5,001: fifty children of the root, each with a hundred children of their own,
// and among them the people the search must find however their names are written.
function wideFamily() {
  const t = treeFrom('אב המשפחה');
  const special = {
    '0-0': { name: 'שָׂרָה כֹּהֵן' },
    '1-5': { name: 'Victoria Adams', spouse: 'Albert Adams' },
    '2-7': { name: 'ר׳ משה קפלן', honor: 'ז״ל' },
    '3-9': { name: 'דוד', spouse: 'מרים פרידמן' },
    '49-98': { name: 'יוסף', dates: '1890 - 1944' },
  };
  for (let i = 0; i < 50; i++) {
    const kid = FT.addChild(t, t.root, '', 'בן ' + i);
    for (let j = 0; j < 99; j++) {
      const s = special[i + '-' + j] || {};
      const g = FT.addChild(t, kid, '', s.name || 'נכד ' + i + '.' + j);
      if (s.honor) t.people[g].honor = s.honor;
      if (s.dates) t.people[g].dates = s.dates;
      if (s.spouse) FT.union(t, g, FT.person(t, s.spouse));
    }
  }
  t.title = 'משפחה גדולה';
  return t;
}

// One child in each of 79 generations.
function deepFamily() {
  const t = treeFrom('דור 1');
  let id = t.root;
  for (let g = 2; g <= 79; g++) id = FT.addChild(t, id, '', g === 79 ? 'Victoria האחרונה' : 'אדם מדור ' + g + ' עם שם ארוך מאוד שלא נכנס בשורה');
  t.title = 'משפחה עמוקה';
  return t;
}

// The selected card's box on screen against the stage, and the name's height on screen.
function selectedCard(page) {
  return page.evaluate(() => {
    const card = document.querySelector('#canvas .card.sel');
    if (!card) return null;
    const c = card.getBoundingClientRect();
    const s = document.getElementById('stage').getBoundingClientRect();
    const zoom = Number(/scale\(([-\d.e]+)\)/.exec(document.getElementById('canvas').style.transform)[1]);
    return { inside: c.left >= s.left && c.right <= s.right && c.top >= s.top && c.bottom <= s.bottom, namePx: 17 * zoom,
      id: card.getAttribute('data-id') };
  });
}

const search = async (page, text) => {
  await page.fill('#findIn', text);
  return page.evaluate(() => ({ count: document.getElementById('findCount').textContent,
    rows: Array.from(document.querySelectorAll('#found .li b')).map((b) => b.textContent),
    listHidden: document.getElementById('list').hidden }));
};

describe('a family of 5,001', () => {
  let ed;
  let t;
  before(async () => {
    t = wideFamily();
    ed = await openOn(t, { viewport: { width: 1280, height: 860 } });
  });
  after(() => ed.close());

  test('search reads past niqqud, final letters, geresh, Latin case and spouses', async () => {
    const { page } = ed;
    const cases = [
      { q: 'שרה כהן', rows: ['שָׂרָה כֹּהֵן'] },
      { q: 'כהנ', rows: ['שָׂרָה כֹּהֵן'] },
      { q: 'victoria', rows: ['\u2068Victoria Adams\u2069'] },
      { q: 'ALBERT', rows: ['\u2068Victoria Adams\u2069'] },
      { q: "ר' משה ז\"ל", rows: ['ר׳ משה קפלן'] },
      { q: 'פרידמן', rows: ['דוד'] },
      { q: '1944', rows: ['יוסף'] },
      { q: 'אין כזה', rows: [], count: 'לא נמצא' },
    ];
    for (const c of cases) {
      const r = await search(page, c.q);
      assert.deepStrictEqual(r.rows, c.rows, c.q);
      assert.strictEqual(r.count, c.count || 'נמצא אחד', c.q);
      assert.strictEqual(r.listHidden, true);
    }
    const many = await search(page, 'נכד');
    assert.strictEqual(many.count, 'נמצאו 4945');
    assert.strictEqual(many.rows.length, 100, 'a hundred rows at a time');
    await page.keyboard.press('Escape');
    assert.strictEqual(await page.inputValue('#findIn'), '');
    assert.strictEqual(await page.isVisible('#list'), true);
  });

  test('Ctrl+F, Enter: the person found is selected, in view and readable', async () => {
    const { page } = ed;
    await page.click('#zFit');
    assert.ok((await view(page)).zoom * 17 < 12, 'the whole family is too small to read');
    await page.click('#tTitle');
    await page.keyboard.press('Control+f');
    assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'findIn');
    await page.keyboard.type('victoria');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => /Victoria/.test(document.querySelector('#det h2').textContent));
    const card = await selectedCard(page);
    assert.ok(card.inside, 'the card is in the stage');
    assert.ok(card.namePx >= 12, 'names readable: ' + card.namePx);

    // The family around her: her parent and her, both in the stage.
    await page.click('#zFamily');
    const framed = await page.evaluate((parent) => {
      const s = document.getElementById('stage').getBoundingClientRect();
      return ['.card.sel', '.card[data-id="' + parent + '"]'].map((sel) => {
        const c = document.querySelector('#canvas ' + sel).getBoundingClientRect();
        return c.left >= s.left && c.right <= s.right && c.top >= s.top && c.bottom <= s.bottom;
      });
    }, Object.keys(t.people).find((id) => t.people[id].name === 'בן 1'));
    assert.deepStrictEqual(framed, [true, true]);

    // + and the key zoom about the selected card, which stays where it was.
    const at = () => page.evaluate(() => { const r = document.querySelector('#canvas .card.sel').getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; });
    const before = await at();
    await page.click('#zIn');
    await page.focus('#zOut');
    await page.keyboard.press('+');
    const after = await at();
    assert.ok(Math.abs(after[0] - before[0]) < 1.5 && Math.abs(after[1] - before[1]) < 1.5, before + ' then ' + after);
    await page.fill('#findIn', '');
  });

  test('a new child is selected and brought into view; an undone deletion selects the person again', async () => {
    const { page } = ed;
    await page.click('#zFit');
    await search(page, 'יוסף');
    await page.click('#found .li');
    await page.click('#zFit');
    await page.click('#det .acts button:has-text("ילד/ה")');
    await page.waitForFunction(() => document.querySelector('#det h2').textContent === 'ללא שם');
    const kid = await selectedCard(page);
    assert.ok(kid.inside && kid.namePx >= 12, JSON.stringify(kid));

    await page.fill('#findIn', '');
    await page.click('#det .acts .btn--bad');
    await page.click('#askYes');
    await page.waitForFunction(() => document.querySelector('#det h2').textContent === 'יוסף');
    await page.click('#zFit');
    await page.click('#undoBtn');
    await page.waitForFunction((id) => (document.querySelector('#canvas .card.sel') || {}).getAttribute &&
      document.querySelector('#canvas .card.sel').getAttribute('data-id') === id, kid.id);
    const back = await selectedCard(page);
    assert.ok(back.inside && back.namePx >= 12, JSON.stringify(back));
    assert.deepStrictEqual(ed.errors, []);
  });

  test('the search index made in idle moments takes in a name typed while it was half made', async () => {
    const { page } = ed;
    await search(page, 'אב המשפחה');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('#det h2').textContent === 'אב המשפחה');
    await page.keyboard.press('Escape');
    // Idle moments given by the test alone, each with no time left: one makes a few dozen entries.
    await page.evaluate(() => {
      window.__idle = [];
      window.__realIdle = window.requestIdleCallback;
      window.requestIdleCallback = (fn) => window.__idle.push(fn);
    });
    const idleMoment = () => page.evaluate(() => {
      for (const step of window.__idle.splice(0)) step({ timeRemaining: () => 0, didTimeout: false });
      return window.__idle.length;
    });
    // A child added and taken back: the family's shape changed twice, and the root selected again.
    await page.click('#det .acts button:has-text("ילד/ה")');
    await page.waitForFunction(() => document.querySelector('#det h2').textContent === 'ללא שם');
    await page.click('#undoBtn');
    await page.waitForFunction(() => document.querySelector('#det h2').textContent === 'אב המשפחה');
    assert.ok(await idleMoment() > 0, 'the index is half made');
    await page.fill('#det [data-f="name"]', 'ראש השבט');
    // The edit is in once the drawing shows it: the list, the drawing and the index change together.
    await page.waitForFunction(() => (document.querySelector('#canvas .card.sel') || {}).textContent === 'ראש השבט');
    await page.evaluate(() => { window.requestIdleCallback = window.__realIdle; });
    // Searching makes the rest at once.
    assert.deepStrictEqual((await search(page, 'ראש השבט')).rows, ['ראש השבט']);
    assert.strictEqual((await search(page, 'אב המשפחה')).count, 'לא נמצא');
    await page.fill('#findIn', '');
    await page.fill('#det [data-f="name"]', 'אב המשפחה');
    await page.waitForFunction(() => document.querySelector('#det h2').textContent === 'אב המשפחה');
    assert.deepStrictEqual(ed.errors, []);
  });

  test('a switch to the fan says that it is drawing before the page is held', async () => {
    const { page } = ed;
    await page.evaluate(() => {
      window.__busy = [];
      const layer = document.getElementById('busy');
      new MutationObserver(() => { if (!layer.hidden) window.__busy.push(document.getElementById('busyText').textContent); })
        .observe(layer, { attributes: true });
    });
    await page.click('#layoutChips [data-v="fan"]');
    await page.waitForFunction(() => document.querySelector('#layoutChips [data-v="fan"]').getAttribute('aria-pressed') === 'true');
    await page.waitForSelector('#busy', { state: 'hidden' });
    // The layer shows only when the drawing before took long; a fast machine draws 5,001 people
    // quickly enough to need none. When it shows, it names the fan.
    const shownTexts = await page.evaluate(() => window.__busy);
    assert.ok(shownTexts.every((text) => text === 'מציירים חצי עיגול…'), shownTexts.join(', '));
  });
});

test('redo takes back an undo, Ctrl+Y too, and a new edit clears it', async () => {
  const ed = await openOn(treeFrom('אברהם\n    יצחק'));
  const { page } = ed;
  try {
    assert.strictEqual(await page.isHidden('#redoBtn'), true);
    const dates = await page.isChecked('#opts [data-o="dates"]');
    await page.click('#opts [data-o="dates"]');
    await page.click('#layoutChips [data-v="up"]');
    await page.click('#undoBtn');
    await page.click('#undoBtn');
    const layout = () => page.evaluate(() => document.querySelector('#layoutChips [aria-pressed=true]').dataset.v);
    assert.strictEqual(await layout(), 'down');
    await page.click('#redoBtn');
    assert.strictEqual(await page.isChecked('#opts [data-o="dates"]'), !dates, 'the first undo taken back');
    await page.focus('#undoBtn');
    await page.keyboard.press('Control+y');
    assert.strictEqual(await layout(), 'up');
    assert.strictEqual(await page.isHidden('#redoBtn'), true, 'nothing left to redo');
    await page.keyboard.press('Control+z');
    assert.strictEqual(await page.isVisible('#redoBtn'), true);
    await page.click('#opts [data-o="notes"]');
    assert.strictEqual(await page.isHidden('#redoBtn'), true, 'a new edit clears what could be redone');
    const saved = await ed.saved((s) => s.show.notes === true);
    assert.strictEqual(saved.layout, 'down');
    assert.deepStrictEqual(ed.errors, []);
  } finally {
    await ed.close();
  }
});

test('79 generations: every row stays in the column, and the last person is found and shown', async () => {
  const ed = await openOn(deepFamily(), { viewport: { width: 1024, height: 768 } });
  const { page } = ed;
  try {
    const rows = await page.evaluate(() => {
      const list = document.getElementById('list').getBoundingClientRect();
      return Array.from(document.querySelectorAll('#list .li')).map((row) => {
        // The row's line as it is painted: a name too long for it ends in an ellipsis inside it.
        const b = row.querySelector('.ln').getBoundingClientRect();
        return { inside: b.left >= list.left - 0.5 && b.right <= list.right + 0.5 && b.width > 60, gen: (row.querySelector('.gen') || {}).textContent || '',
          title: row.title };
      });
    });
    assert.strictEqual(rows.length, 79);
    assert.ok(rows.every((r) => r.inside), 'no row leaves the column');
    assert.strictEqual(rows[78].gen, 'דור 79');
    assert.strictEqual(rows[5].gen, '', 'shallow rows are indented instead');
    assert.match(rows[40].title, /עם שם ארוך מאוד שלא נכנס בשורה$/, 'the whole name on hover');

    await page.fill('#findIn', 'victoria');
    await page.keyboard.press('Enter');
    const card = await selectedCard(page);
    assert.ok(card.inside && card.namePx >= 12, JSON.stringify(card));
    assert.deepStrictEqual(ed.errors, []);
  } finally {
    await ed.close();
  }
});
