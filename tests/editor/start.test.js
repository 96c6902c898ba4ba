'use strict';
// The start screen and the life of a tree: the grid of stored trees, deleting, the three ways to
// start, opening, importing by chooser and by drop, and the remembered tree.
const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { openEditor, storedTrees, storedTree, waitFor } = require('./page.js');
const { hideToast, nextToast } = require('./trees.js');

const treesDir = (home) => path.join(home, '.local', 'share', 'Zorvandel', 'trees');
const settings = (home) => JSON.parse(fs.readFileSync(path.join(home, '.config', 'Zorvandel', 'settings.json'), 'utf8'));

// The header's line of a tree just opened: its count follows the drawing's first frame.
async function summary(page, text) {
  await page.waitForFunction((t) => document.getElementById('sub').textContent === t, text);
  assert.strictEqual(await page.textContent('#sub'), text);
}

function treeDoc(id, title, names) {
  const people = {};
  const unions = {};
  names.forEach((name, i) => {
    people['p' + i] = { name, honor: '', dates: '', note: '', photo: '', unions: [] };
  });
  if (names.length > 1) {
    people.p0.unions = ['u0'];
    unions.u0 = { a: 'p0', b: '', kids: names.slice(1).map((_, i) => 'p' + (i + 1)) };
  }
  return { v: 1, id, title, subtitle: '', modified: Date.now(), style: 'royal', layout: 'down',
    show: { dates: true, photos: true, notes: false, compact: true, stats: true, spouses: true },
    root: names.length ? 'p0' : '', people, unions };
}

async function saveTree(host, title, names) {
  const id = JSON.parse((await host.call('/api/tree/new-id')).body);
  const res = await host.call('/api/tree/save', JSON.stringify(treeDoc(id, title, names)));
  assert.strictEqual(res.status, 200);
  return id;
}

test('the grid of trees: empty, then three cards; deleting asks first and never opens', async () => {
  const ed = await openEditor();
  const { page, host } = ed;
  try {
    await page.waitForSelector('#trees .empty');
    assert.strictEqual(await page.textContent('#trees .empty'), 'עדיין אין עצים. בחרו למעלה איך להתחיל.');
    assert.strictEqual(await page.textContent('#treesCount'), '');
    // With no tree to open, the page's requests on loading all succeed: the browser logs a failed one.
    const failed = [];
    page.on('response', (r) => { if (r.status() >= 400) failed.push(r.status() + ' ' + r.url()); });
    await page.reload();
    await page.waitForSelector('#trees .empty');
    await page.waitForLoadState('networkidle');
    assert.deepStrictEqual(failed, []);

    await saveTree(host, 'משפחת לוי', ['לוי', 'גרשון', 'קהת']);
    const untitled = await saveTree(host, '', ['ראובן']);
    await saveTree(host, 'משפחת כהן', ['אהרן']);
    await page.reload();
    await page.waitForSelector('.tcard');
    assert.strictEqual(await page.textContent('#treesCount'), '(3)');
    const cards = await page.$$eval('.tcard', (cs) => cs.map((c) => ({
      title: c.querySelector('b').textContent, line: c.querySelector('small').textContent,
      del: c.querySelector('button.x').getAttribute('aria-label'),
      // Opening and deleting are two buttons side by side, neither inside the other.
      opener: !!c.querySelector('button.topen b') && !c.querySelector('button button') })));
    assert.deepStrictEqual(cards.map((c) => c.title).sort(), ['משפחת כהן', 'משפחת לוי', 'עץ בלי כותרת'].sort());
    assert.ok(cards.every((c) => c.opener));
    const levi = cards.find((c) => c.title === 'משפחת לוי');
    assert.match(levi.line, /^3 נפשות · \d{1,2}\.\d{1,2}\.\d{4}$/);
    assert.strictEqual(cards.find((c) => c.title === 'עץ בלי כותרת').del, 'מחיקת העץ');
    assert.strictEqual(levi.del, 'מחיקת משפחת לוי');

    // Enter on the delete button asks, and does not open the tree.
    const untitledCard = page.locator('.tcard', { hasText: 'עץ בלי כותרת' });
    await untitledCard.locator('button.x').focus();
    await page.keyboard.press('Enter');
    await page.waitForSelector('#ask:not([hidden])');
    assert.strictEqual(await page.textContent('#askT'), 'מחיקת העץ');
    assert.strictEqual(await page.textContent('#askP'),
      '"העץ" יימחק מהתוכנה. אפשר יהיה לשחזר אותו מ"עצים שנמחקו" במשך 30 יום. ' +
      'קבצים ששמרתם (PDF, תמונות, קבצי שיתוף) לא יימחקו.');
    await page.click('#askNo');
    assert.ok(fs.existsSync(path.join(treesDir(host.home), untitled + '.json')), 'cancel keeps the tree');
    await untitledCard.locator('button.x').click();
    await page.click('#askYes');
    await page.waitForSelector('#toast:not([hidden])');
    assert.strictEqual(await page.textContent('#toastText'), 'העץ נמחק');
    assert.strictEqual(await page.textContent('#treesCount'), '(2)');
    assert.ok(!fs.existsSync(path.join(treesDir(host.home), untitled + '.json')));
    assert.strictEqual(await page.isHidden('#work'), true, 'deleting never opened the tree');

    // Enter on the card's own button opens it.
    await page.locator('.tcard', { hasText: 'משפחת לוי' }).locator('button.topen').focus();
    await page.keyboard.press('Enter');
    await page.waitForSelector('#work:not([hidden])');
    await summary(page, 'משפחת לוי · 3 נפשות · 2 דורות');
    assert.deepStrictEqual(ed.errors, []);
  } finally {
    await ed.close();
  }
});

test('a deleted tree comes back from the toast and from the list; purging asks its own question', async () => {
  const ed = await openEditor();
  const { page, host } = ed;
  // A title in two scripts, which the texts naming it keep between isolates, its quotes in place.
  const title = 'משפחת Levi';
  const shown = '\u2068' + title + '\u2069';
  try {
    const id = await saveTree(host, title, ['לוי', 'גרשון', 'קהת']);
    const file = path.join(treesDir(host.home), id + '.json');
    const deletedDir = path.join(host.home, '.local', 'share', 'Zorvandel', 'deleted');
    const bytes = fs.readFileSync(file);
    await page.reload();
    await page.waitForSelector('.tcard');
    assert.strictEqual(await page.isHidden('#deleted'), true, 'nothing deleted, nothing shown');
    const card = page.locator('.tcard', { hasText: title });
    const remove = async () => {
      await card.locator('button.x').click();
      await page.click('#askYes');
      await page.waitForSelector('#deleted:not([hidden])');
      assert.ok(!fs.existsSync(file));
    };

    await remove();
    assert.strictEqual(await page.textContent('#toastText'), 'העץ נמחק');
    assert.strictEqual(await page.textContent('#deletedBtn'), 'עצים שנמחקו (1)');
    await page.click('#toastBtns button:text-is("ביטול")');
    await page.waitForSelector('#deleted', { state: 'hidden' });
    assert.ok(fs.readFileSync(file).equals(bytes), 'back from the toast byte for byte');
    assert.strictEqual(await card.count(), 1);

    await remove();
    assert.strictEqual(await page.isHidden('#deletedList'), true);
    await page.click('#deletedBtn');
    const row = page.locator('#deletedList .drow');
    assert.strictEqual(await row.locator('b').textContent(), shown);
    assert.match(await row.locator('small').textContent(), /^3 נפשות · נמחק ב-\d{1,2}\.\d{1,2}\.\d{4}$/);
    await row.locator('button', { hasText: 'שחזור' }).click();
    await page.waitForSelector('#deleted', { state: 'hidden' });
    assert.ok(fs.readFileSync(file).equals(bytes), 'back from the list byte for byte');
    assert.strictEqual(await page.textContent('#toastText'), 'העץ "' + shown + '" חזר לעצים שלכם');
    assert.strictEqual(await card.count(), 1);

    await remove();
    await row.locator('button', { hasText: 'מחיקה לצמיתות' }).click();
    await page.waitForSelector('#ask:not([hidden])');
    assert.strictEqual(await page.textContent('#askT'), 'מחיקה לצמיתות');
    assert.strictEqual(await page.textContent('#askP'), '"' + shown + '" יימחק לצמיתות, ואי אפשר יהיה לשחזר אותו.');
    await page.click('#askNo');
    assert.strictEqual(fs.readdirSync(deletedDir).length, 1, 'cancel keeps it');
    await row.locator('button', { hasText: 'מחיקה לצמיתות' }).click();
    await page.click('#askYes');
    await page.waitForSelector('#deleted', { state: 'hidden' });
    assert.deepStrictEqual(fs.readdirSync(deletedDir), []);
    assert.deepStrictEqual(ed.errors, []);
  } finally {
    await ed.close();
  }
});

test('the sample tree, in the preferred style', async () => {
  const ed = await openEditor();
  const { page, host } = ed;
  try {
    await host.call('/api/prefs', { last: '', prefs: { style: 'modern' } });
    await page.reload();
    await page.click('#newSample');
    await page.waitForSelector('#work:not([hidden])');
    assert.strictEqual(await page.textContent('#sub'), 'משפחת אבותינו · 13 נפשות · 5 דורות');
    assert.strictEqual(await page.isVisible('#homeBtn'), true);
    assert.strictEqual(await page.isVisible('#outBtn'), true);
    assert.strictEqual(await page.isHidden('#undoBtn'), true);
    const tree = await waitFor(() => storedTrees(host.home)[0]);
    assert.strictEqual(tree.title, 'משפחת אבותינו');
    assert.strictEqual(tree.subtitle, 'עץ לדוגמה. אפשר למחוק ולהתחיל לבנות את שלכם');
    assert.strictEqual(tree.style, 'modern');
    assert.strictEqual(Object.keys(tree.people).length, 13);
    const names = await page.$$eval('#list .li b', (bs) => bs.map((b) => b.textContent));
    assert.deepStrictEqual(names, ['אברהם', 'יצחק', 'יעקב', 'יוסף', 'מנשה', 'אפרים', 'בנימין', 'עשו', 'ישמעאל']);
    assert.strictEqual(settings(host.home).last, tree.id, 'the open tree is remembered');
  } finally {
    await ed.close();
  }
});

test('a new tree from the father\'s name', async () => {
  const ed = await openEditor();
  const { page, host } = ed;
  const cases = [
    { answer: 'אברהם כהן ז"ל (1900)', name: 'אברהם כהן', honor: 'ז"ל', title: 'משפחת כהן' },
    { answer: 'יעקב', name: 'יעקב', honor: '', title: 'משפחת יעקב' },
    { answer: '', name: '', honor: '', title: '' },
  ];
  try {
    await page.waitForSelector('#trees .empty');
    await page.click('#newEmpty');
    await page.click('#askNo');
    assert.strictEqual(await page.isHidden('#work'), true, 'cancel makes no tree');
    for (const c of cases) {
      await page.click('#newEmpty');
      await page.waitForSelector('#ask:not([hidden])');
      await page.waitForFunction(() => document.activeElement.id === 'askIn');
      await page.keyboard.type(c.answer);
      await page.keyboard.press('Enter');
      await page.waitForSelector('#work:not([hidden])');
      // The mother's name is asked for next: her field has the focus.
      await page.waitForFunction(() => document.activeElement.dataset.f === 'spouse');
      const tree = await waitFor(() => storedTrees(host.home).find((t) => t.title === c.title &&
        t.people[t.root] && t.people[t.root].name === c.name));
      assert.ok(tree, JSON.stringify(c));
      assert.strictEqual(tree.people[tree.root].honor, c.honor);
      assert.strictEqual(tree.people[tree.root].dates, '', 'the bracketed part is dropped');
      assert.strictEqual(tree.people[tree.root].unions.length, 1);
      await page.click('#homeBtn');
      await page.waitForSelector('#start:not([hidden])');
    }
  } finally {
    await ed.close();
  }
});

test('importing by the chooser and by drop; the page refuses what is too large', async () => {
  const ed = await openEditor();
  const { page, host } = ed;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvandel-import-'));
  try {
    const file = path.join(dir, 'לוי.etz');
    fs.writeFileSync(file, JSON.stringify(treeDoc('0000000000000000', 'משפחת לוי', ['לוי', 'גרשון'])));
    await page.waitForSelector('#trees .empty');
    await page.setInputFiles('#importFile', file);
    await page.waitForSelector('#work:not([hidden])');
    assert.strictEqual(await page.textContent('#toastText'), 'העץ "משפחת לוי" נוסף לעצים שלכם');
    assert.strictEqual(await page.inputValue('#importFile'), '', 'the chooser is cleared');
    assert.strictEqual(storedTrees(host.home).length, 1);

    // Dropped on the open tree: its pending edit is saved, and the new copy opens in its place.
    const first = storedTrees(host.home)[0].id;
    await page.fill('#tTitle', 'משפחת לוי הגדולה');
    const drop = (name, size, content) => page.evaluate(([n, s, c]) => {
      const dt = new DataTransfer();
      dt.items.add(new File([c !== null ? c : new Uint8Array(s)], n));
      dt.items.add(new File(['{}'], 'second.etz'));
      window.dispatchEvent(new DragEvent('dragenter', { dataTransfer: dt }));
      const dragging = document.body.classList.contains('dragging');
      window.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, cancelable: true }));
      return dragging && !document.body.classList.contains('dragging');
    }, [name, size, content]);
    assert.ok(await drop('COPY.ETZ', 0, fs.readFileSync(file, 'utf8')));
    // The same people as the open tree: the page asks before it stores anything.
    await page.waitForSelector('#backDlg:not([hidden])');
    assert.strictEqual(storedTrees(host.home).length, 1);
    await page.click('#backList button:text-is("פתיחה כעץ חדש")');
    // The page's header still shows the old title until its light redraw, so the copy is known
    // to be open by the settings: the page remembers it only after the first tree's save is answered.
    const copy = await waitFor(() => storedTrees(host.home).map((t) => t.id).find((id) => id !== first));
    assert.ok(copy);
    assert.ok(await waitFor(() => settings(host.home).last === copy), 'the copy opens');
    await page.waitForFunction(() => /^משפחת לוי ·/.test(document.getElementById('sub').textContent));
    assert.strictEqual(storedTree(host.home, first).title, 'משפחת לוי הגדולה');
    assert.strictEqual(storedTrees(host.home).length, 2, 'only the first dropped file counts');

    // A 40 MB upload can keep a slow machine busy past the toast's own timer: each toast is
    // read by its text, not by its being on screen.
    await hideToast(page);
    await drop('big.etz', 40000001, null);
    assert.deepStrictEqual(await nextToast(page), { text: 'הקובץ גדול מדי', bad: true });
    await hideToast(page);
    await drop('big.etz', 40000000, null);
    assert.deepStrictEqual(await nextToast(page), { text: 'הקובץ אינו עץ משפחה', bad: true },
      'exactly 40,000,000 bytes reach the host');
    await hideToast(page);
    await drop('photo.gif', 0, 'GIF89a');
    assert.deepStrictEqual(await nextToast(page),
      { text: 'אפשר לגרור לכאן קובץ עץ משפחה (\u200e.etz), או תמונה של האדם שנבחר', bad: true });
    assert.strictEqual(storedTrees(host.home).length, 2);
  } finally {
    await ed.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('the remembered tree reopens; one deleted outside the program leaves the start screen', async () => {
  const ed = await openEditor();
  const { page, host } = ed;
  try {
    const id = await saveTree(host, 'משפחת לוי', ['לוי', 'גרשון']);
    await page.reload();
    await page.click('.tcard');
    await page.waitForSelector('#work:not([hidden])');
    await waitFor(() => settings(host.home).last === id);
    await page.reload();
    await page.waitForSelector('#work:not([hidden])');
    await summary(page, 'משפחת לוי · 2 נפשות · 2 דורות');

    fs.rmSync(path.join(treesDir(host.home), id + '.json'));
    await page.reload();
    await page.waitForSelector('#trees .empty');
    assert.strictEqual(await page.isHidden('#work'), true);
    await waitFor(() => !settings(host.home).last);
    assert.strictEqual(settings(host.home).last || '', '', 'the remembered tree is cleared');
  } finally {
    await ed.close();
  }
});

test('the remembered tree opens with one request each for the state and the tree, the start screen never in between', async () => {
  const ed = await openEditor();
  const { page, host } = ed;
  try {
    const id = await saveTree(host, 'משפחת לוי', ['לוי', 'גרשון', 'קהת']);
    await host.call('/api/prefs', { last: id });
    // Whether the start screen was ever laid out, looked at on every change of the page and frame.
    await page.addInitScript(() => {
      window.startShown = false;
      const look = () => {
        const start = document.getElementById('start');
        if (start && start.getClientRects().length) window.startShown = true;
      };
      new MutationObserver(look).observe(document, { childList: true, subtree: true, attributes: true });
      const frame = () => { look(); requestAnimationFrame(frame); };
      requestAnimationFrame(frame);
    });
    const asked = [];
    page.on('request', (r) => { if (r.url().includes('/api/')) asked.push(new URL(r.url()).pathname); });
    await page.reload();
    // The drawing first, then the people list and the chosen person's details.
    await page.waitForSelector('#canvas svg');
    await page.waitForSelector('#list .li');
    assert.strictEqual(await page.textContent('#det h2'), 'לוי');
    assert.strictEqual(await page.textContent('#sub'), 'משפחת לוי · 3 נפשות · 2 דורות');
    assert.strictEqual(await page.isHidden('#busy'), true);
    assert.strictEqual(await page.evaluate(() => window.startShown), false);
    assert.deepStrictEqual(asked.filter((p) => p === '/api/state' || p === '/api/tree'), ['/api/state', '/api/tree']);
  } finally {
    await ed.close();
  }
});

test('a remembered tree that cannot be read leaves the start screen with its trees, and says why', async () => {
  const ed = await openEditor();
  const { page, host } = ed;
  try {
    const id = await saveTree(host, 'משפחת לוי', ['לוי']);
    await host.call('/api/prefs', { last: id });
    await page.route('**/api/tree', (route) => route.fulfill({ status: 400, body: 'הקובץ פגום\n' }));
    await page.reload();
    assert.deepStrictEqual(await nextToast(page), { text: 'הקובץ פגום', bad: true });
    assert.strictEqual(await page.isHidden('#start'), false);
    assert.strictEqual(await page.isHidden('#work'), true);
    assert.strictEqual(await page.isHidden('#busy'), true);
    assert.strictEqual(await page.$$eval('#trees .tcard', (cards) => cards.length), 1);
  } finally {
    await ed.close();
  }
});

test('a tree file missing members opens cleanly and keeps what it has', async () => {
  const ed = await openEditor();
  const { page, host } = ed;
  try {
    const id = JSON.parse((await host.call('/api/tree/new-id')).body);
    const sparse = { id, title: 'חלקי', root: 'a', people: { a: { name: 'אדם', unions: ['u'] }, b: {} },
      unions: { u: { a: 'a', b: 'b' } }, extra: 'נשמר' };
    fs.mkdirSync(treesDir(host.home), { recursive: true });
    fs.writeFileSync(path.join(treesDir(host.home), id + '.json'), JSON.stringify(sparse));
    await page.reload();
    await page.click('.tcard');
    await page.waitForSelector('#canvas svg');
    await summary(page, 'חלקי · 2 נפשות · דור אחד');
    assert.strictEqual(await page.inputValue('#det [data-f="name"]'), 'אדם');
    await page.click('#layoutChips [data-v="fan"]');
    const saved = await waitFor(() => { const t = storedTree(host.home, id); return t && t.layout === 'fan' && t; });
    assert.strictEqual(saved.extra, 'נשמר');
    assert.strictEqual(saved.style, 'scroll');
    assert.deepStrictEqual(saved.unions.u.kids, []);
    assert.strictEqual(saved.people.b.name, '');
    assert.deepStrictEqual(ed.errors, []);
  } finally {
    await ed.close();
  }
});
