'use strict';
// The page shell: the first-run notice, About, questions and the Escape order, host failures in
// toasts, the footer's link, and no user or host text ever inserted as markup.
const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { openEditor, waitFor } = require('./page.js');
const { openOn, treeFrom } = require('./trees.js');

const settingsFile = (home) => path.join(home, '.config', 'Zorvandel', 'settings.json');
const shown = (page, id) => page.evaluate((i) => !document.getElementById(i).hidden, id);

test('first run: the notice until the terms are accepted, then About on demand', async () => {
  const ed = await openEditor({ accepted: false });
  const { page, host } = ed;
  try {
    await page.waitForSelector('#about:not([hidden])');
    assert.strictEqual(await shown(page, 'aboutX'), false, 'the notice has no ×');
    assert.strictEqual(await page.isDisabled('#start1'), true);
    await page.keyboard.press('Escape');
    assert.strictEqual(await shown(page, 'about'), true, 'Escape leaves the notice open');
    await page.check('#agree');
    assert.strictEqual(await page.isDisabled('#start1'), false);
    await page.uncheck('#agree');
    assert.strictEqual(await page.isDisabled('#start1'), true, 'unticking disables the button again');
    await page.check('#agree');
    await page.click('#start1');
    await page.waitForSelector('#about', { state: 'hidden' });
    assert.strictEqual(JSON.parse(fs.readFileSync(settingsFile(host.home), 'utf8')).accepted, true);

    await page.reload();
    await page.waitForSelector('#trees .empty');
    assert.strictEqual(await shown(page, 'about'), false, 'no notice once accepted');
    await page.click('#aboutBtn');
    assert.strictEqual(await shown(page, 'aboutX'), true);
    assert.strictEqual(await shown(page, 'firstRun'), false);
    assert.match(await page.textContent('#about'), /MIT/);
    assert.match(await page.textContent('#about'), /גרסה 1\.0\.0\./);
    await page.keyboard.press('Escape');
    assert.strictEqual(await shown(page, 'about'), false);
    assert.deepStrictEqual(ed.errors, []);
  } finally {
    await ed.close();
  }
});

test('a failed acceptance keeps the notice open with its box ticked', async () => {
  const ed = await openEditor({ accepted: false });
  const { page } = ed;
  try {
    await page.route('**/api/accept', (route) => route.fulfill({ status: 400, body: 'לא הצלחנו לשמור\n' }));
    await page.waitForSelector('#about:not([hidden])');
    await page.check('#agree');
    await page.click('#start1');
    await page.waitForSelector('#toast.bad:not([hidden])');
    assert.strictEqual(await page.textContent('#toastText'), 'לא הצלחנו לשמור');
    assert.strictEqual(await shown(page, 'about'), true);
    assert.strictEqual(await page.isChecked('#agree'), true);
    assert.strictEqual(await page.isDisabled('#start1'), false, 'the user can press again');
  } finally {
    await ed.close();
  }
});

test('Escape closes one dialog at a time: question, quick list, output, About', async () => {
  const ed = await openEditor();
  const { page } = ed;
  try {
    await page.click('#newSample');
    await page.waitForSelector('#work:not([hidden])');
    // Stack every dialog at once (clicks through the DOM, as overlays cover the buttons).
    await page.click('#aboutBtn');
    await page.evaluate(() => {
      document.getElementById('outBtn').click();
      document.querySelector('#list .lh button').click();
      document.getElementById('newEmpty').click();
    });
    await page.waitForSelector('#ask:not([hidden])');
    const open = () => page.evaluate(() => ['ask', 'listDlg', 'outDlg', 'about']
      .filter((id) => !document.getElementById(id).hidden));
    assert.deepStrictEqual(await open(), ['ask', 'listDlg', 'outDlg', 'about']);
    const expected = [['listDlg', 'outDlg', 'about'], ['outDlg', 'about'], ['about'], []];
    for (const rest of expected) {
      await page.keyboard.press('Escape');
      assert.deepStrictEqual(await open(), rest);
    }
    await page.keyboard.press('Escape');
    assert.deepStrictEqual(await open(), [], 'Escape with nothing open does nothing');
    // The cancelled question made no tree.
    assert.strictEqual(await page.textContent('#sub'), 'משפחת אבותינו · 13 נפשות · 5 דורות');
  } finally {
    await ed.close();
  }
});

test('host failures reach the user as error toasts with the host text', async () => {
  const ed = await openEditor();
  const { page } = ed;
  const cases = [
    { status: 400, body: '', text: 'שגיאה' },
    { status: 403, body: 'forbidden\n', text: 'forbidden' },
    { status: 400, body: '  הקובץ אינו עץ משפחה \n', text: 'הקובץ אינו עץ משפחה' },
  ];
  try {
    for (const c of cases) {
      await page.route('**/api/tree/new-id', (route) => route.fulfill({ status: c.status, body: c.body }));
      await page.click('#newSample');
      await page.waitForSelector('#toast.bad:not([hidden])');
      assert.strictEqual(await page.textContent('#toastText'), c.text);
      await page.click('#toastX');
      await page.unroute('**/api/tree/new-id');
    }
    assert.strictEqual(await shown(page, 'work'), false, 'no tree was made');
  } finally {
    await ed.close();
  }
});

test('a failed state call leaves the start screen without trees', async () => {
  const ed = await openEditor();
  const { page } = ed;
  try {
    await page.route('**/api/state', (route) => route.fulfill({ status: 400, body: 'אין מצב\n' }));
    await page.reload();
    await page.waitForSelector('#toast.bad:not([hidden])');
    assert.strictEqual(await page.textContent('#toastText'), 'אין מצב');
    assert.strictEqual(await page.textContent('#treesCount'), '');
    assert.strictEqual(await page.$$eval('#trees > *', (n) => n.length), 0);
    assert.strictEqual(await shown(page, 'start'), true);
  } finally {
    await ed.close();
  }
});

test('the footer link and the credit line name the same maker address', async () => {
  const ed = await openEditor();
  const { page, host } = ed;
  try {
    // The credit line's Latin names stand between isolates; the address is the last of them.
    const credit = JSON.parse(/CREDIT = (".*?");/.exec(host.html)[1]).replace(/[\u2066-\u2069]/g, '');
    const hostName = credit.slice(credit.lastIndexOf(' ') + 1);
    assert.match(hostName, /\.example$/);
    const link = await page.$eval('#maker', (a) => ({ href: a.href, target: a.target, rel: a.rel }));
    assert.strictEqual(new URL(link.href).hostname, hostName);
    assert.strictEqual(link.target, '_blank');
    assert.match(link.rel, /noopener/);
    assert.strictEqual(await page.title(), 'Zorvandel | Velmarin');
  } finally {
    await ed.close();
  }
});

test('user and host text is never inserted as markup', async () => {
  const ed = await openEditor();
  const { page, host } = ed;
  const evil = '<img src=x onerror="window.__owned=1">';
  try {
    const id = JSON.parse((await host.call('/api/tree/new-id')).body);
    const tree = {
      v: 1, id, title: evil, subtitle: evil, modified: Date.now(), style: 'scroll', layout: 'down',
      show: { dates: true, photos: true, notes: true, compact: false, stats: true, spouses: true },
      root: 'a', people: {
        a: { name: evil, honor: evil, dates: evil, note: evil, photo: '', unions: ['u'] },
        b: { name: evil, honor: '', dates: '', note: '', photo: '', unions: [] },
      },
      unions: { u: { a: 'a', b: 'b', kids: [] } },
    };
    assert.strictEqual((await host.call('/api/tree/save', JSON.stringify(tree))).status, 200);
    await page.reload();
    await page.waitForSelector('.tcard');
    // Shown as text, between the isolates that keep a Latin title in its place.
    assert.strictEqual(await page.textContent('.tcard b'), '\u2068' + evil + '\u2069');
    await page.click('.tcard');
    await page.waitForSelector('#work:not([hidden])');
    await page.waitForSelector('#canvas svg');
    assert.match(await page.textContent('#list'), /<img src=x/);
    assert.strictEqual(await page.inputValue('#det [data-f="name"]'), evil);
    assert.match(await page.textContent('#sub'), /<img src=x/);
    assert.strictEqual(await page.$$eval('img[src="x"]', (n) => n.length), 0);
    await page.waitForTimeout(200);
    assert.strictEqual(await page.evaluate(() => window.__owned), undefined);
  } finally {
    await ed.close();
  }
});

test('a toast over the work area leaves the zoom buttons clear, at the window sizes users have', async () => {
  for (const viewport of [{ width: 1024, height: 768 }, { width: 1280, height: 860 }, { width: 1920, height: 1080 }]) {
    const ed = await openOn(treeFrom('אברהם + שרה\n    יצחק\n    ישמעאל'), { viewport });
    const { page } = ed;
    try {
      const why = 'לא הצלחנו לשמור את העץ: אין מקום פנוי בדיסק שבו נמצאת התיקייה שבחרתם לעצים';
      await page.route('**/api/tree/save', (route) => route.fulfill({ status: 400, body: why + '\n' }));
      await page.fill('#tSub', 'שורה');
      await page.waitForSelector('#toast.bad:not([hidden])');
      const { toast, buttons } = await page.evaluate(() => {
        const box = (e) => {
          const r = e.getBoundingClientRect();
          return { id: e.id, left: r.left, top: r.top, right: r.right, bottom: r.bottom };
        };
        return { toast: box(document.getElementById('toast')), buttons: [...document.querySelectorAll('#stage .zoom button')].map(box) };
      });
      const size = viewport.width + '×' + viewport.height;
      for (const b of buttons) {
        const meets = b.left < toast.right && toast.left < b.right && b.top < toast.bottom && toast.top < b.bottom;
        assert.ok(!meets, size + ': the toast covers ' + (b.id || 'a zoom button'));
      }
      assert.ok(toast.top >= 0 && toast.bottom <= viewport.height, size + ': the toast is in the window');
      // Clicking a zoom button while the toast shows reaches it.
      await page.click('#zIn');
      assert.strictEqual(await page.isVisible('#toast'), true);
      assert.deepStrictEqual(ed.errors, []);
    } finally {
      await ed.close();
    }
  }
});
