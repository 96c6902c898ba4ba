'use strict';
// Trees stored before the host starts, so a test opens the editor straight onto a family of the
// shape it needs, plus the few page gestures the panel, preview and dialog tests share.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const FT = require('../../web/tree.js');
const { openEditor, storedTree, waitFor } = require('./page.js');

let idSeed = 0;
function treeId() {
  idSeed++;
  return (Date.now().toString(16) + idSeed.toString(16).padStart(4, '0')).padStart(16, '0').slice(-16);
}

// A tree document from a quick list, with the given top-level fields (title, show, style...).
function treeFrom(list, fields = {}) {
  const t = FT.blank(treeId());
  if (list) FT.parseList(t, list, '');
  const { show, ...rest } = fields;
  Object.assign(t, rest);
  if (show) Object.assign(t.show, show);
  return t;
}

// A family of exactly n people: the root and n - 1 children, one generation.
function wideTree(n, fields) {
  return treeFrom(['אב המשפחה'].concat(Array.from({ length: n - 1 }, (_, i) => '    ילד ' + (i + 1))).join('\n'), fields);
}

function writeHome(trees, { last = '', prefs } = {}) {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvandel-home-'));
  const dir = path.join(home, '.local', 'share', 'Zorvandel', 'trees');
  fs.mkdirSync(dir, { recursive: true });
  for (const t of trees) fs.writeFileSync(path.join(dir, t.id + '.json'), JSON.stringify(t));
  const config = path.join(home, '.config', 'Zorvandel');
  fs.mkdirSync(config, { recursive: true });
  const settings = { accepted: true, last };
  if (prefs) settings.prefs = prefs;
  fs.writeFileSync(path.join(config, 'settings.json'), JSON.stringify(settings));
  return home;
}

// Opens the editor on the given tree (stored first, remembered as the last one) and waits for
// its drawing, measured exactly (a large family is first drawn from estimated widths). `prefs`
// become the stored page preferences.
// With `realBrowser` the host finds the system's Chromium (its PDF runs need it; its app window
// finds no display and ends at once) instead of the stubbed app-window browsers.
async function openOn(tree, { prefs, viewport, realBrowser = false } = {}) {
  const home = writeHome(tree ? [tree] : [], { last: tree ? tree.id : '', prefs });
  const ed = realBrowser ? await openWithChromium(home, viewport) : await openEditor({ home, viewport });
  ed.page.setDefaultTimeout(10000);
  if (tree) await ed.page.waitForSelector('#work:not([hidden]) #canvas:not([data-estimated]) svg');
  else await ed.page.waitForSelector('#trees .empty');
  ed.id = tree && tree.id;
  ed.stored = () => storedTree(home, tree.id);
  // Resolves with the stored tree once `check` holds for it.
  ed.saved = async (check, ms = 5000) => {
    const t = await waitFor(() => { const s = storedTree(home, ed.id); return s && check(s) ? s : null; }, ms);
    if (!t) throw new Error('the stored tree never met the check: ' + JSON.stringify(storedTree(home, ed.id)).slice(0, 400));
    return t;
  };
  return ed;
}

function openWithChromium(home, viewport = { width: 1400, height: 900 }) {
  return openEditor({ home, viewport, accepted: false, hostBrowser: 'real' });
}

// The person of a tree with that name (the first one).
function idOf(t, name) {
  return Object.keys(t.people).find((id) => t.people[id].name === name);
}

// Clicks the people-list row of the member with that name, scrolling the list down from its top
// until the row is there, as a long list holds only the rows in view.
async function pick(page, name) {
  const row = page.locator('#list .li').filter({ has: page.locator('b', { hasText: new RegExp('^' + name + '$') }) });
  for (let step = 0; !(await row.count()); step++) {
    const more = await page.evaluate((step) => new Promise((resolve) => {
      const list = document.getElementById('list');
      const top = step * list.clientHeight;
      list.scrollTop = top;
      requestAnimationFrame(() => requestAnimationFrame(() => resolve(top < list.scrollHeight)));
    }), step);
    if (!more) break;
  }
  await row.click();
  await page.waitForFunction((n) => (document.querySelector('#det h2') || {}).textContent === n, name);
}

async function answer(page, text) {
  await page.waitForSelector('#ask:not([hidden])');
  if (text !== undefined) await page.fill('#askIn', text);
  await page.click('#askYes');
}

function readToast(page) {
  return page.evaluate(() => ({ text: document.getElementById('toastText').textContent,
    bad: document.getElementById('toast').classList.contains('bad') }));
}

async function toastOf(page) {
  await page.waitForSelector('#toast:not([hidden])');
  return readToast(page);
}

// Hides the toast and empties its text, so that the next toast is known by its text even if a
// slow run lets its timer hide it again before the test looks.
async function hideToast(page) {
  await page.evaluate(() => {
    document.getElementById('toast').hidden = true;
    document.getElementById('toastText').textContent = '';
  });
}

// The toast that follows a hideToast, read by its text rather than by its being shown.
async function nextToast(page) {
  await page.waitForFunction(() => document.getElementById('toastText').textContent !== '');
  return readToast(page);
}

// The preview's view as the canvas's transform shows it.
async function view(page) {
  return page.evaluate(() => {
    const m = /translate\(([-\d.e]+)px, ?([-\d.e]+)px\) scale\(([-\d.e]+)\)/.exec(document.getElementById('canvas').style.transform);
    return { panX: Number(m[1]), panY: Number(m[2]), zoom: Number(m[3]) };
  });
}

// The preview drawing's size in units, as the canvas holds it.
const drawingSize = (page) => page.evaluate(() => {
  const c = document.getElementById('canvas');
  return { w: parseFloat(c.style.width), h: parseFloat(c.style.height) };
});

async function openOutput(page) {
  await page.click('#outBtn');
  await page.waitForSelector('#outDlg:not([hidden])');
}

module.exports = { FT, treeFrom, wideTree, writeHome, openOn, idOf, pick, answer, toastOf, hideToast, nextToast, view, waitFor,
  drawingSize, openOutput };
