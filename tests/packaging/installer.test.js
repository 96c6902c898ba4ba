'use strict';
// The Windows installer as a new user meets it, under Wine in a prefix of its own: a silent install,
// the program started from its shortcut, a tree saved through it, the next version installed over
// it, and an uninstall that takes the program and leaves the family's trees.
// Runs under tests/e2e/wine.sh (it makes the prefix and sets WINEPREFIX, ZORVANDEL_BIN and
// ZORVANDEL_STUB), from tests/packaging/windows.sh, which names the two installers in
// ZORVANDEL_SETUP and ZORVANDEL_SETUP_NEXT.
const { test, after } = require('node:test');
const assert = require('node:assert');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { request, sleep } = require('../e2e/host.js');
const { readShellLink } = require('./shell_link.js');

const WINE = process.env.WINE || '/usr/lib/wine/wine64';
const PREFIX = process.env.WINEPREFIX;
const SETUP = process.env.ZORVANDEL_SETUP;
const SETUP_NEXT = process.env.ZORVANDEL_SETUP_NEXT;
const BUILT_PROGRAM = process.env.ZORVANDEL_BIN;
const versionOf = (setup) => /zorvandel-setup-(\d+\.\d+\.\d+)\.exe$/.exec(setup)[1];

const USER = fs.readdirSync(path.join(PREFIX, 'drive_c', 'users')).find((name) => name !== 'Public');
const PROFILE = 'C:\\users\\' + USER;
const INSTALL_DIR = PROFILE + '\\AppData\\Local\\Programs\\Zorvandel';
const PROGRAM = INSTALL_DIR + '\\zorvandel.exe';
const START_MENU_LINK = PROFILE + '\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Zorvandel.lnk';
const DESKTOP_LINK = PROFILE + '\\Desktop\\Zorvandel.lnk';
const UNINSTALL_KEY = 'HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zorvandel';
const TREE_ID = '0123456789abcdef';
const TREE = '{"v":1,"id":"' + TREE_ID + '","title":"משפחת כהן","modified":1734000000000,' +
  '"people":{"p1":{"name":"אברהם","honor":"","dates":"","note":"","photo":"","unions":[]}},"unions":{}}';

const onDisk = (windowsPath) => path.join(PREFIX, 'drive_c', ...windowsPath.replace(/^C:\\/i, '').split('\\'));
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvandel-installer-'));
after(() => fs.rmSync(scratch, { recursive: true, force: true }));

// Runs a Wine command to its end. Its output goes to a file, not a pipe: a program it starts would
// hold a pipe open long after the command itself has ended.
function wine(...args) {
  const out = path.join(scratch, 'wine-output.txt');
  const fd = fs.openSync(out, 'w');
  const run = spawnSync(WINE, args, { stdio: ['ignore', fd, fd], timeout: 120000 });
  fs.closeSync(fd);
  return { status: run.status, text: fs.readFileSync(out, 'utf8') };
}

// The values of a registry key as { name: text }, or null when the key is not there.
function registryKey(key) {
  const query = wine('reg', 'query', key);
  if (query.status !== 0) return null;
  const values = {};
  for (const line of query.text.split(/\r?\n/)) {
    const match = /^\s+(\S+)\s+REG_\w+\s+(.*)$/.exec(line);
    if (match) values[match[1]] = match[2];
  }
  return values;
}

async function waitUntil(check, what, ms = 30000) {
  for (const end = Date.now() + ms; Date.now() < end; await sleep(100)) {
    if (await check()) return;
  }
  assert.fail('waited in vain: ' + what);
}

// Starts the installed program as the user does, by its shortcut, and waits for its page.
async function startFromShortcut(link) {
  assert.strictEqual(wine('start', '/unix', onDisk(link)).status, 0);
  for (const end = Date.now() + 60000; Date.now() < end; await sleep(100)) {
    try {
      const page = await request('GET', '/', { headers: { Host: '127.0.0.1:47827' } });
      const html = page.body.toString('utf8');
      const token = /TOKEN = '([0-9a-f]{48})'/.exec(html)[1];
      const call = (route, body) => request('POST', route, {
        headers: { 'X-Token': token, Host: '127.0.0.1:47827' },
        body: body === undefined ? undefined : typeof body === 'string' ? body : JSON.stringify(body),
      });
      return { html, call };
    } catch (err) {
      // not listening yet
    }
  }
  throw new Error('the installed program did not start from ' + link);
}

async function stopProgram() {
  wine('taskkill', '/f', '/im', 'zorvandel.exe');
  await waitUntil(() => request('GET', '/').then(() => false, () => true), 'the program to end');
}

async function json(reply) {
  assert.strictEqual(reply.status, 200, reply.body.toString());
  return JSON.parse(reply.body.toString('utf8'));
}

// Every file of the program's own left anywhere in the user's profile. The user's Temp folder is
// left out: the uninstaller runs from a copy of itself there, which Windows cannot delete while it
// runs, and the system's clean-up of that folder removes.
function programFilesLeft() {
  const left = [];
  const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const file = path.join(dir, entry.name);
      if (entry.isDirectory() && !entry.isSymbolicLink()) {
        if (file !== onDisk(PROFILE + '\\Temp')) walk(file);
      } else if (/^(zorvandel\.exe|uninstall\.exe|zorvandel\.lnk)$/i.test(entry.name) &&
        !file.includes(path.join('Microsoft', 'Edge'))) {
        left.push(file);
      }
    }
  };
  walk(onDisk(PROFILE));
  return left;
}

function checkShortcut(link) {
  const shortcut = readShellLink(onDisk(link));
  assert.strictEqual(shortcut.target.toLowerCase(), PROGRAM.toLowerCase(), link);
  assert.strictEqual(shortcut.workingDir.toLowerCase(), INSTALL_DIR.toLowerCase(), link);
  assert.strictEqual(shortcut.icon.toLowerCase(), PROGRAM.toLowerCase(), link);
}

function checkUninstallEntry(version) {
  const entry = registryKey(UNINSTALL_KEY);
  assert.ok(parseInt(entry.EstimatedSize, 16) > 1000, 'the size in KB is shown');
  assert.deepStrictEqual(entry, {
    DisplayIcon: '"' + PROGRAM + '",0',
    DisplayName: 'Zorvandel',
    DisplayVersion: version,
    EstimatedSize: entry.EstimatedSize,
    InstallLocation: INSTALL_DIR,
    NoModify: '0x1',
    NoRepair: '0x1',
    Publisher: 'Velmarin',
    QuietUninstallString: '"' + INSTALL_DIR + '\\uninstall.exe" /S',
    UninstallString: '"' + INSTALL_DIR + '\\uninstall.exe"',
  });
}

test('a silent install puts the program, its two shortcuts and its uninstall entry in place', () => {
  // A fresh prefix links the desktop to the Unix home: make it the real folder a Windows user has.
  const desktop = onDisk(PROFILE + '\\Desktop');
  if (fs.lstatSync(desktop).isSymbolicLink()) fs.unlinkSync(desktop);
  fs.mkdirSync(desktop, { recursive: true });

  assert.strictEqual(wine(SETUP, '/S').status, 0);
  assert.deepStrictEqual(fs.readdirSync(onDisk(INSTALL_DIR)).sort(), ['uninstall.exe', 'zorvandel.exe']);
  assert.ok(fs.readFileSync(onDisk(PROGRAM)).equals(fs.readFileSync(BUILT_PROGRAM)), 'the built program is installed');
  checkShortcut(START_MENU_LINK);
  checkShortcut(DESKTOP_LINK);
  checkUninstallEntry(versionOf(SETUP));
});

test('the installed program starts from the Start menu, serves its page and keeps a tree', async () => {
  // Edge as installed for the user is a stand-in that records the window it was asked to open.
  const edge = onDisk(PROFILE + '\\AppData\\Local\\Microsoft\\Edge\\Application\\msedge.exe');
  fs.mkdirSync(path.dirname(edge), { recursive: true });
  fs.copyFileSync(process.env.ZORVANDEL_STUB, edge);

  const program = await startFromShortcut(START_MENU_LINK);
  try {
    assert.ok(program.html.includes('גרסה ' + versionOf(SETUP) + '.'), 'the About text names the version');
    const state = await json(await program.call('/api/state'));
    assert.deepStrictEqual(state.trees, []);
    await json(await program.call('/api/accept'));
    await json(await program.call('/api/tree/save', TREE));
    // An exchange file, so that the output folder holds something of the user's.
    await json(await program.call('/api/export', { id: TREE_ID }));
    await waitUntil(() => fs.existsSync(edge + '.log'), 'the app window');
    assert.match(fs.readFileSync(edge + '.log', 'utf8'), /^--app=http:\/\/127\.0\.0\.1:47827\/$/m);
  } finally {
    await stopProgram();
  }
});

test('the next version installs over it in place and finds the tree', async () => {
  const next = versionOf(SETUP_NEXT);
  assert.notStrictEqual(next, versionOf(SETUP));
  assert.strictEqual(wine(SETUP_NEXT, '/S').status, 0);
  assert.deepStrictEqual(fs.readdirSync(onDisk(INSTALL_DIR)).sort(), ['uninstall.exe', 'zorvandel.exe']);
  checkShortcut(START_MENU_LINK);
  checkShortcut(DESKTOP_LINK);
  checkUninstallEntry(next);  // one entry, now of the new version

  const program = await startFromShortcut(DESKTOP_LINK);
  try {
    const state = await json(await program.call('/api/state'));
    assert.strictEqual(state.accepted, true);
    assert.deepStrictEqual(state.trees.map((head) => head.id), [TREE_ID]);
    assert.strictEqual((await program.call('/api/tree', { id: TREE_ID })).body.toString('utf8'), TREE);
  } finally {
    await stopProgram();
  }
});

test('uninstalling takes the program and its shortcuts and leaves the trees, settings and output', async () => {
  const command = registryKey(UNINSTALL_KEY).QuietUninstallString;
  const uninstaller = /^"([^"]+)" \/S$/.exec(command)[1];
  assert.strictEqual(wine(uninstaller, '/S').status, 0);
  // The uninstaller hands over to a copy of itself and returns at once; the copy does the work.
  await waitUntil(() => !fs.existsSync(onDisk(INSTALL_DIR)), 'the program folder to go');
  await waitUntil(() => registryKey(UNINSTALL_KEY) === null, 'the uninstall entry to go');
  assert.deepStrictEqual(programFilesLeft(), []);
  assert.ok(!fs.existsSync(onDisk(START_MENU_LINK)) && !fs.existsSync(onDisk(DESKTOP_LINK)));

  assert.strictEqual(fs.readFileSync(onDisk(PROFILE + '\\AppData\\Local\\Zorvandel\\trees\\' + TREE_ID + '.json'), 'utf8'), TREE);
  assert.ok(fs.existsSync(onDisk(PROFILE + '\\AppData\\Roaming\\Zorvandel\\settings.json')));
  assert.deepStrictEqual(fs.readdirSync(onDisk(PROFILE + '\\Documents\\עצי משפחה')), ['משפחת כהן.etz']);
});
