'use strict';
// Editing: typing runs as single undo steps, the keyboard's undo, the 700 ms save, saves sent one
// at a time and in order, failed saves, the save that outlives a closed window, the way into an
// empty tree, and the people list following every edit.
const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { openEditor, storedTrees, storedTree, waitFor } = require('./page.js');
const { openOn, treeFrom, pick, FT } = require('./trees.js');

async function openSample(ed) {
  await ed.page.click('#newSample');
  await ed.page.waitForSelector('#canvas svg');
  const tree = await waitFor(() => storedTrees(ed.host.home)[0]);
  return tree.id;
}

const undoShown = (page) => page.isVisible('#undoBtn');

// The page loaded again with idle moments that come only when the test gives them
// (window.__oneIdleSlice), each too short for more than one step of the work.
async function holdIdle(page) {
  await page.addInitScript(() => {
    const held = [];
    window.requestIdleCallback = (work) => { held.push(work); return held.length; };
    window.cancelIdleCallback = () => {};
    window.__oneIdleSlice = () => held.splice(0).forEach((work) => work({ timeRemaining: () => 0, didTimeout: false }));
    window.__idleAsked = () => held.length;
  });
  await page.reload();
}

test('a run of typing is one undo step; the keyboard undoes the tree only outside text fields', async () => {
  const ed = await openEditor();
  const { page } = ed;
  try {
    await openSample(ed);
    assert.strictEqual(await undoShown(page), false);
    await page.click('#tTitle');
    await page.keyboard.press('End');
    await page.keyboard.type(' הגדולה');
    await page.waitForFunction(() => /^משפחת אבותינו הגדולה ·/.test(document.getElementById('sub').textContent));
    await page.click('#tSub');
    await page.click('#tTitle');
    await page.keyboard.type('!');
    // Ctrl+Z inside the field belongs to the field, not to the tree.
    await page.keyboard.press('Control+z');
    assert.strictEqual(await page.inputValue('#tTitle'), 'משפחת אבותינו הגדולה');
    // A second focus started a second run: two undo steps in all.
    await page.click('#homeBtn');
    await page.waitForSelector('#start:not([hidden])');
    await page.click('.tcard');
    await page.waitForSelector('#work:not([hidden])');
    assert.strictEqual(await undoShown(page), false, 'opening a tree empties the undo stack');

    await page.click('#tTitle');
    await page.keyboard.press('End');
    await page.keyboard.type('אבגדהוזחטי');
    await page.click('#tSub');
    await page.keyboard.type('x');
    await page.focus('#zFit');
    await page.keyboard.press('Control+z');
    assert.strictEqual(await page.inputValue('#tSub'), 'עץ לדוגמה. אפשר למחוק ולהתחיל לבנות את שלכם');
    assert.strictEqual(await page.inputValue('#tTitle'), 'משפחת אבותינו הגדולהאבגדהוזחטי');
    await page.click('#undoBtn');
    assert.strictEqual(await page.inputValue('#tTitle'), 'משפחת אבותינו הגדולה', 'ten letters, one undo');
    assert.strictEqual(await undoShown(page), false);
    await page.waitForFunction(() => /^משפחת אבותינו הגדולה ·/.test(document.getElementById('sub').textContent));

    // A focused check box blocks the keyboard's undo.
    await page.click('#opts [data-o="notes"]');
    assert.strictEqual(await undoShown(page), true);
    await page.focus('#opts [data-o="notes"]');
    await page.keyboard.press('Control+Shift+Z');
    assert.strictEqual(await page.isChecked('#opts [data-o="notes"]'), true);
    await page.focus('#styleChips [data-v="royal"]');
    await page.keyboard.press('Control+Shift+Z');
    assert.strictEqual(await page.isChecked('#opts [data-o="notes"]'), false);
    assert.deepStrictEqual(ed.errors, []);
  } finally {
    await ed.close();
  }
});

test('sixty snapshots at most; undoing the creation of the selected person selects the root', async () => {
  const ed = await openEditor();
  const { page } = ed;
  try {
    await openSample(ed);
    for (let i = 0; i < 61; i++) await page.click('#opts [data-o="stats"]');
    let undos = 0;
    while (await undoShown(page)) {
      await page.click('#undoBtn');
      undos++;
    }
    assert.strictEqual(undos, 60);
    assert.strictEqual(await page.isChecked('#opts [data-o="stats"]'), false, 'back to the state after the first edit');

    await page.click('#det .acts .mini >> text=＋ ילד/ה');
    await page.waitForFunction(() => document.activeElement.dataset.f === 'name');
    await page.keyboard.type('קטורה');
    assert.strictEqual(await page.textContent('#det h2'), 'קטורה', 'the heading follows the typing at once');
    await page.click('#undoBtn');
    await page.click('#undoBtn');
    assert.strictEqual(await page.inputValue('#det [data-f="name"]'), 'אברהם');
    assert.strictEqual(await page.textContent('#list .li[aria-current="true"] b'), 'אברהם');
  } finally {
    await ed.close();
  }
});

test('saves: 700 ms after the last edit, at once on the home button, and one at a time in order', async () => {
  const ed = await openEditor();
  const { page, host } = ed;
  try {
    const id = await openSample(ed);
    await page.fill('#tTitle', 'ראשון');
    await page.waitForTimeout(250);
    assert.strictEqual(storedTree(host.home, id).title, 'משפחת אבותינו', 'no save before the pause');
    assert.ok(await waitFor(() => storedTree(host.home, id).title === 'ראשון'));

    await page.fill('#tTitle', 'שני');
    await page.click('#homeBtn');
    await page.waitForSelector('.tcard');
    assert.strictEqual(storedTree(host.home, id).title, 'שני', 'saved before the list was fetched');
    assert.strictEqual(await page.textContent('.tcard b'), 'שני');

    // Slow answers: every save waits for the one before it, and the file ends with the last state.
    await page.click('.tcard');
    await page.waitForSelector('#work:not([hidden])');
    let inFlight = 0;
    let most = 0;
    let sent = 0;
    await page.route('**/api/tree/save', async (route) => {
      inFlight++;
      sent++;
      most = Math.max(most, inFlight);
      await new Promise((r) => setTimeout(r, 400));
      const res = await route.fetch();
      inFlight--;
      await route.fulfill({ response: res });
    });
    for (const chip of ['royal', 'modern', 'scroll', 'royal']) {
      await page.click(`#styleChips [data-v="${chip}"]`);
      await page.waitForTimeout(800);
    }
    await page.fill('#tTitle', 'אחרון');
    await page.click('#homeBtn');
    await page.waitForSelector('.tcard');
    const last = await waitFor(() => { const t = storedTree(host.home, id); return t.title === 'אחרון' && t; });
    assert.ok(last);
    assert.strictEqual(last.style, 'royal');
    assert.strictEqual(most, 1, 'never two saves under way at once');
    assert.ok(sent >= 4, 'each pause sent a save: ' + sent);
  } finally {
    await ed.close();
  }
});

test('a failed save keeps the changes and the next edit sends the whole tree again', async () => {
  const ed = await openEditor();
  const { page, host } = ed;
  try {
    const id = await openSample(ed);
    let refuse = true;
    await page.route('**/api/tree/save', (route) => (refuse
      ? route.fulfill({ status: 400, body: 'לא הצלחנו לשמור את העץ\n' })
      : route.continue()));
    await page.fill('#tSub', 'שורה חדשה');
    await page.waitForSelector('#toast.bad:not([hidden])');
    assert.strictEqual(await page.textContent('#toastText'), 'לא הצלחנו לשמור את העץ');
    assert.strictEqual(await page.inputValue('#tSub'), 'שורה חדשה');
    // The header says so, and keeps saying so after the toast has gone, until a save succeeds.
    await page.click('#toastX');
    await page.waitForTimeout(300);
    assert.strictEqual(await page.textContent('#saveMark'), 'לא נשמר');
    refuse = false;
    await page.click('#opts [data-o="notes"]');
    const saved = await waitFor(() => { const t = storedTree(host.home, id); return t.subtitle === 'שורה חדשה' && t; });
    assert.ok(saved, 'the next edit carried the earlier change too');
    assert.strictEqual(saved.show.notes, true);
    await page.waitForFunction(() => document.getElementById('saveMark').textContent === 'נשמר');
  } finally {
    await ed.close();
  }
});

test('closing the window right after an edit loses nothing', async () => {
  const ed = await openEditor();
  const { page, host } = ed;
  try {
    const id = await openSample(ed);
    await page.fill('#tTitle', 'נשמר בסגירה');
    await page.close({ runBeforeUnload: true });
    assert.ok(await waitFor(() => storedTree(host.home, id).title === 'נשמר בסגירה'));
  } finally {
    await ed.close();
  }
});

test('an empty tree offers the quick list and a first person, and its hint returns with undo', async () => {
  const cases = [
    {
      how: 'a first person, typed at once',
      start: async (page) => {
        await page.click('#emptyFirst');
        await page.keyboard.type('אברהם אבינו');
      },
      selected: 'אברהם אבינו',
      check: (t) => Object.keys(t.people).length === 1 && t.people[t.root].name === 'אברהם אבינו' &&
        Object.keys(t.unions).length === 1 && t.title === '',
      undos: 2,
    },
    {
      how: 'the quick list, which names the tree as a new one from the list',
      start: async (page) => {
        await page.click('#emptyList');
        await page.waitForFunction(() => document.activeElement.id === 'lText');
        assert.strictEqual(await page.textContent('#lT'), '⚡ הקלדה מהירה');
        await page.fill('#lText', 'אברהם כהן + שרה\n    יצחק');
        await page.click('#lGo');
      },
      check: (t) => Object.keys(t.people).length === 3 && t.people[t.root].name === 'אברהם כהן' && t.title === 'משפחת כהן',
      selected: 'אברהם כהן',
      undos: 1,
    },
  ];
  for (const c of cases) {
    const ed = await openOn(FT.blank('00000000000000e1'));
    const { page } = ed;
    try {
      await page.waitForSelector('#emptyHint:not([hidden])');
      await c.start(page);
      await page.waitForSelector('#emptyHint', { state: 'hidden' });
      await ed.saved(c.check);
      assert.strictEqual(await page.locator('#canvas .card').count() > 0, true, c.how + ': the drawing shows them');
      assert.strictEqual(await page.textContent('#det h2'), c.selected, c.how + ': the root is selected');
      assert.strictEqual(await page.locator('#canvas .card.sel').count(), 1);
      // The new person and the typing of the name are two undo steps; the whole list is one.
      for (let i = 0; i < c.undos; i++) {
        assert.strictEqual(await page.isVisible('#emptyHint'), false, c.how + ': still someone after ' + i + ' undos');
        await page.click('#undoBtn');
      }
      await page.waitForSelector('#emptyHint:not([hidden])');
      await ed.saved((t) => Object.keys(t.people).length === 0);
      assert.strictEqual(await page.textContent('#det'), '', c.how + ': the panel is empty again');
    } finally {
      await ed.close();
    }
  }
});

test('the people list follows every kind of edit, row by row, and another tree', async () => {
  // The rows as the page shows them, and as the stored tree says they should be.
  const shownRows = (page) => page.$$eval('#list .li', (rows) => rows.map((r) => [r.dataset.id,
    r.style.paddingInlineStart, r.querySelector('b').textContent, r.textContent]));
  const rowsOf = (t) => FT.walk(t).map(({ id, gen }) => {
    const p = t.people[id];
    const spouses = FT.unionsOf(t, id).map((u) => (u.b && t.people[u.b].name) || '').filter(Boolean);
    const name = p.name || 'ללא שם';
    return [id, (8 + 16 * gen) + 'px', name,
      name + (p.honor ? ' ' + p.honor : '') + (spouses.length ? 'ו' + spouses.join(', ו') : '')];
  });
  const other = treeFrom('משה + צפורה\n    גרשום', { title: 'משפחת משה' });
  const ed = await openOn(treeFrom('אברהם + שרה\n    יצחק + רבקה\n        יעקב\n        עשו\n    ישמעאל'));
  const { page } = ed;
  const det = (f) => '#det [data-f="' + f + '"]';
  const steps = [
    ['a name typed', async () => { await pick(page, 'עשו'); await page.fill(det('name'), 'אדום'); }],
    ['an honour chosen', async () => { await page.selectOption('#det select[aria-label="תואר אחרי השם"]', 'ז"ל'); }],
    ['a spouse renamed', async () => { await pick(page, 'יצחק'); await page.fill(det('spouse'), 'רבקה אמנו'); }],
    ['a child added in the middle', async () => { await pick(page, 'יצחק'); await page.click('#det .acts button:has-text("＋ ילד/ה")'); }],
    ['the child named', async () => { await page.fill(det('name'), 'דינה'); }],
    ['an option that the list does not show', async () => { await page.click('#opts [data-o="notes"]'); }],
    ['a child deleted', async () => { await pick(page, 'יעקב'); await page.click('#det .acts button:has-text("🗑")'); }],
    ['undone', async () => { await page.click('#undoBtn'); }],
    ['undone again', async () => { await page.click('#undoBtn'); }],
  ];
  try {
    assert.deepStrictEqual(await shownRows(page), rowsOf(ed.stored()));
    for (const [what, step] of steps) {
      const before = JSON.stringify(ed.stored());
      await step();
      if (await page.isVisible('#ask')) await page.click('#askYes');
      const t = await ed.saved((s) => JSON.stringify(s) !== before);
      await page.waitForTimeout(300);   // the light redraw after typing
      assert.deepStrictEqual(await shownRows(page), rowsOf(t), what);
    }
    assert.strictEqual(await page.$$eval('#list .li[aria-current="true"]', (r) => r.length), 1);

    // Another tree in the same window: its own rows only.
    fs.writeFileSync(path.join(ed.host.home, '.local', 'share', 'Zorvandel', 'trees', other.id + '.json'), JSON.stringify(other));
    await page.click('#homeBtn');
    await page.click('.tcard:has-text("משפחת משה")');
    await page.waitForFunction(() => /^משפחת משה ·/.test(document.getElementById('sub').textContent));
    assert.deepStrictEqual(await shownRows(page), rowsOf(other));
  } finally {
    await ed.close();
  }
});

test('undo and redo give back each saved state exactly, from snapshots made ahead or at once', async () => {
  // One photo on two people, stored once in the history and given back to both.
  const photo = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';
  const tree = treeFrom('אברהם + שרה\n    יצחק\n    ישמעאל', { show: { photos: true } });
  for (const id of Object.keys(tree.people)) if (/אברהם|שרה/.test(tree.people[id].name)) tree.people[id].photo = photo;
  const ed = await openOn(tree);
  const { page } = ed;
  const name = '#det [data-f="name"]';
  const text = (t) => JSON.stringify(t);
  const cardText = (id) => page.$eval('#canvas .card[data-id="' + id + '"]', (c) => c.textContent.replace(/[\u2066-\u2069]/g, ''));
  const rowName = (id) => page.$eval('#list .li[data-id="' + id + '"] b', (b) => b.textContent.replace(/[\u2066-\u2069]/g, ''));
  const saved = async (want, what) => assert.strictEqual(text(await ed.saved((s) => text(s) === want)), want, what);
  try {
    const opened = text(ed.stored());
    const isaac = Object.keys(tree.people).find((id) => tree.people[id].name === 'יצחק');
    await pick(page, 'יצחק');
    await page.waitForTimeout(400);   // idle: the snapshot of the tree as opened is made ahead
    await page.selectOption('#det select[aria-label="תואר אחרי השם"]', 'ז"ל');
    const honoured = text(await ed.saved((s) => s.people[isaac].honor === 'ז"ל'));
    // At once after the honour: the run's snapshot is of the honoured tree, not of the one made ahead.
    await page.click(name);
    await page.press(name, 'End');
    await page.keyboard.type('ab');
    const typed = text(await ed.saved((s) => s.people[isaac].name === 'יצחקab'));
    await page.waitForFunction((id) => /יצחקab/.test(document.querySelector('#canvas .card[data-id="' + id + '"]').textContent), isaac);

    await page.click('#undoBtn');
    await saved(honoured, 'the typing undone');
    assert.strictEqual(await page.inputValue(name), 'יצחק');
    assert.match(await cardText(isaac), /^יצחק ז"ל/);
    assert.strictEqual(await rowName(isaac), 'יצחק');
    await page.click('#undoBtn');
    await saved(opened, 'the honour undone, photos and all');
    await page.click('#redoBtn');
    await saved(honoured, 'the honour again');
    await page.click('#redoBtn');
    await saved(typed, 'the typing again');
    assert.match(await cardText(isaac), /^יצחקab ז"ל/);
    assert.strictEqual(await rowName(isaac), 'יצחקab');
    assert.deepStrictEqual(ed.errors, []);
  } finally {
    await ed.close();
  }
});

test('a snapshot made ahead in part when the first key comes is finished then, and undo gives the tree back', async () => {
  const { familyList } = require('../../bench/render-family.js');
  const tree = treeFrom(familyList(700), { title: 'משפחה' });
  const ed = await openOn(tree);
  const { page } = ed;
  try {
    await holdIdle(page);
    await page.waitForSelector('#canvas:not([data-estimated]) svg');
    const opened = JSON.stringify(ed.stored());
    await page.waitForFunction(() => window.__idleAsked() > 0);
    await page.evaluate(() => window.__oneIdleSlice());
    // Part made, and the rest asked for again.
    await page.waitForFunction(() => window.__idleAsked() > 0);
    const someone = Object.keys(tree.people).find((id) => tree.people[id].name === 'בן משפחה 3 כהן');
    await pick(page, 'בן משפחה 3 כהן');
    await page.click('#det [data-f="name"]');
    await page.press('#det [data-f="name"]', 'End');
    await page.keyboard.type('ab');
    const typed = await ed.saved((s) => s.people[someone].name === 'בן משפחה 3 כהןab');
    // The save's text is the document's own, written whole.
    const file = fs.readFileSync(path.join(ed.host.home, '.local', 'share', 'Zorvandel', 'trees', tree.id + '.json'), 'utf8');
    assert.strictEqual(file, JSON.stringify(typed));
    await page.click('#undoBtn');
    const back = await ed.saved((s) => s.people[someone].name === 'בן משפחה 3 כהן');
    assert.strictEqual(JSON.stringify(back), opened);
    assert.deepStrictEqual(ed.errors, []);
  } finally {
    await ed.close();
  }
});

test('a save sends the tree byte for byte, whether its text was made ahead whole, in part, or holds a photo', async () => {
  const { familyList } = require('../../bench/render-family.js');
  const photo = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';
  // Several hundred people, so the text is made and encoded in several parts; names outside the
  // Basic Multilingual Plane, pointed Hebrew, Latin, and a note that JSON must escape.
  const family = () => {
    const tree = treeFrom(familyList(700), { title: 'משפחה 🌳 Family' });
    const ids = Object.keys(tree.people);
    ids.forEach((id, i) => {
      if (i % 50 === 0) tree.people[id].name += ' 👨‍👩‍👧 𝔄';
      if (i % 70 === 1) tree.people[id].name = 'אַבְרָהָם Ünal';
    });
    tree.people[ids[ids.length - 1]].note = 'שורה "ראשונה"\n\\ שנייה\u2028';
    return tree;
  };
  const cases = [
    { what: 'made and encoded ahead whole', idle: 'free' },
    { what: 'made ahead in part when the save leaves', idle: 'one slice' },
    { what: 'holding a photo, which the snapshot made ahead keeps as a reference', idle: 'free', photo: true },
  ];
  for (const c of cases) {
    const tree = family();
    if (c.photo) tree.people[Object.keys(tree.people)[400]].photo = photo;
    const ed = await openOn(tree);
    const { page } = ed;
    try {
      if (c.idle === 'one slice') await holdIdle(page);
      await page.waitForSelector('#canvas:not([data-estimated]) svg');
      await page.click('#styleChips [data-v="modern"]');
      if (c.idle === 'one slice') {
        await page.waitForFunction(() => window.__idleAsked() > 0);
        await page.evaluate(() => window.__oneIdleSlice());
        await page.waitForFunction(() => window.__idleAsked() > 0);
      }
      const saved = await ed.saved((s) => s.style === 'modern');
      const file = fs.readFileSync(path.join(ed.host.home, '.local', 'share', 'Zorvandel', 'trees', tree.id + '.json'), 'utf8');
      const want = Object.assign(JSON.parse(JSON.stringify(tree)), { style: 'modern', modified: saved.modified });
      assert.strictEqual(file, JSON.stringify(want), c.what);
      assert.deepStrictEqual(ed.errors, [], c.what);
    } finally {
      await ed.close();
    }
  }
});

test('steps of typing undone and redone in place give back each state exactly, between steps made from snapshots', async () => {
  const tree = treeFrom('אברהם + שרה\n    יצחק\n    ישמעאל', { title: 'משפחה' });
  const ed = await openOn(tree);
  const { page } = ed;
  const text = (t) => JSON.stringify(t);
  const idOf = (name) => Object.keys(tree.people).find((id) => tree.people[id].name === name);
  const isaac = idOf('יצחק'), abraham = idOf('אברהם');
  const cardText = (id) => page.$eval('#canvas .card[data-id="' + id + '"]', (c) => c.textContent.replace(/[\u2066-\u2069]/g, ''));
  const rowName = (id) => page.$eval('#list .li[data-id="' + id + '"] b', (b) => b.textContent.replace(/[\u2066-\u2069]/g, ''));
  const typeInto = async (selector, letters) => {
    await page.click(selector);
    await page.press(selector, 'End');
    await page.keyboard.type(letters);
  };
  try {
    const states = [text(ed.stored())];
    // Typing, an honour (a step made from its snapshot), the title typed, and another person's dates.
    await pick(page, 'יצחק');
    await typeInto('#det [data-f="name"]', 'ab');
    states.push(text(await ed.saved((s) => s.people[isaac].name === 'יצחקab')));
    await page.selectOption('#det select[aria-label="תואר אחרי השם"]', 'ז"ל');
    states.push(text(await ed.saved((s) => s.people[isaac].honor === 'ז"ל')));
    await typeInto('#tTitle', ' גדולה');
    states.push(text(await ed.saved((s) => s.title === 'משפחה גדולה')));
    await pick(page, 'אברהם');
    await typeInto('#det [data-f="dates"]', 'תש"ה');
    states.push(text(await ed.saved((s) => s.people[abraham].dates === 'תש"ה')));

    // Back to the start and forward again, each state the very text saved at the time. The honour
    // undone makes the tree anew, and the typing before it is then undone in the new tree.
    for (let at = states.length - 2; at >= 0; at--) {
      await page.click('#undoBtn');
      assert.strictEqual(text(await ed.saved((s) => text(s) === states[at])), states[at], 'undone to state ' + at);
    }
    assert.strictEqual(await cardText(isaac), 'יצחק');
    assert.strictEqual(await rowName(isaac), 'יצחק');
    assert.strictEqual(await page.inputValue('#tTitle'), 'משפחה');
    for (let at = 1; at < states.length; at++) {
      await page.click('#redoBtn');
      assert.strictEqual(text(await ed.saved((s) => text(s) === states[at])), states[at], 'done again to state ' + at);
    }
    assert.match(await cardText(isaac), /^יצחקab ז"ל/);
    assert.strictEqual(await rowName(isaac), 'יצחקab');
    assert.strictEqual(await page.inputValue('#tTitle'), 'משפחה גדולה');
    assert.strictEqual(await page.inputValue('#det [data-f="dates"]'), 'תש"ה');
    assert.deepStrictEqual(ed.errors, []);
  } finally {
    await ed.close();
  }
});
