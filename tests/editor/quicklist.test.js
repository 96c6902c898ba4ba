'use strict';
// The quick list dialog against the real host: a new tree from the start screen, descendants added
// to an open tree in one undo step, the Tab key in the text area and an empty text.
const { describe, test, before, after } = require('node:test');
const assert = require('node:assert');
const { treeFrom, openOn, idOf, pick, toastOf, hideToast, FT } = require('./trees.js');
const { storedTrees } = require('./page.js');

const FAMILY = ['אברהם + שרה', '    יצחק + רבקה', '        יעקב', '    ישמעאל'].join('\n');
const names = (t, ids) => ids.map((id) => t.people[id].name);

describe('from the start screen', () => {
  let ed;
  before(async () => { ed = await openOn(null); });
  after(() => ed.close());

  test('the example text builds "משפחת כהן" with nine people', async () => {
    const { page, host } = ed;
    await page.click('#newList');
    await page.waitForSelector('#listDlg:not([hidden])');
    assert.strictEqual(await page.textContent('#lT'), '⚡ הקלדה מהירה');
    await page.waitForFunction(() => document.activeElement.id === 'lText');
    const example = await page.textContent('#listDlg .example');
    await page.fill('#lText', example);
    await page.click('#lGo');
    await page.waitForSelector('#work:not([hidden]) #canvas svg');
    assert.strictEqual(await page.isHidden('#listDlg'), true);
    await page.waitForFunction(() => document.getElementById('sub').textContent === 'משפחת כהן · 9 נפשות · 3 דורות');
    assert.strictEqual(await page.inputValue('#tTitle'), 'משפחת כהן');
    const t = await (async () => {
      for (let i = 0; i < 100; i++) {
        const found = storedTrees(host.home)[0];
        if (found) return found;
        await page.waitForTimeout(50);
      }
      return null;
    })();
    assert.ok(t, 'the new tree is stored at once');
    assert.strictEqual(t.title, 'משפחת כהן');
    assert.strictEqual(Object.keys(t.people).length, 9);
    assert.strictEqual(t.people[t.root].name, 'אברהם כהן');
    assert.strictEqual(t.people[t.root].honor, 'ז"ל');
    assert.deepStrictEqual(names(t, FT.kidsOf(t, t.root)), ['יצחק', 'רחל']);
    assert.deepStrictEqual(names(t, FT.kidsOf(t, idOf(t, 'יצחק'))), ['יעקב', 'עשו']);
    assert.strictEqual(await page.isHidden('#undoBtn'), true, 'a new tree starts with nothing to undo');
    await page.click('#homeBtn');
    await page.waitForSelector('#start:not([hidden])');
  });

  const tabs = [
    { what: 'Tab mid-line indents the whole line and keeps the caret after the same letter',
      text: 'אבא\nבן\nנכד', from: 5, to: 5, shift: false, out: 'אבא\n    בן\nנכד', caret: 9 },
    { what: 'Tab with a selection over two lines indents only the first',
      text: 'אבא\nבן\nנכד', from: 5, to: 8, shift: false, out: 'אבא\n    בן\nנכד', caret: 9 },
    { what: 'Tab at the start of an empty first line indents it',
      text: '\nאבא', from: 0, to: 0, shift: false, out: '    \nאבא', caret: 4 },
    { what: 'Shift+Tab on a line indented by two spaces does nothing',
      text: 'אבא\n  בן', from: 7, to: 7, shift: true, out: 'אבא\n  בן', caret: 7 },
    { what: 'Shift+Tab takes four spaces off and the caret back by four',
      text: 'אבא\n        בן', from: 14, to: 14, shift: true, out: 'אבא\n    בן', caret: 10 },
    { what: 'Shift+Tab with the caret inside the spaces puts it at the line start',
      text: 'אבא\n    בן', from: 6, to: 6, shift: true, out: 'אבא\nבן', caret: 4 },
  ];
  for (const c of tabs) {
    test(c.what, async () => {
      const { page } = ed;
      await page.click('#newList');
      await page.waitForFunction(() => document.activeElement.id === 'lText');
      await page.evaluate(([text, from, to]) => {
        const area = document.getElementById('lText');
        area.value = text;
        area.setSelectionRange(from, to);
      }, [c.text, c.from, c.to]);
      try {
        await page.keyboard.press(c.shift ? 'Shift+Tab' : 'Tab');
        const got = await page.evaluate(() => {
          const area = document.getElementById('lText');
          return { out: area.value, from: area.selectionStart, to: area.selectionEnd, focus: document.activeElement.id };
        });
        assert.deepStrictEqual(got, { out: c.out, from: c.caret, to: c.caret, focus: 'lText' });
      } finally {
        await page.keyboard.press('Escape');
        await page.waitForSelector('#listDlg', { state: 'hidden' });
      }
    });
  }

  test('an empty text toasts and keeps the dialog open', async () => {
    const { page } = ed;
    await page.click('#newList');
    await page.fill('#lText', '  \n\t\n ');
    await page.click('#lGo');
    assert.deepStrictEqual(await toastOf(page), { text: 'הקלידו קודם את המשפחה', bad: true });
    assert.strictEqual(await page.isHidden('#listDlg'), false);
    assert.strictEqual(await page.isHidden('#start'), false);
    await page.click('#listDlg [data-close]:has-text("ביטול")');
    await page.waitForSelector('#listDlg', { state: 'hidden' });
  });
});

describe('adding to an open tree', () => {
  const cases = [
    { what: 'under the selected member', pick: 'יצחק', heading: '⚡ הוספת צאצאים ליצחק', under: 'יצחק',
      kids: ['יעקב', 'דינה', 'עשו'] },
    { what: 'under the root when a married-in spouse is selected', pick: 'יצחק', spouse: true,
      heading: '⚡ הוספת צאצאים לאברהם', under: 'אברהם', kids: ['יצחק', 'ישמעאל', 'דינה', 'עשו'] },
    { what: 'under a nameless member, shown as "האדם שנבחר"', pick: 'ישמעאל', rename: '',
      heading: '⚡ הוספת צאצאים להאדם שנבחר', under: '', kids: ['דינה', 'עשו'] },
  ];
  for (const c of cases) {
    test(c.what + ', undone in one step', async () => {
      const tree = treeFrom(FAMILY);
      if (c.rename !== undefined) tree.people[idOf(tree, c.pick)].name = c.rename;
      const ed = await openOn(tree);
      const { page } = ed;
      try {
        if (c.rename !== undefined) {
          await page.locator('#list .li').filter({ has: page.locator('b', { hasText: /^ללא שם$/ }) }).click();
        } else {
          await pick(page, c.pick);
        }
        if (c.spouse) {
          await page.click('#det .lnk:has-text("תאריכים, תמונה והערה של בן/בת הזוג")');
          await page.waitForFunction(() => document.querySelector('#det h2').textContent === 'רבקה');
        }
        await page.click('#list button:has-text("⚡ הוספה מרשימה")');
        await page.waitForSelector('#listDlg:not([hidden])');
        assert.strictEqual(await page.textContent('#lT'), c.heading);
        assert.match(await page.textContent('#lP'), /^הקלידו את הילדים של /);
        await page.fill('#lText', 'דינה (נולדה בשכם) + שכם\n    אנוש\n        ילד של אנוש\nעשו');
        await page.click('#lGo');
        assert.deepStrictEqual(await toastOf(page), { text: 'נוספו 4 אנשים לעץ', bad: false });
        const under = (s) => (c.under === '' ? Object.keys(s.people).find((id) => s.people[id].name === '' &&
          !FT.spouseOf(s, id)) : idOf(s, c.under));
        const s = await ed.saved((s) => idOf(s, 'עשו'));
        assert.deepStrictEqual(names(s, FT.kidsOf(s, under(s))), c.kids);
        assert.deepStrictEqual(names(s, FT.kidsOf(s, idOf(s, 'אנוש'))), ['ילד של אנוש']);
        assert.strictEqual(s.people[idOf(s, 'דינה')].dates, 'נולדה בשכם');
        assert.strictEqual(Object.keys(s.people).length, Object.keys(tree.people).length + 5, 'four people and a spouse');

        await page.click('#undoBtn');
        const back = await ed.saved((s) => !idOf(s, 'עשו') && !idOf(s, 'דינה'));
        assert.strictEqual(Object.keys(back.people).length, Object.keys(tree.people).length);
        assert.strictEqual(await page.isHidden('#undoBtn'), true, 'the build was one undo step');
      } finally {
        await ed.close();
      }
    });
  }

  test('a text with no person adds nothing and says so', async () => {
    const ed = await openOn(treeFrom(FAMILY));
    const { page } = ed;
    try {
      await hideToast(page);
      await page.click('#list button:has-text("⚡ הוספה מרשימה")');
      await page.fill('#lText', '+\n    - +');
      await page.click('#lGo');
      assert.deepStrictEqual(await toastOf(page), { text: 'נוספו 0 אנשים לעץ', bad: false });
      assert.strictEqual(await page.textContent('#sub'), 'עץ בלי כותרת · 6 נפשות · 3 דורות');
    } finally {
      await ed.close();
    }
  });
});
