'use strict';
// Earlier versions of the open tree: listed from the output dialog, seen read-only, restored, and
// the restore undone by restoring the state it kept.
const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { treeFrom, openOn, waitFor } = require('./trees.js');

const HOUR = 3600 * 1000;

test('a version seen read-only, restored, and the restore undone', async () => {
  const now = treeFrom('משה + צפורה\n    גרשום\n    אליעזר', { title: 'משפחת משה' });
  const ed = await openOn(now);
  const { page, host } = ed;
  const treeFile = path.join(host.home, '.local', 'share', 'Zorvandel', 'trees', now.id + '.json');
  const versionsDir = path.join(host.home, '.local', 'share', 'Zorvandel', 'versions', now.id);
  try {
    // Two earlier states, as the host would have kept them: a week ago, and three hours ago.
    const weekAgo = treeFrom('משה', { id: now.id, title: 'משה לבדו' });
    const hoursAgo = treeFrom('משה + צפורה\n    גרשום', { id: now.id, title: 'משפחת משה' });
    const times = [Date.now() - 7 * 24 * HOUR, Date.now() - 3 * HOUR];
    fs.mkdirSync(versionsDir, { recursive: true });
    fs.writeFileSync(path.join(versionsDir, times[0] + '.json'), JSON.stringify(weekAgo));
    fs.writeFileSync(path.join(versionsDir, times[1] + '.json'), JSON.stringify(hoursAgo));
    const original = fs.readFileSync(treeFile);

    await page.click('#outBtn');
    await page.click('#oVersions');
    await page.waitForSelector('#verDlg:not([hidden]) #verList .li');
    assert.strictEqual(await page.isHidden('#outDlg'), true);
    const rows = await page.$$eval('#verList .li', (rs) => rs.map((r) => r.querySelector('small').textContent));
    assert.deepStrictEqual(rows, ['משפחת משה · 3 נפשות', 'משה לבדו · נפש אחת'], 'newest first');
    assert.strictEqual(await page.isDisabled('#verRestore'), true);

    // Seen in the dialog's preview; the tree and the editor's own drawing stay as they are.
    await page.locator('#verList .li').nth(1).click();
    await page.waitForSelector('#verView svg');
    assert.ok((await page.textContent('#verView svg')).includes('משה לבדו'));
    assert.ok(!(await page.textContent('#verView svg')).includes('גרשום'));
    assert.ok((await page.textContent('#canvas svg')).includes('גרשום'));
    assert.match(await page.textContent('#verNote'), /^כך נראה העץ ב-/);
    assert.ok(fs.readFileSync(treeFile).equals(original), 'seeing a version changes nothing');

    await page.click('#verRestore');
    await page.waitForSelector('#verDlg', { state: 'hidden' });
    assert.strictEqual(await page.textContent('#sub'), 'משה לבדו · נפש אחת · דור אחד');
    assert.strictEqual(fs.readFileSync(treeFile, 'utf8'), JSON.stringify(weekAgo));
    const kept = fs.readdirSync(versionsDir).sort();
    assert.strictEqual(kept.length, 3, 'the state before the restore is kept');
    const newest = kept.map((n) => Number(n.slice(0, -5))).sort((a, b) => b - a)[0];
    assert.ok(fs.readFileSync(path.join(versionsDir, newest + '.json')).equals(original));

    // The restore undone from the list: the tree is again what it was, byte for byte.
    await page.click('#outBtn');
    await page.click('#oVersions');
    await page.waitForFunction(() => document.querySelectorAll('#verList .li').length === 3);
    await page.locator('#verList .li').first().click();
    await page.waitForSelector('#verRestore:not([disabled])');
    await page.click('#verRestore');
    await page.waitForSelector('#verDlg', { state: 'hidden' });
    assert.strictEqual(await page.textContent('#sub'), 'משפחת משה · 4 נפשות · 2 דורות');
    assert.ok(await waitFor(() => fs.readFileSync(treeFile).equals(original)));

    // The page's undo takes a restore back too; Escape closes the dialog.
    await page.click('#undoBtn');
    await page.waitForFunction(() => document.getElementById('sub').textContent.startsWith('משה לבדו'));
    await page.click('#outBtn');
    await page.click('#oVersions');
    await page.waitForSelector('#verDlg:not([hidden])');
    await page.keyboard.press('Escape');
    await page.waitForSelector('#verDlg', { state: 'hidden' });
    assert.deepStrictEqual(ed.errors, []);
  } finally {
    await ed.close();
  }
});
