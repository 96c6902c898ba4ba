'use strict';
// A tree sent to a relative comes back: the sample tree exported, changed as a relative would
// change it, imported, recognised as a copy of the stored tree and merged into it; one difference
// taken, the merge undone and done again; then the same file merged once more, changing nothing.
const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { openEditor, storedTrees, waitFor } = require('./page.js');
const { hideToast, nextToast } = require('./trees.js');

const outFolder = (home) => path.join(home, 'Documents', 'עצי משפחה');
const idOf = (t, name) => Object.keys(t.people).find((id) => t.people[id].name === name);
const family = (t) => JSON.stringify([t.root, t.people, t.unions]);

// What the relative does: a branch under ישמעאל (a wife, a son, a grandson), the dates of יצחק,
// and a longer name for רבקה.
function asRelativeChangesIt(t) {
  const person = (id, name) => { t.people[id] = { name, honor: '', dates: '', note: '', photo: '', unions: [] }; };
  const y = idOf(t, 'ישמעאל');
  person('rel1', 'מחלת');
  person('rel2', 'נביות');
  person('rel3', 'קדר');
  t.unions.relu1 = { a: y, b: 'rel1', kids: ['rel2'] };
  t.people[y].unions.push('relu1');
  t.unions.relu2 = { a: 'rel2', b: '', kids: ['rel3'] };
  t.people.rel2.unions.push('relu2');
  t.people[idOf(t, 'יצחק')].dates = 'תרנ"ח';
  t.people[idOf(t, 'רבקה')].name = 'רבקה בת בתואל';
  t.modified = Date.UTC(2024, 4, 12, 12);
  return t;
}

test('a relative\'s copy merged back into the tree it came from', async () => {
  const ed = await openEditor();
  const { page, host } = ed;
  page.setDefaultTimeout(10000);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvandel-merge-'));
  try {
    await page.click('#newSample');
    await page.waitForSelector('#work:not([hidden]) #canvas svg');
    const [stored] = await waitFor(() => storedTrees(host.home).length === 1 && storedTrees(host.home));
    const mine = family(stored);

    await page.click('#outBtn');
    await page.click('#oShare');
    const sent = path.join(outFolder(host.home), 'משפחת אבותינו.etz');
    assert.ok(await waitFor(() => fs.existsSync(sent)), 'exported');
    await page.keyboard.press('Escape');
    const returned = path.join(dir, 'משפחת אבותינו.etz');
    fs.writeFileSync(returned, JSON.stringify(asRelativeChangesIt(JSON.parse(fs.readFileSync(sent, 'utf8')))));

    const importAndMerge = async (shared) => {
      await hideToast(page);
      await page.setInputFiles('#importFile', returned);
      await page.waitForSelector('#backDlg:not([hidden])');
      const choices = await page.$$eval('#backList button', (bs) => bs.map((b) => b.textContent));
      assert.deepStrictEqual(choices, ['מיזוג לתוך "משפחת אבותינו"בשני העצים: ' + shared + ' נפשות', 'פתיחה כעץ חדש']);
      assert.strictEqual(await page.evaluate(() => document.activeElement.textContent.startsWith('מיזוג')), true);
      await page.click('#backList button >> nth=0');
      await page.waitForSelector('#mergeDlg:not([hidden])');
      return {
        toast: (await nextToast(page)).text,
        summary: await page.$$eval('#mergeSum p', (ps) => ps.map((p) => p.textContent)),
        rows: await page.$$eval('#mergeRows tr', (trs) => trs.map((tr) => [...tr.cells].slice(0, 4).map((c) => c.textContent))),
        marked: await page.$$eval('#list .li.isnew b', (bs) => bs.map((b) => b.textContent)),
      };
    };

    const first = await importAndMerge(13);
    assert.strictEqual(first.toast, 'מיזגנו לעץ את הקובץ "משפחת אבותינו" מ-12.5.2024');
    assert.deepStrictEqual(first.summary, ['נוספו לעץ: 3 נפשות ו-2 משפחות.', 'פרטים שהיו ריקים אצלכם והושלמו מהקובץ: 1.',
      'פרטים שונים בקובץ: 1. השארנו את שלכם, ואפשר לקחת את מה שבקובץ.']);
    assert.deepStrictEqual(first.rows, [['רבקה', 'שם', 'רבקה', 'רבקה בת בתואל']]);
    assert.deepStrictEqual(first.marked, ['נביות', 'קדר']);
    assert.strictEqual(storedTrees(host.home).length, 1, 'nothing was imported as a new tree');
    const merged = await waitFor(() => {
      const t = storedTrees(host.home)[0];
      return idOf(t, 'קדר') && t;
    });
    assert.ok(merged, 'the merge is saved');
    assert.strictEqual(merged.people[idOf(merged, 'יצחק')].dates, 'תרנ"ח');
    assert.strictEqual(merged.people[idOf(merged, 'רבקה')].name, 'רבקה');
    assert.match(await page.textContent('#sub'), /16 נפשות · 5 דורות/);

    // Taking one difference is an edit of its own.
    await page.click('#mergeRows button');
    assert.strictEqual(await page.textContent('#mergeRows button'), 'נלקח ✓');
    assert.ok(await waitFor(() => idOf(storedTrees(host.home)[0], 'רבקה בת בתואל')), 'taken and saved');
    await page.click('#mergeOk');
    assert.strictEqual(await page.isHidden('#mergeDlg'), true);

    // Two undos take back the difference and then the whole merge.
    await page.click('#undoBtn');
    await page.click('#undoBtn');
    await page.waitForFunction(() => /13 נפשות · 5 דורות/.test(document.getElementById('sub').textContent));
    assert.ok(await waitFor(() => family(storedTrees(host.home)[0]) === mine), 'back to the tree before the merge');

    // Merged again after the undo: the same report, and the tree as after the first merge.
    const again = await importAndMerge(13);
    assert.deepStrictEqual([again.summary, again.rows, again.marked], [first.summary, first.rows, first.marked]);
    const mergedAgain = await waitFor(() => {
      const t = storedTrees(host.home)[0];
      return idOf(t, 'קדר') && t;
    });
    assert.strictEqual(family(mergedAgain), family(merged));
    await page.click('#mergeOk');

    // The same file once more: nothing new, the difference still shown, the tree untouched.
    const undoDepth = await page.evaluate(() => document.getElementById('undoBtn').hidden);
    const before = JSON.stringify(storedTrees(host.home)[0]);
    const third = await importAndMerge(16);
    assert.deepStrictEqual(third.summary, ['אין בקובץ אנשים חדשים.',
      'פרטים שונים בקובץ: 1. השארנו את שלכם, ואפשר לקחת את מה שבקובץ.']);
    assert.deepStrictEqual(third.marked, []);
    await page.click('#mergeOk');
    await new Promise((r) => setTimeout(r, 1000));   // past the save's debounce
    assert.strictEqual(JSON.stringify(storedTrees(host.home)[0]), before);
    assert.strictEqual(await page.evaluate(() => document.getElementById('undoBtn').hidden), undoDepth);
    assert.match(await page.textContent('#sub'), /16 נפשות · 5 דורות/);
    assert.deepStrictEqual(ed.errors, []);
  } finally {
    await ed.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
