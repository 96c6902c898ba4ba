'use strict';
// The family's calendar in the real browser against the real host: the dialog on the sample tree
// and on a family imported from a GEDCOM file with Hebrew death dates (the days checked against an
// independent implementation of the calendar), the people whose dates could not be read, the list
// printed on A4 sheets, and the file for the phone's calendar.
const { test, before } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { openEditor, waitFor } = require('./page.js');
const { treeFrom, openOn, nextToast, hideToast } = require('./trees.js');

let hebcal;
before(async () => { hebcal = await import('@hebcal/core'); });

const GEDCOM = ['0 HEAD', '1 CHAR UTF-8', '1 GEDC', '2 VERS 5.5.1',
  '0 @I1@ INDI', '1 NAME משה /כהן/', '1 BIRT', '2 DATE 1 JAN 1900', '1 DEAT', '2 DATE @#DHEBREW@ 22 ADR 5745',
  '0 @I2@ INDI', '1 NAME רחל /כהן/', '1 DEAT', '2 DATE @#DHEBREW@ 14 ADS 5784',
  '0 @I3@ INDI', '1 NAME דוד /כהן/', '1 BIRT', '2 DATE ABT 1950',
  '0 @I4@ INDI', '1 NAME שרה /כהן/', '1 BIRT', '2 DATE 15 MAR 1985',
  '0 @F1@ FAM', '1 HUSB @I1@', '1 WIFE @I2@', '1 CHIL @I3@', '1 CHIL @I4@',
  '0 TRLR', ''].join('\r\n');

const WEEKDAYS = ['ראשון', 'שני', 'שלישי', 'רביעי', 'חמישי', 'שישי', 'שבת'];

function civil(date) {
  return date.getDate() + '.' + (date.getMonth() + 1) + '.' + date.getFullYear();
}

// The next day of each anniversary from today (the host's clock runs in UTC), by the independent
// calendar: [civil date, weekday, name, occasion, years], in date order.
function comingDays(people) {
  const { HDate, HebrewCalendar } = hebcal;
  const now = new Date();
  const today = new HDate(new Date(now.getUTCFullYear(), now.getUTCMonth(), now.getUTCDate()));
  const end = HebrewCalendar.getBirthdayOrAnniversary(today.getFullYear() + 1, today).abs();
  const rows = [];
  for (const p of people) {
    const origin = new HDate(p.date);
    for (const y of [today.getFullYear(), today.getFullYear() + 1]) {
      if (y <= origin.getFullYear()) continue;
      const day = p.occasion === 'יארצייט' ? HebrewCalendar.getYahrzeit(y, origin) : HebrewCalendar.getBirthdayOrAnniversary(y, origin);
      if (day.abs() < today.abs() || day.abs() >= end) continue;
      const years = y - origin.getFullYear();
      rows.push({ abs: day.abs(), cells: [civil(day.greg()), 'יום ' + WEEKDAYS[day.greg().getDay()], p.name, p.occasion,
        years === 1 ? 'שנה' : years === 2 ? 'שנתיים' : years + ' שנים'] });
    }
  }
  return rows.sort((a, b) => a.abs - b.abs).map((r) => r.cells);
}

const shownDays = (page) => page.$$eval('#calDays tbody tr:not(.mon)', (rows) =>
  rows.map((r) => [...r.children].slice(1).map((td) => td.textContent)));
const focusInside = (page) => page.evaluate(() => document.getElementById('calDlg').contains(document.activeElement));

async function openCalendar(page) {
  await page.click('#calBtn');
  await page.waitForSelector('#calDlg:not([hidden])');
  await page.waitForFunction(() => document.activeElement === document.getElementById('calTabDays'));
}

test('the dialog on the sample tree keeps the keyboard inside and gives it back when closed', async () => {
  const ed = await openEditor();
  const { page } = ed;
  try {
    await page.waitForSelector('#trees .empty');
    assert.ok(await page.$eval('#calBtn', (b) => b.hidden), 'no calendar without a tree');
    await page.click('#newSample');
    await page.waitForSelector('#work:not([hidden]) #canvas svg');
    await page.focus('#calBtn');
    await openCalendar(page);
    assert.strictEqual(await page.textContent('#calDays'), 'אין בשנה הקרובה יארצייט או יום הולדת עברי מתוך התאריכים שבעץ.');
    assert.strictEqual(await page.textContent('#calTabUnread'), 'תאריכים שלא נקראו (0)');
    for (let i = 0; i < 8; i++) {
      await page.keyboard.press('Tab');
      assert.ok(await focusInside(page), 'Tab stays in the dialog');
    }
    await page.focus('#calX');
    await page.keyboard.press('Shift+Tab');
    assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'calIcs', 'Shift+Tab from the first goes to the last');
    await page.keyboard.press('Escape');
    assert.ok(await page.$eval('#calDlg', (d) => d.hidden));
    assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'calBtn');
    // Escape closed only the calendar: the page behind is as it was.
    assert.ok(!(await page.$eval('#work', (w) => w.hidden)));
    assert.deepStrictEqual(ed.errors, []);
  } finally {
    await ed.close();
  }
});

test('a GEDCOM family with Hebrew death dates shows the coming year on the right days, prints and goes to the phone', async () => {
  const ed = await openEditor();
  const { page, host, browser } = ed;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvandel-cal-'));
  try {
    const file = path.join(dir, 'cohen.ged');
    fs.writeFileSync(file, GEDCOM);
    await page.waitForSelector('#trees .empty');
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#importGedBtn')]);
    await chooser.setFiles(file);
    await page.waitForFunction(() => /^משפחת כהן ·/.test(document.getElementById('sub').textContent));

    await openCalendar(page);
    const want = comingDays([
      { name: 'משה כהן', occasion: 'יום הולדת עברי', date: new Date(1900, 0, 1) },
      { name: 'משה כהן', occasion: 'יארצייט', date: new hebcal.HDate(22, 12, 5745) },
      { name: 'רחל כהן', occasion: 'יארצייט', date: new hebcal.HDate(14, 13, 5784) },
      { name: 'שרה כהן', occasion: 'יום הולדת עברי', date: new Date(1985, 2, 15) },
    ]);
    assert.strictEqual(want.length, 4);
    const shown = await shownDays(page);
    assert.deepStrictEqual(shown, want);
    // Each row's Hebrew date is in the month of the heading above it.
    const months = await page.$$eval('#calDays tbody tr', (rows) => {
      let month = '';
      return rows.map((r) => {
        if (r.classList.contains('mon')) month = r.textContent;
        else return r.firstElementChild.textContent.split(' ב').slice(1).join(' ב') === month;
      }).filter((v) => v !== undefined);
    });
    assert.deepStrictEqual(months, [true, true, true, true]);

    // The person whose dates cannot be read: shown with the text, and a click selects them.
    await page.click('#calTabUnread');
    assert.ok(await page.$eval('#calDays', (d) => d.hidden));
    assert.strictEqual(await page.textContent('#calTabUnread'), 'תאריכים שלא נקראו (1)');
    assert.strictEqual(await page.textContent('#calUnread .li'), 'דוד כהןבערך 1950');

    // On paper: the list through the print page, on A4.
    await browser.context.addInitScript(() => { window.print = () => { window.printed = true; }; });
    const [sheet] = await Promise.all([browser.context.waitForEvent('page'), page.click('#calPrint')]);
    await sheet.waitForLoadState('load');
    await sheet.waitForFunction(() => window.printed === true);
    assert.strictEqual(await sheet.title(), 'לוח המשפחה · משפחת כהן');
    assert.match(await sheet.$eval('#pg', (s) => s.textContent), /size:210mm 297mm/);
    const paper = await sheet.$eval('#page svg', (s) => s.textContent);
    for (const cells of want) for (const text of cells) assert.ok(paper.includes(text), text);
    await sheet.close();

    await page.click('#calTabUnread');
    await page.click('#calUnread .li');
    assert.ok(await page.$eval('#calDlg', (d) => d.hidden));
    await page.waitForFunction(() => (document.querySelector('#det h2') || {}).textContent === 'דוד כהן');
    assert.strictEqual(await page.evaluate(() => document.activeElement.dataset.f), 'dates');

    // For the phone: the file in the output folder, opened by the system like every output.
    await openCalendar(page);
    await hideToast(page);
    await page.click('#calIcs');
    const toast = await nextToast(page);
    assert.match(toast.text, /^נשמר: משפחת כהן\.ics\. /);
    const ics = path.join(host.home, 'Documents', 'עצי משפחה', 'משפחת כהן.ics');
    const text = fs.readFileSync(ics, 'utf8');
    assert.strictEqual((text.match(/BEGIN:VEVENT/g) || []).length, 40);
    assert.ok(text.includes('DTSTART;VALUE=DATE:' + want[0][0].split('.').reverse().map((n) => n.padStart(2, '0')).join('')));
    await page.click('#toastBtns button >> nth=0');
    assert.ok(await waitFor(() => fs.existsSync(host.openerLog) && fs.readFileSync(host.openerLog, 'utf8') === host.openedText(ics)));
    assert.deepStrictEqual(ed.errors, []);
  } finally {
    await ed.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('a long list is printed on as many A4 sheets as it needs', async () => {
  const lines = ['אב המשפחה'];
  for (let i = 0; i < 120; i++) lines.push('    ילד ' + (i + 1) + ' (' + (1 + (i % 28)) + '.' + (1 + (i % 12)) + '.' + (1900 + (i % 100)) + ')');
  const ed = await openOn(treeFrom(lines.join('\n'), { title: 'משפחה גדולה' }));
  const { page, browser } = ed;
  try {
    await openCalendar(page);
    assert.strictEqual((await shownDays(page)).length, 120);
    await browser.context.addInitScript(() => { window.print = () => {}; });
    const [sheet] = await Promise.all([browser.context.waitForEvent('page'), page.click('#calPrint')]);
    await sheet.waitForLoadState('load');
    const sheets = await sheet.$$eval('.page', (pages) => pages.map((p) => ({
      svgs: p.querySelectorAll(':scope > svg').length, w: p.style.width, h: p.style.height })));
    assert.ok(sheets.length >= 3, sheets.length + ' sheets');
    for (const s of sheets) assert.deepStrictEqual([s.svgs, s.w, s.h], [1, '210mm', '297mm']);
    const names = await sheet.$$eval('.page text', (texts) => texts.map((t) => t.textContent).filter((t) => /^ילד \d+$/.test(t)));
    assert.strictEqual(new Set(names).size, 120, 'every row printed once');
    assert.deepStrictEqual(ed.errors, []);
  } finally {
    await ed.close();
  }
});
