'use strict';
// The editor page as a user meets it: the real host binary with a home folder of its own, and the
// page opened in the real Chromium on the host's address.
const fs = require('node:fs');
const path = require('node:path');
const { startHost } = require('../e2e/host.js');
const { openBrowser } = require('../browser/browser.js');

const ADDRESS = 'http://127.0.0.1:47827/';

// Starts the host and a browser on the page. `accepted` stores the acceptance first, so the
// first-run notice stays away unless a test wants it. The host's own browser is a stub (no app
// window) unless `hostBrowser` is 'real': then the PDF runs find the system's Chromium.
async function openEditor({ accepted = true, home, viewport = { width: 1400, height: 900 }, hostBrowser = 'stub' } = {}) {
  const host = await startHost({ browser: hostBrowser === 'real' ? undefined : hostBrowser, home });
  let browser;
  try {
    if (accepted) await host.call('/api/accept');
    browser = await openBrowser({ viewport, locale: 'he-IL' });
  } catch (err) {
    await host.stop();
    throw err;
  }
  const page = browser.page;
  const errors = [];
  page.on('pageerror', (err) => { errors.push(err); if (process.env.SHOW_PAGE_ERRORS) console.error('page error:', err); });
  await page.goto(ADDRESS);
  await page.waitForFunction(() => document.readyState === 'complete');
  return {
    host,
    browser,
    page,
    errors,
    async close() {
      await browser.close();
      await host.stop();
    },
  };
}

// The stored tree files of a home folder, parsed.
function storedTrees(home) {
  const dir = path.join(home, '.local', 'share', 'Zorvandel', 'trees');
  if (!fs.existsSync(dir)) return [];
  return fs.readdirSync(dir).filter((f) => f.endsWith('.json'))
    .map((f) => JSON.parse(fs.readFileSync(path.join(dir, f), 'utf8')));
}

function storedTree(home, id) {
  const file = path.join(home, '.local', 'share', 'Zorvandel', 'trees', id + '.json');
  return fs.existsSync(file) ? JSON.parse(fs.readFileSync(file, 'utf8')) : null;
}

async function waitFor(check, ms = 5000) {
  const until = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > until) return value;
    await new Promise((r) => setTimeout(r, 50));
  }
}

module.exports = { openEditor, storedTrees, storedTree, waitFor, ADDRESS };
