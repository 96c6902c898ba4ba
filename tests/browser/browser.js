// Starts the system's Chromium through playwright-core for the page tests: headless, with a
// profile of its own in a fresh temporary folder, and everything removed again on close.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');

const EXECUTABLE = '/usr/bin/chromium';

function chromiumArgs() {
  // The program's app window turns off the same browser features (host/app_window.cpp): the
  // address-bar panels, which the browser would otherwise load at start beside the page.
  const args = ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--disable-features=Translate,WebUIOmniboxPopup,WebUIOmniboxAimPopup'];
  // Chromium refuses to run its sandbox as root.
  if (typeof process.getuid === 'function' && process.getuid() === 0) args.unshift('--no-sandbox');
  return args;
}

// Returns { context, page, newPage(), close() }. `options` go to launchPersistentContext
// (viewport, locale, deviceScaleFactor, ...), except `profile`: a folder the browser keeps its
// profile in, left in place on close, as the program's window keeps its own from one start to the
// next. Without it, the profile is a fresh folder removed on close.
async function openBrowser(options) {
  const { profile: kept, ...launch } = options || {};
  const profile = kept || fs.mkdtempSync(path.join(os.tmpdir(), 'zorvandel-chromium-'));
  const removeProfile = () => { if (!kept) fs.rmSync(profile, { recursive: true, force: true }); };
  let context;
  try {
    context = await chromium.launchPersistentContext(profile, Object.assign({
      executablePath: EXECUTABLE,
      headless: true,
      args: chromiumArgs(),
    }, launch));
  } catch (e) {
    removeProfile();
    throw e;
  }
  const page = context.pages()[0] || await context.newPage();
  let closed = false;
  return {
    context,
    page,
    newPage: () => context.newPage(),
    async close() {
      if (closed) return;
      closed = true;
      try {
        await context.close();
      } finally {
        removeProfile();
      }
    },
  };
}

// A blank page holding the given scripts, loaded in order; no server needed.
async function pageWithScripts(page, files, html) {
  await page.setContent(html || '<!doctype html><html lang="he" dir="rtl"><head><meta charset="utf-8"></head>' +
    '<body style="margin:0"></body></html>');
  // Each a file's path, or { content } for a script made rather than read (the tree library, joined
  // from its parts).
  for (const f of files) await page.addScriptTag({ content: typeof f === 'string' ? fs.readFileSync(f, 'utf8') : f.content });
  return page;
}

module.exports = { openBrowser, pageWithScripts, chromiumArgs, EXECUTABLE };
