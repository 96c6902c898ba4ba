// A new user's first minutes with a family of 50,000 people from a GEDCOM file, in the real page
// against the real host: the notice accepted, the file chosen, another family of the file drawn and
// the large one again, the drawing dragged and zoomed, a person found by the search and another
// clicked, a name typed and undone, the layouts and a style tried, and the print dialog opened.
// Each step prints its time from the user's action to the result on screen and the longest task
// the page's main thread ran meanwhile; screenshots of the key moments go to /tmp/gedcom-try.
// Run: flock /tmp/zorvandel-port.lock node bench/gedcom-try.js [people]
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { performance } = require('node:perf_hooks');
const { startHost } = require('../tests/e2e/host.js');
const { openBrowser } = require('../tests/browser/browser.js');
const { ADDRESS } = require('../tests/editor/page.js');
const { familyGedcom, FAMILY_NAME } = require('./gedcom-family.js');

// A stall: the page does not answer for this long once the drawing is shown. Typing is redrawn
// within REDRAW_GOAL_MS of the pause the page waits after the last key (REDRAW_PAUSE_MS), and the
// drawing moves at 55 frames a second or more.
const STALL_MS = 1000;
const REDRAW_PAUSE_MS = 250;
const REDRAW_GOAL_MS = 80;
const FRAMES_GOAL = 55;
const SHOTS = '/tmp/gedcom-try';

let failed = 0;
const fmt = (ms) => ms.toFixed(0).padStart(6) + ' ms';

// What the page records for the steps: its long tasks, and its frames while asked to count them.
function recorders() {
  window.__tasks = [];
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) window.__tasks.push({ start: e.startTime, end: e.startTime + e.duration });
  }).observe({ type: 'longtask', buffered: true });
  window.__events = [];
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) window.__events.push({ type: e.name, start: e.startTime, duration: e.duration });
  }).observe({ type: 'event', durationThreshold: 16, buffered: true });
  window.__countFrames = () => {
    window.__frames = [];
    const tick = (t) => { if (window.__frames) { window.__frames.push(t); requestAnimationFrame(tick); } };
    requestAnimationFrame(tick);
  };
  window.__stopFrames = () => {
    const f = window.__frames;
    window.__frames = null;
    let longest = 0;
    for (let i = 1; i < f.length; i++) longest = Math.max(longest, f[i] - f[i - 1]);
    return { frames: f.length, ms: f.length > 1 ? f[f.length - 1] - f[0] : 0, longest };
  };
}

// The longest main-thread task between two of the page's moments (0 when none reached 50 ms, the
// shortest the browser reports).
function longestTask(page, from, to) {
  return page.evaluate(([from, to]) => window.__tasks.filter((t) => t.end > from && t.start < to)
    .reduce((m, t) => Math.max(m, t.end - t.start), 0), [from, to]);
}

const now = (page) => page.evaluate(() => performance.now());

// Times `action` (which resolves once its result is on screen) and its longest task; prints a line.
async function step(page, what, action, { stallCounts = true } = {}) {
  const from = await now(page);
  const started = performance.now();
  const note = await action();
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));   // painted
  const ms = performance.now() - started;
  const longest = await longestTask(page, from, await now(page));
  const stalled = stallCounts && longest > STALL_MS;
  if (stalled) failed++;
  console.log(what.padEnd(52) + fmt(ms) + '   longest task ' + fmt(longest) + (stalled ? '   STALL' : '') +
    (note ? '   ' + note : ''));
  return { ms, longest, note };
}

async function shot(page, name) {
  await page.screenshot({ path: path.join(SHOTS, name + '.png') });
}

// Waits for the busy layer to go and the heading to name the family drawn (a title of mixed
// directions is isolated in it).
async function familyShown(page, title) {
  await page.waitForFunction((title) => document.getElementById('busy').hidden &&
    document.getElementById('sub').textContent.replace(/[\u2066-\u2069]/g, '').startsWith(title + ' ·') && document.querySelector('#canvas svg'),
  title, { polling: 'raf' });
  return page.textContent('#sub');
}

// Real drags across the stage, or wheel turns over it, for `seconds`; frames counted meanwhile.
async function move(page, kind, seconds) {
  const stage = await page.evaluate(() => {
    const r = document.getElementById('stage').getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
  await page.evaluate(() => window.__countFrames());
  const from = await now(page);
  const until = Date.now() + seconds * 1000;
  let i = 0;
  while (Date.now() < until) {
    if (kind === 'drag') {
      const dir = i++ % 2 ? 1 : -1;
      await page.mouse.move(stage.x, stage.y);
      await page.mouse.down();
      for (let k = 1; k <= 12; k++) await page.mouse.move(stage.x + dir * 25 * k, stage.y + dir * 12 * k);
      await page.mouse.up();
    } else {
      await page.mouse.move(stage.x + ((i * 37) % 200) - 100, stage.y + ((i * 53) % 160) - 80);
      // In, then out again, so the view goes from afar to readable cards and back.
      await page.mouse.wheel(0, Math.floor(i++ / 20) % 2 ? 100 : -100);
    }
  }
  const frames = await page.evaluate(() => window.__stopFrames());
  const longest = await longestTask(page, from, await now(page));
  const perSecond = frames.frames / (frames.ms / 1000);
  const slow = perSecond < FRAMES_GOAL;
  const stalled = longest > STALL_MS;
  if (stalled) failed++;
  console.log(((kind === 'drag' ? 'dragging' : 'turning the wheel') + ' for ' + seconds + ' s').padEnd(52) +
    (perSecond.toFixed(1) + ' frames/s').padStart(14) + (slow ? ' (under ' + FRAMES_GOAL + ')' : '') +
    '   longest frame ' + fmt(frames.longest) + '   longest task ' + fmt(longest) + (stalled ? '   STALL' : ''));
  return { perSecond, longest: frames.longest };
}

// The name field's keystrokes: for each, the key's own handling (its longest input event, to the
// next paint) and the redraw that follows the page's pause, from when it is due to its paint.
async function typeName(page, letters) {
  const input = '#det [data-f="name"]';
  await page.click(input);
  await page.press(input, 'End');
  await page.evaluate(() => {
    window.__typed = [];
    document.addEventListener('input', (e) => {
      if (e.target.matches('#det [data-f="name"]')) window.__typed.push({ at: performance.now(), shown: 0 });
    }, true);
    new MutationObserver(() => {
      const last = window.__typed[window.__typed.length - 1];
      if (!last || last.drawn) return;
      last.drawn = performance.now();
      requestAnimationFrame(() => setTimeout(() => { last.shown = performance.now(); }, 0));
    }).observe(document.getElementById('canvas'), { childList: true, subtree: true, characterData: true, attributes: true });
  });
  const rows = [];
  for (const letter of letters) {
    const from = await now(page);
    await page.keyboard.type(letter);
    await page.waitForFunction(() => {
      const last = window.__typed[window.__typed.length - 1];
      return last && last.shown;
    }, null, { timeout: 10000 });
    const to = await now(page);
    const typed = await page.evaluate(() => window.__typed[window.__typed.length - 1]);
    const key = await page.evaluate(([from, to]) => window.__events.filter((e) => e.start >= from && e.start < to &&
      /^(key|input|beforeinput)/.test(e.type)).reduce((m, e) => Math.max(m, e.duration), 0), [from, to]);
    rows.push({ key, redraw: typed.shown - typed.at - REDRAW_PAUSE_MS, onScreen: typed.shown - typed.at,
      longest: await longestTask(page, from, to) });
  }
  return rows;
}

async function main() {
  const people = Number(process.argv[2]) || 50000;
  fs.mkdirSync(SHOTS, { recursive: true });
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvandel-try-'));
  const made = familyGedcom(people);
  const file = path.join(dir, 'משפחת ' + FAMILY_NAME + '.ged');
  fs.writeFileSync(file, made.text);
  console.log('The file: ' + (made.text.length / 1e6).toFixed(1) + ' MB, a family of ' + made.people.toLocaleString('en-US') +
    ' people in ' + made.generations + ' generations and a small family beside it. A stall: a task over ' + STALL_MS +
    ' ms once the drawing is shown; typing redrawn within ' + REDRAW_GOAL_MS + ' ms after the page\'s pause of ' +
    REDRAW_PAUSE_MS + ' ms; ' + FRAMES_GOAL + ' frames a second while moving.');

  const host = await startHost({ browser: 'stub' });
  const pinger = setInterval(() => { host.call('/api/ping').catch(() => {}); }, 10000);
  const browser = await openBrowser({ viewport: { width: 1280, height: 860 }, locale: 'he-IL' });
  const page = browser.page;
  page.setDefaultTimeout(people > 5000 ? 120000 : 15000);
  const errors = [];
  page.on('pageerror', (err) => errors.push(err.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  try {
    await page.addInitScript(recorders);
    await page.goto(ADDRESS);
    await page.waitForSelector('#about:not([hidden])');
    await step(page, 'the notice read and accepted', async () => {
      await page.check('#agree');
      await page.click('#start1');
      await page.waitForSelector('#about', { state: 'hidden' });
    });

    const title = 'משפחת ' + FAMILY_NAME;
    await step(page, 'GEDCOM file chosen, to the family drawn', async () => {
      const [chooser] = await Promise.all([page.waitForEvent('filechooser'), page.click('#importGedBtn')]);
      await chooser.setFiles(file);
      return familyShown(page, title);
    }, { stallCounts: false });
    await shot(page, '01-imported');
    const toast = await page.textContent('#toastText');
    console.log('  the page says: ' + toast);
    await page.waitForTimeout(500);   // the people list and details follow the drawing

    // Another family of the file, then the large one again, as a user checking the choice would.
    await step(page, 'family choice opened from the message', async () => {
      await page.click('#toastBtns button >> text=בחירת משפחה אחרת');
      await page.waitForSelector('#famDlg:not([hidden])');
      return (await page.$$eval('#famList button', (bs) => bs.map((b) => b.textContent))).join(' | ');
    });
    await step(page, 'a name typed in the file\'s people (6 letters)', async () => {
      await page.type('#famIn', 'Benven');
      await page.waitForFunction(() => /^נמצא/.test(document.getElementById('famCount').textContent));
      return page.textContent('#famCount');
    });
    await shot(page, '02-family-choice');
    await step(page, 'the small family chosen, to its drawing', async () => {
      await page.click('#famList button >> nth=1');
      return familyShown(page, 'משפחת Benveniste');
    });
    await page.waitForTimeout(500);
    await step(page, 'the large family chosen again from the tree menu', async () => {
      await page.click('#treeBtn');
      await page.click('#mFamily');
      await page.waitForSelector('#famDlg:not([hidden])');
      await page.click('#famList button >> nth=0');
      return familyShown(page, title);
    }, { stallCounts: false });
    await page.waitForTimeout(800);
    await shot(page, '03-large-again');

    await move(page, 'drag', 3);
    await shot(page, '04-dragged');
    await move(page, 'wheel', 4);
    await shot(page, '05-zoomed');

    // A person found by the search: the first of the family's Goldas.
    await step(page, 'the people list opened', async () => {
      if (await page.isVisible('#tabList')) await page.click('#tabList');
      await page.waitForSelector('#findIn', { state: 'visible' });
    });
    await step(page, 'a name typed in the search (4 letters)', async () => {
      await page.type('#findIn', 'Gold');
      await page.waitForFunction(() => /^נמצא/.test(document.getElementById('findCount').textContent));
      return page.textContent('#findCount');
    });
    await step(page, 'a person found chosen, to their card shown', async () => {
      const id = await page.getAttribute('#found .li >> nth=0', 'data-id');
      await page.click('#found .li >> nth=0');
      await page.waitForFunction((id) => document.querySelector('#canvas .card.sel[data-id="' + id + '"]'), id, { polling: 'raf' });
      return page.inputValue('#det [data-f="name"]').catch(() => '(details hidden)');
    });
    await shot(page, '06-found');

    // Another card clicked: the first one fully inside the stage that is not the selected one.
    await step(page, 'another card clicked, to its details', async () => {
      const at = await page.evaluate(() => {
        const s = document.getElementById('stage').getBoundingClientRect();
        for (const card of document.querySelectorAll('#canvas .card:not(.sel)')) {
          const r = card.getBoundingClientRect();
          if (r.left > s.left + 10 && r.right < s.right - 10 && r.top > s.top + 10 && r.bottom < s.bottom - 80) {
            return { x: r.left + r.width / 2, y: r.top + r.height / 2, id: card.getAttribute('data-id') };
          }
        }
        return null;
      });
      if (!at) throw new Error('no card inside the stage to click');
      await page.mouse.click(at.x, at.y);
      await page.waitForFunction((id) => document.querySelector('#canvas .card.sel[data-id="' + id + '"]'), at.id, { polling: 'raf' });
      if (await page.isVisible('#tabDet')) await page.click('#tabDet');
      return page.inputValue('#det [data-f="name"]');
    });
    await move(page, 'drag', 2);

    const before = await page.inputValue('#det [data-f="name"]');
    const keys = await typeName(page, [...' בן-ציון']);
    const worstKey = Math.max(...keys.map((k) => k.key));
    const redraws = keys.map((k) => k.redraw).sort((a, b) => a - b);
    const worstRedraw = redraws[redraws.length - 1];
    const typingStalled = worstRedraw > REDRAW_GOAL_MS || Math.max(...keys.map((k) => k.longest)) > STALL_MS;
    if (typingStalled) failed++;
    console.log(('typing ' + keys.length + ' letters into the name').padEnd(52) + '  key handled within ' + fmt(worstKey) +
      ' (the worst); redraw after the pause: median ' + fmt(redraws[redraws.length >> 1]) + ', worst ' + fmt(worstRedraw) +
      (typingStalled ? '   STALL' : ''));
    await shot(page, '07-typed');
    await step(page, 'undo (the button), to the name as it was', async () => {
      await page.click('#undoBtn');
      await page.waitForFunction((name) => document.querySelector('#det [data-f="name"]').value === name, before, { polling: 'raf' });
      return before;
    });

    // The layouts and a style, each back again afterwards.
    const layout = await page.getAttribute('#layoutChips [aria-pressed=true]', 'data-v');
    const chip = async (group, value) => {
      await page.click('#' + group + ' [data-v="' + value + '"]');
      await page.waitForFunction(([group, value]) => document.getElementById('busy').hidden &&
        document.querySelector('#' + group + ' [data-v="' + value + '"]').getAttribute('aria-pressed') === 'true',
      [group, value], { polling: 'raf' });
    };
    for (const value of ['fan', layout === 'down' ? 'up' : 'down', layout]) {
      await step(page, 'layout "' + value + '"', () => chip('layoutChips', value));
      await page.waitForTimeout(300);
      await shot(page, '08-layout-' + value);
    }
    if (layout !== 'fan') {
      await chip('layoutChips', 'fan');
      await page.waitForTimeout(300);
      console.log('  in the fan, seen whole:');
      await move(page, 'drag', 2);
      await page.click('#found .li >> nth=1');   // a person found: their card shown, readable
      await page.waitForTimeout(500);
      console.log('  in the fan, at a readable size:');
      await move(page, 'drag', 2);
      await shot(page, '08-fan-near');
      await chip('layoutChips', layout);
    }
    const style = await page.getAttribute('#styleChips [aria-pressed=true]', 'data-v');
    for (const value of ['royal', 'modern', 'scroll'].filter((v) => v !== style).concat(style)) {
      await step(page, 'style "' + value + '"', () => chip('styleChips', value));
      await page.waitForTimeout(300);
      await shot(page, '09-style-' + value);
    }
    await step(page, 'the print and save dialog opened', async () => {
      await page.click('#outBtn');
      await page.waitForSelector('#outDlg:not([hidden])');
    });
    await shot(page, '10-print');
    await page.keyboard.press('Escape');

    const cdp = await page.context().newCDPSession(page);
    await cdp.send('HeapProfiler.collectGarbage');
    const heap = (await cdp.send('Runtime.getHeapUsage')).usedSize;
    const nodes = (await cdp.send('Memory.getDOMCounters')).nodes;
    console.log('the page holds ' + (heap / 1048576).toFixed(0) + ' MB of script heap and ' + nodes + ' nodes');
    console.log('errors in the page: ' + (errors.length ? errors.join(' | ') : 'none'));
    if (errors.length) failed++;
    console.log(failed ? failed + ' STALLS OR ERRORS' : 'no stall: every step within its threshold');
  } catch (err) {
    // Where it stopped, for the one reading the failure.
    await shot(page, 'failed').catch(() => {});
    console.log('stopped with the heading "' + await page.textContent('#sub').catch(() => '') + '" and the message "' +
      await page.textContent('#toastText').catch(() => '') + '"; errors in the page: ' + (errors.join(' | ') || 'none'));
    throw err;
  } finally {
    clearInterval(pinger);
    await browser.close();
    await host.stop();
    fs.rmSync(dir, { recursive: true, force: true });
    fs.rmSync(host.home, { recursive: true, force: true });
  }
  process.exitCode = failed ? 1 : 0;
}

main().catch((err) => {
  console.error(err);
  process.exitCode = 2;
});
