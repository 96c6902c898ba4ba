// The editor page in Chromium against the real host: memory of sixty edits of a tree that holds
// 5 MB of photos (and that sixty undos give the tree back exactly), and the time of opening,
// typing, selecting, panning, zooming and editing on families of 1,000, 10,000 and 50,000 people,
// with the memory of the page holding the largest.
// Run: flock /tmp/zorvandel-port.lock node bench/editor.bench.js   (prints figures against goals)
// A part alone: name the family sizes, and "photos" for the sixty edits, e.g. `... editor.bench.js 10000`.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { startHost } = require('../tests/e2e/host.js');
const { openBrowser, chromiumArgs } = require('../tests/browser/browser.js');
const { writeHome } = require('../tests/editor/trees.js');
const { ADDRESS } = require('../tests/editor/page.js');
const { familyList } = require('./render-family.js');
const FT = require('../web/tree.js');

const MB = 1024 * 1024;
let missed = 0;

function report(what, value, goal, unit, atLeast) {
  const met = atLeast ? value >= goal : value <= goal;
  if (!met) missed++;
  console.log(what.padEnd(58) + (value.toFixed(unit === 'MB' ? 1 : 2) + ' ' + unit).padStart(12) + '   goal ' +
    (atLeast ? 'at least ' : '') + goal + ' ' + unit + '   ' + (met ? 'met' : 'MISSED'));
}

function family(people, id) {
  const t = FT.blank(id);
  FT.parseList(t, familyList(people));
  t.title = 'משפחת כהן';
  return t;
}

// Starts the host on a home holding the tree (remembered as the last one) and opens the page, in a
// browser just started: on a profile of its own, or on `profile`, a folder kept between starts.
async function open(tree, profile) {
  const home = writeHome([tree], { last: tree.id });
  const host = await startHost({ browser: 'stub', home });
  const browser = await openBrowser({ viewport: { width: 1400, height: 900 }, locale: 'he-IL', profile,
    args: chromiumArgs().concat(['--js-flags=--expose-gc']) });
  const page = browser.page;
  page.setDefaultTimeout(60000);
  // The moment the first drawing lands in the stage, from the start of the navigation.
  await page.addInitScript(() => {
    new MutationObserver((records, observer) => {
      const canvas = document.getElementById('canvas');
      if (canvas && canvas.querySelector('svg')) {
        window.__drawnAt = performance.now();
        observer.disconnect();
      }
    }).observe(document, { childList: true, subtree: true });
  });
  await page.goto(ADDRESS);
  await page.waitForFunction(() => window.__drawnAt !== undefined);
  return { host, browser, page, async close() { await browser.close(); await host.stop(); } };
}

// Median and worst of a list of milliseconds.
const median = (ms) => ms.slice().sort((a, b) => a - b)[ms.length >> 1];

async function heapUsed(page, cdp) {
  await page.evaluate(() => { window.gc(); window.gc(); });
  await cdp.send('HeapProfiler.collectGarbage');
  return (await cdp.send('Runtime.getHeapUsage')).usedSize;
}

// Photos of noise, each a distinct 240 x 240 JPEG as the details panel stores them.
async function noisePhotos(page, bytes) {
  return page.evaluate((bytes) => {
    const c = document.createElement('canvas');
    c.width = c.height = 240;
    const ctx = c.getContext('2d');
    const out = [];
    let total = 0, seed = 7;
    while (total < bytes) {
      const img = ctx.createImageData(240, 240);
      for (let i = 0; i < img.data.length; i++) {
        seed = (seed * 1103515245 + 12345) % 2147483648;
        img.data[i] = i % 4 === 3 ? 255 : seed & 255;
      }
      ctx.putImageData(img, 0, 0);
      const url = c.toDataURL('image/jpeg', 0.86);
      out.push(url);
      total += url.length;
    }
    return out;
  }, bytes);
}

async function memoryOfEdits() {
  console.log('Sixty edits of a tree holding 5 MB of photos');
  const maker = await openBrowser();
  const photos = await noisePhotos(maker.page, 5 * MB);
  await maker.close();
  const tree = family(300, 'a1b2c3d4e5f60718');
  const ids = Object.keys(tree.people);
  photos.forEach((p, i) => { tree.people[ids[i % ids.length]].photo = p; });
  tree.show.photos = true;
  const original = JSON.stringify(tree);
  const ed = await open(tree);
  try {
    const { page } = ed;
    const cdp = await page.context().newCDPSession(page);
    const base = await heapUsed(page, cdp);
    console.log('  ' + photos.length + ' photos, ' + (original.length / MB).toFixed(1) + ' MB of tree; heap after opening ' +
      (base / MB).toFixed(1) + ' MB');
    // Edits of three kinds: an option box, a sibling moved, a typed note (a run of its own each time).
    const edits = await page.evaluate(async () => {
      const ms = [];
      const boxes = ['dates', 'notes', 'spouses'].map((k) => document.querySelector('#opts [data-o="' + k + '"]'));
      for (let i = 0; i < 60; i++) {
        const start = performance.now();
        if (i % 3 === 0) {
          boxes[(i / 3) % 3].click();
        } else if (i % 3 === 1) {
          const rows = document.querySelectorAll('#list .li');
          rows[3 + (i % 7)].click();
          const down = Array.from(document.querySelectorAll('#det .acts button')).find((b) => b.textContent === '▼');
          down.click();
        } else {
          const note = document.querySelectorAll('#det input')[2];
          note.value = 'הערה ' + i;
          note.dispatchEvent(new Event('input', { bubbles: true }));
          document.querySelectorAll('#list .li')[0].click();   // a new panel: the next typing is a new run
        }
        ms.push(performance.now() - start);
        await new Promise((r) => setTimeout(r, 0));
      }
      return ms;
    });
    const after = await heapUsed(page, cdp);
    report('  heap above the opened tree after 60 edits', (after - base) / MB, 100, 'MB');
    console.log('  one edit of this tree: median ' + median(edits).toFixed(1) + ' ms');
    const steps = await page.evaluate(() => {
      let n = 0;
      while (!document.getElementById('undoBtn').hidden && n < 100) {
        document.getElementById('undoBtn').click();
        n++;
      }
      return n;
    });
    await page.evaluate(() => new Promise((r) => setTimeout(r, 900)));
    const back = require('../tests/editor/page.js').storedTree(ed.host.home, tree.id);
    const same = JSON.stringify(back) === original;
    if (!same) missed++;
    console.log('  ' + steps + ' undos give the stored tree back exactly: ' + (same ? 'yes' : 'NO'));
  } finally {
    await ed.close();
  }
}

// Opened in browsers started for the first time, each on a fresh profile, and then started again on
// the profile the first of them kept, as the program's window is on every start after its first.
// Each time from the start of the page load to the drawing in the stage. A single cold start swings
// by a tenth either way with what else the machine does, so each kind is timed OPENINGS times and
// its median is held against the goal, every time printed beside it. The page after the last
// later start is returned for the rest of the measures.
const OPENINGS = 5;

async function openings(tree, openGoal) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvandel-bench-profile-'));
  const show = (what, times) => {
    const ms = median(times);
    if (openGoal) report(what, ms, openGoal, 'ms');
    else console.log(what + ': ' + ms.toFixed(0) + ' ms');
    console.log('    each start: ' + times.map((t) => t.toFixed(0)).join(', ') + ' ms');
  };
  let ed = null;
  try {
    const first = [];
    for (let i = 0; i < OPENINGS; i++) {
      const start = await open(tree, i === 0 ? profile : undefined);
      try {
        first.push(await start.page.evaluate(() => window.__drawnAt));
        if (i === 0) {
          // What the page keeps for later starts is written once its drawing is measured exactly.
          await start.page.waitForFunction(() => !document.getElementById('canvas').hasAttribute('data-estimated'));
          await start.page.waitForTimeout(500);
        }
      } finally {
        await start.close();
      }
    }
    show('  open and draw, the browser\'s first start (median, from the start of the page load)', first);
    const later = [];
    for (let i = 0; i < OPENINGS; i++) {
      if (ed) await ed.close();
      ed = null;
      ed = await open(tree, profile);
      later.push(await ed.page.evaluate(() => window.__drawnAt));
    }
    show('  open and draw, a later start on the kept profile (median)', later);
    ed.close = ((close) => async () => {
      try {
        await close();
      } finally {
        fs.rmSync(profile, { recursive: true, force: true });
      }
    })(ed.close);
    return ed;
  } catch (e) {
    if (ed) await ed.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
    throw e;
  }
}

async function speedOn(people, id) {
  const tree = family(people, id);
  console.log(FT.count(tree).people + ' people, ' + FT.count(tree).gens + ' generations');
  const ed = await openings(tree, { 1000: 400, 10000: 1000 }[people]);
  try {
    const { page } = ed;
    const drawn = await page.evaluate(() => window.__drawnAt);
    const load = await page.evaluate(() => {
      const nav = performance.getEntriesByType('navigation')[0];
      const tree = performance.getEntriesByType('resource').find((e) => e.name.endsWith('/api/tree'));
      return { ready: nav.domContentLoadedEventEnd, tree: tree ? tree.responseEnd : NaN };
    });
    console.log('    of which: page ready ' + load.ready.toFixed(0) + ' ms, tree received ' + load.tree.toFixed(0) +
      ' ms, then drawn ' + (drawn - load.tree).toFixed(0) + ' ms later');
    // Where a redraw's time goes: the drawing made, put in as markup, styled and laid out.
    const parts = await page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      const svg = canvas.innerHTML;
      const time = (f) => { const ms = []; for (let i = 0; i < 5; i++) { const t0 = performance.now(); f(); ms.push(performance.now() - t0); } return ms.sort((a, b) => a - b)[2]; };
      const insert = time(() => { canvas.innerHTML = svg; });
      const styled = time(() => { canvas.innerHTML = svg; document.body.getBoundingClientRect(); });
      // The list's rows put in anew as copies, and the list itself put back after.
      const list = document.getElementById('list');
      const live = Array.from(list.children);
      const rows = time(() => { list.replaceChildren(...live.map((n) => n.cloneNode(true))); document.body.getBoundingClientRect(); });
      list.replaceChildren(...live);
      return { insert, layout: styled - insert, rows, texts: canvas.querySelectorAll('text').length };
    });
    console.log('    a redraw: markup put in ' + parts.insert.toFixed(1) + ' ms, its style and layout (' + parts.texts +
      ' texts) ' + parts.layout.toFixed(1) + ' ms; the people list rebuilt and laid out ' + parts.rows.toFixed(1) + ' ms');

    // A keystroke in the panel's name field: the input handler and the style and layout it causes.
    const keys = await page.evaluate(() => {
      const input = document.querySelector('#det [data-f="name"]');
      input.focus();
      const ms = [];
      for (let i = 0; i < 21; i++) {
        input.value += 'א';
        const start = performance.now();
        input.dispatchEvent(new Event('input', { bubbles: true }));
        document.body.getBoundingClientRect();
        ms.push(performance.now() - start);
      }
      return ms;
    });
    console.log('  first keystroke of a run (takes the undo snapshot): ' + keys[0].toFixed(2) + ' ms');
    if (people <= 1000) report('  a keystroke in a text field (median)', median(keys.slice(1)), 16, 'ms');
    await page.waitForTimeout(400);   // the pending light redraw goes first
    report('  a typing edit redrawn: list, drawing, summary, style and layout (median)', await typingRedraw(page),
      { 1000: 30, 10000: 50, 50000: 80 }[people], 'ms');
    // The name above is by now as wide as a card may be. Another person's shorter name widens their
    // card with every letter, so the family is placed again around it.
    await page.evaluate(() => Array.from(document.querySelectorAll('#list .li')).find((row) =>
      row.getAttribute('aria-current') !== 'true' && row.querySelector('b').textContent.length < 18).click());
    await page.waitForTimeout(800);
    const widths = () => page.evaluate(() => document.querySelector('#canvas .card.sel .box').getAttribute('width'));
    const narrow = await widths();
    const widened = await typingRedraw(page);
    console.log('  a typing edit that widens its card, redrawn (median): ' + widened.toFixed(1) + ' ms (the card ' +
      Math.round(narrow) + ' then ' + Math.round(await widths()) + ' wide)');

    // Selecting: a click on a card of the drawing, then one on a row of the people list.
    const select = await page.evaluate(() => {
      const stage = document.getElementById('stage');
      const cards = document.querySelectorAll('#canvas .card');
      const rows = document.querySelectorAll('#list .li');
      const card = [], row = [];
      for (let i = 0; i < 15; i++) {
        const c = cards[(i * 37) % cards.length].querySelector('.box');
        const r = c.getBoundingClientRect();
        const at = { clientX: r.left + 2, clientY: r.top + 2, bubbles: true, button: 0, pointerId: 1 };
        let start = performance.now();
        // pointerdown on the card itself; the stage's handlers see it through bubbling.
        try { c.dispatchEvent(new PointerEvent('pointerdown', at)); } catch (e) { /* capture needs a real pointer */ }
        c.dispatchEvent(new PointerEvent('pointerup', at));
        document.body.getBoundingClientRect();
        card.push(performance.now() - start);
        start = performance.now();
        rows[(i * 53) % rows.length].click();
        document.body.getBoundingClientRect();
        row.push(performance.now() - start);
      }
      return { card, row, rows: rows.length };
    });
    if (people <= 1000) {
      report('  select a person by its card (median)', median(select.card), 16, 'ms');
      report('  select a person in the people list (median)', median(select.row), 16, 'ms');
    }

    // Panning and the wheel: the handler plus the style and layout of one event.
    const box = await page.evaluate(() => {
      const r = document.getElementById('stage').getBoundingClientRect();
      return { x: r.left + 30, y: r.top + r.height - 30 };
    });
    await page.mouse.move(box.x, box.y);
    await page.mouse.down();
    await page.mouse.move(box.x - 10, box.y - 10);
    const motion = await page.evaluate((box) => {
      const stage = document.getElementById('stage');
      const canvas = document.getElementById('canvas');
      const pan = [], wheel = [];
      const before = canvas.style.transform;
      for (let i = 0; i < 60; i++) {
        const start = performance.now();
        stage.dispatchEvent(new PointerEvent('pointermove', { clientX: box.x - 10 - i, clientY: box.y - 10 - i, bubbles: true, pointerId: 1 }));
        getComputedStyle(canvas).transform;
        canvas.getBoundingClientRect();
        pan.push(performance.now() - start);
      }
      if (canvas.style.transform === before) throw new Error('the pan steps did not move the drawing');
      return { pan, wheel };
    }, box);
    await page.mouse.up();
    const wheel = await page.evaluate((box) => {
      const stage = document.getElementById('stage');
      const canvas = document.getElementById('canvas');
      const ms = [];
      for (let i = 0; i < 60; i++) {
        const start = performance.now();
        stage.dispatchEvent(new WheelEvent('wheel', { clientX: box.x, clientY: box.y - 200, deltaY: i % 2 ? 100 : -100, bubbles: true, cancelable: true }));
        getComputedStyle(canvas).transform;
        canvas.getBoundingClientRect();
        ms.push(performance.now() - start);
      }
      return ms;
    }, box);
    // A frame that lasts for 60 per second leaves 16.7 ms for everything an event causes.
    report('  one pan step: handler, style and layout (median)', median(motion.pan), 16.7, 'ms');
    report('  one wheel step: handler, style and layout (median)', median(wheel), 16.7, 'ms');
    const frames = await framesWhileDragging(page, box);
    console.log('  frames painted while dragging for a second: ' + frames.frames + ' (longest frame ' + frames.longest.toFixed(1) + ' ms)');
    const moving = await framesWhilePanningAndZooming(page, box);
    const perSecond = moving.frames / moving.seconds;
    if (people >= 50000) report('  frames per second while panning and zooming', perSecond, 55, '/s', true);
    else console.log('  frames per second while panning and zooming: ' + perSecond.toFixed(1) + ' (longest ' + moving.longest.toFixed(1) + ' ms)');
    if (people >= 50000) {
      const cdp = await page.context().newCDPSession(page);
      const heap = await heapUsed(page, cdp);
      const dom = await cdp.send('Memory.getDOMCounters');
      report('  memory of the page with the tree open (script heap)', heap / MB, 600, 'MB');
      console.log('    ' + dom.nodes + ' nodes in the page');
    }

    // An edit: the option box that shows notes, through change, the full redraw and its layout.
    const edit = await page.evaluate(() => {
      const box = document.querySelector('#opts [data-o="notes"]');
      const ms = [];
      for (let i = 0; i < 7; i++) {
        const start = performance.now();
        box.click();
        document.body.getBoundingClientRect();
        ms.push(performance.now() - start);
      }
      return ms;
    });
    console.log('  an option box ticked, redrawn in full (median): ' + median(edit).toFixed(1) + ' ms');
  } finally {
    await ed.close();
  }
}

// Real pointer moves for a second, counting the animation frames the page painted meanwhile.
async function framesWhileDragging(page, box) {
  await page.evaluate(() => {
    window.__frames = [];
    const tick = (t) => { window.__frames.push(t); if (window.__frames.length < 1000) requestAnimationFrame(tick); };
    requestAnimationFrame(tick);
  });
  await page.mouse.move(box.x, box.y);
  await page.mouse.down();
  const until = Date.now() + 1000;
  let i = 0;
  while (Date.now() < until) await page.mouse.move(box.x - (i % 200), box.y - (i++ % 100));
  await page.mouse.up();
  return page.evaluate(() => {
    const f = window.__frames;
    let longest = 0;
    for (let i = 1; i < f.length; i++) longest = Math.max(longest, f[i] - f[i - 1]);
    return { frames: f.length, longest };
  });
}

// A keystroke in the name field of a person, and the light redraw it schedules: the time from the
// moment that redraw is due until it and the style and layout it causes are done.
async function typingRedraw(page) {
  return page.evaluate(async () => {
    const input = document.querySelector('#det [data-f="name"]');
    input.focus();
    const ms = [];
    for (let i = 0; i < 9; i++) {
      input.value += i % 2 ? 'ב' : 'א';
      input.dispatchEvent(new Event('input', { bubbles: true }));
      const due = performance.now() + 250;
      await new Promise((r) => setTimeout(r, 250));     // runs right after the redraw's own timer
      document.body.getBoundingClientRect();
      ms.push(performance.now() - due);
      await new Promise((r) => setTimeout(r, 50));
    }
    return ms.sort((a, b) => a - b)[4];
  });
}

// Real pointer drags and wheel turns for two seconds, counting the frames painted meanwhile.
async function framesWhilePanningAndZooming(page, box) {
  await page.evaluate(() => {
    window.__frames = [];
    const tick = (t) => { window.__frames.push(t); if (window.__frames.length < 2000) requestAnimationFrame(tick); };
    requestAnimationFrame(tick);
  });
  const start = Date.now();
  let i = 0;
  while (Date.now() - start < 2000) {
    await page.mouse.move(box.x, box.y - 200);
    await page.mouse.down();
    for (let k = 0; k < 10; k++) await page.mouse.move(box.x - 20 * k, box.y - 200 - 10 * k);
    await page.mouse.up();
    for (let k = 0; k < 5; k++) await page.mouse.wheel(0, (i++ % 4 < 2) ? -100 : 100);
  }
  const seconds = (Date.now() - start) / 1000;
  return page.evaluate((seconds) => {
    const f = window.__frames;
    let longest = 0;
    for (let i = 1; i < f.length; i++) longest = Math.max(longest, f[i] - f[i - 1]);
    return { frames: f.length, seconds, longest };
  }, seconds);
}

async function main() {
  const asked = process.argv.slice(2);
  const wants = (part) => !asked.length || asked.includes(part);
  if (wants('photos')) await memoryOfEdits();
  if (wants('1000')) await speedOn(1000, '1000aaaabbbbcccc');
  if (wants('10000')) await speedOn(10000, '10000aaabbbbcccc');
  if (wants('50000')) await speedOn(50000, '50000aaabbbbcccc');
  process.exitCode = missed ? 1 : 0;
}

main().catch((err) => {
  console.error(err);
  process.exitCode = 2;
});
