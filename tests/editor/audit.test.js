'use strict';
// Every screen and dialog of the page audited by axe-core in the real browser: no serious or
// critical finding (nested buttons, names that differ from the visible text, skipped heading
// levels, unlabelled controls, contrast).
const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { openEditor } = require('./page.js');
const { treeFrom, writeHome } = require('./trees.js');
const { ADDRESS } = require('./page.js');

const AXE = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

// Two families in one file, so the page offers the choice between them.
const GEDCOM = ['0 HEAD', '1 CHAR UTF-8', '1 GEDC', '2 VERS 5.5.1',
  '0 @I1@ INDI', '1 NAME יעקב /לוי/', '0 @I2@ INDI', '1 NAME לאה //', '0 @I3@ INDI', '1 NAME ראובן /לוי/',
  '0 @F1@ FAM', '1 HUSB @I1@', '1 WIFE @I2@', '1 CHIL @I3@',
  '0 @I5@ INDI', '1 NAME David /Cohen/', '0 @I7@ INDI', '1 NAME שלמה /כהן/',
  '0 @F2@ FAM', '1 HUSB @I5@', '1 CHIL @I7@', '0 TRLR', ''].join('\n');

async function audit(page, what) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.addScriptTag({ content: AXE });
  const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
  const bad = result.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => v.id + ' (' + v.impact + '): ' + v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(' | '));
  assert.deepStrictEqual(bad, [], what);
}

test('no serious or critical axe finding on any screen or dialog', async () => {
  const tree = treeFrom(['David Cohen ז"ל + Mary Johanna', '    יצחק + רבקה (1950 - 2020)', '    ישמעאל'].join('\n'),
    { title: 'משפחת Cohen', show: { dates: true, stats: true } });
  const home = writeHome([tree]);
  // Not yet accepted, so the first-run notice shows.
  fs.writeFileSync(path.join(home, '.config', 'Zorvandel', 'settings.json'), JSON.stringify({ accepted: false }));
  const ed = await openEditor({ home, accepted: false, viewport: { width: 1280, height: 860 } });
  const { page, host } = ed;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvandel-audit-'));
  try {
    await page.waitForSelector('#about:not([hidden])');
    await audit(page, 'the first-run notice');
    await page.check('#agree');
    await page.click('#start1');
    await page.waitForSelector('.tcard');
    await audit(page, 'the start screen with a stored tree');
    await page.click('.tcard .x');
    await page.waitForSelector('#ask:not([hidden])');
    await audit(page, 'the delete question');
    await page.keyboard.press('Escape');

    await page.click('.tcard .topen');
    await page.waitForSelector('#work:not([hidden]) #canvas svg');
    await audit(page, 'the work area');
    await page.click('#list .lh button');
    await audit(page, 'the quick list');
    await page.keyboard.press('Escape');
    await page.click('#outBtn');
    await audit(page, 'the output dialog');
    await page.keyboard.press('Escape');
    await page.click('#aboutBtn');
    await audit(page, 'About');
    await page.keyboard.press('Escape');

    const file = path.join(dir, 'two.ged');
    fs.writeFileSync(file, GEDCOM);
    await page.click('#homeBtn');
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#importGedBtn')]);
    await chooser.setFiles(file);
    await page.waitForSelector('#toastBtns button');
    await page.click('#toastBtns button');
    await page.waitForSelector('#famDlg:not([hidden])');
    await audit(page, 'the choice of family');
    await page.keyboard.press('Escape');

    // The print window the printing button opens.
    const job = { svg: await page.evaluate(() => document.getElementById('canvas').innerHTML), w: 210, h: 297, margin: 8, title: 'x' };
    const reply = JSON.parse((await host.call('/api/print', job)).body);
    const print = await ed.browser.page.context().newPage();
    await print.goto(new URL(reply.url.replace('&auto=1', ''), ADDRESS).href);
    await audit(print, 'the print window');
    await print.close();
    assert.deepStrictEqual(ed.errors, []);
  } finally {
    await ed.close();
  }
});
