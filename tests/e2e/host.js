'use strict';
// Starts the real host binary with a home folder of its own and talks to it over loopback.
// ZORVANDEL_BIN names the binary; one ending in ".exe" is the Windows program, run under Wine in the
// prefix named by WINEPREFIX (tests/e2e/wine.sh makes it), with ZORVANDEL_STUB as the program that
// stands in for the browser and the shell opener.
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const http = require('node:http');

const ROOT = path.resolve(__dirname, '..', '..');
const BINARY = process.env.ZORVANDEL_BIN || path.join(ROOT, 'build', 'zorvandel');
const PORT = 47827;
const WINDOWS = BINARY.endsWith('.exe');

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// One HTTP exchange; resolves with status, headers and the body as a Buffer.
function request(method, target, { headers = {}, body } = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request(
      { host: '127.0.0.1', port: PORT, method, path: target, headers: { Connection: 'close', ...headers } },
      (res) => {
        const chunks = [];
        res.on('data', (c) => chunks.push(c));
        res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
      });
    req.on('error', reject);
    if (body !== undefined) req.write(body);
    req.end();
  });
}

// A folder with stub programs that record their arguments, one line per argument, in <name>.log.
function stubFolder(dir, names, script) {
  fs.mkdirSync(dir, { recursive: true });
  for (const name of names) {
    const file = path.join(dir, name);
    fs.writeFileSync(file, script || `#!/bin/sh\nfor a in "$@"; do printf '%s\\n' "$a"; done >> "${file}.log"\n`);
    fs.chmodSync(file, 0o755);
  }
  return dir;
}

// Copied to a new file that then takes the name, so a program still running from the old file
// keeps its own.
function copyInto(from, to) {
  fs.copyFileSync(from, to + '.new');
  fs.renameSync(to + '.new', to);
}

function replaceWithLink(link, target) {
  fs.mkdirSync(target, { recursive: true });
  fs.rmSync(link, { recursive: true, force: true });
  fs.mkdirSync(path.dirname(link), { recursive: true });
  fs.symlinkSync(target, link);
}

// The Linux program: folders under HOME, programs found on PATH.
const linux = {
  name: 'Linux',
  join: path.posix.join,
  sep: '/',
  folders(home) {
    return { config: path.join(home, '.config'), localData: path.join(home, '.local', 'share'), documents: path.join(home, 'Documents') };
  },
  onDisk: (hostPath) => hostPath,

  // The browser is "chromium" on the stub folder; without one, PATH holds the stub folder alone.
  prepare(home, { browser }) {
    const stubDir = stubFolder(path.join(home, 'stubs'), ['xdg-open']);
    let browserFile = '', release = () => {};
    if (browser === 'stub') {
      browserFile = path.join(stubDir, 'chromium');
      stubFolder(stubDir, ['chromium']);
    } else if (browser === 'linger') {
      browserFile = path.join(stubDir, 'chromium');
      stubFolder(stubDir, ['chromium'], '#!/bin/sh\necho $$ > "$0.pid"\nexec sleep 30\n');
      release = () => {
        const pidFile = browserFile + '.pid';
        if (fs.existsSync(pidFile)) process.kill(Number(fs.readFileSync(pidFile, 'utf8')), 'SIGKILL');
      };
    }
    const systemPath = browser === 'none' ? '' : ':/usr/bin:/bin';
    return { stubDir, browserFile, release, opener: path.join(stubDir, 'xdg-open'), systemPath };
  },
  spawn(home, prepared, env) {
    const childEnv = { HOME: home, PATH: prepared.stubDir + prepared.systemPath, LANG: 'C.UTF-8', TZ: process.env.TZ || 'UTC', ...env };
    return spawn(BINARY, [], { env: childEnv, stdio: 'ignore' });
  },
  openerArgs: (target) => [target],
};

// The Windows program under Wine. Wine sets the profile folders itself, whatever the environment
// says, so the prefix's own Documents, AppData\Roaming and AppData\Local are made links to real
// folders in the test's home. The stub program stands in for Edge (installed for the user, under
// the local application-data folder) and for rundll32.exe (found first in the working folder).
const windows = (() => {
  const prefix = process.env.WINEPREFIX || '';
  const wine = process.env.WINE || '/usr/lib/wine/wine64';
  const stub = process.env.ZORVANDEL_STUB || '';
  const usersDir = path.join(prefix, 'drive_c', 'users');
  const user = () => fs.readdirSync(usersDir).find((name) => name !== 'Public');
  const profile = () => 'C:\\users\\' + user();

  return {
    name: 'Windows (Wine)',
    join: path.win32.join,
    sep: '\\',
    folders() {
      const p = profile();
      return { config: p + '\\AppData\\Roaming', localData: p + '\\AppData\\Local', documents: p + '\\Documents' };
    },
    onDisk: (hostPath) => path.join(prefix, 'drive_c', ...hostPath.replace(/^C:\\/i, '').split('\\')),

    prepare(home, { browser }) {
      if (!prefix || !stub) throw new Error('the Windows program runs under tests/e2e/wine.sh, which sets WINEPREFIX and ZORVANDEL_STUB');
      const userDir = path.join(usersDir, user());
      replaceWithLink(path.join(userDir, 'Documents'), path.join(home, 'Documents'));
      replaceWithLink(path.join(userDir, 'AppData', 'Roaming'), path.join(home, 'AppData', 'Roaming'));
      replaceWithLink(path.join(userDir, 'AppData', 'Local'), path.join(home, 'AppData', 'Local'));
      const stubDir = path.join(home, 'stubs');
      fs.mkdirSync(stubDir, { recursive: true });
      const opener = path.join(stubDir, 'rundll32.exe');
      copyInto(stub, opener);
      let browserFile = '', release = () => {};
      if (browser === 'stub' || browser === 'linger') {
        browserFile = path.join(home, 'AppData', 'Local', 'Microsoft', 'Edge', 'Application', 'msedge.exe');
        fs.mkdirSync(path.dirname(browserFile), { recursive: true });
        copyInto(stub, browserFile);
      }
      if (browser === 'linger') {
        fs.writeFileSync(browserFile + '.linger', '');
        release = () => fs.rmSync(browserFile + '.linger', { force: true });
      }
      return { stubDir, browserFile, release, opener };
    },
    spawn(home, prepared, env) {
      const childEnv = {
        HOME: home, PATH: '/usr/bin:/bin', LANG: 'C.UTF-8', TZ: process.env.TZ || 'UTC',
        WINEPREFIX: prefix, WINEDEBUG: '-all', WINEDLLOVERRIDES: process.env.WINEDLLOVERRIDES || 'mscoree,mshtml=', ...env,
      };
      return spawn(wine, [BINARY], { env: childEnv, cwd: prepared.stubDir, stdio: 'ignore' });
    },
    openerArgs: (target) => ['url.dll,FileProtocolHandler', target],
  };
})();

const SYSTEM = WINDOWS ? windows : linux;

// Waits until `file` exists and has been written, and gives its text ('' when it never came).
async function waitForFile(file, ms = 5000) {
  for (let waited = 0; waited < ms && !fs.existsSync(file); waited += 25) await sleep(25);
  await sleep(100);
  return fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : '';
}

// Starts the host with a new temporary home folder (or the given one), in a clean environment with
// `env` added. `browser`: 'stub' records the browser's arguments instead of opening a window,
// 'linger' is a stub browser that stays running until `release`, 'none' leaves the host without a
// browser, and by default it finds whatever the system has (under Wine: none).
async function startHost({ env = {}, browser, home } = {}) {
  home = home || fs.mkdtempSync(path.join(os.tmpdir(), 'zorvandel-home-'));
  const prepared = SYSTEM.prepare(home, { browser });
  const child = SYSTEM.spawn(home, prepared, env);
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  let page;
  // Under Wine the first start in a new prefix takes a few seconds.
  const deadline = Date.now() + (WINDOWS ? 60000 : 5000);
  while (!page && Date.now() < deadline && child.exitCode === null) {
    try {
      page = await request('GET', '/', { headers: { Host: '127.0.0.1:47827' } });
    } catch (err) {
      await sleep(50);
    }
  }
  if (!page) {
    child.kill('SIGKILL');
    throw new Error('host did not start');
  }
  const html = page.body.toString('utf8');
  const match = /TOKEN = '([0-9a-f]{48})'/.exec(html);
  const token = match ? match[1] : '';

  async function call(route, body, extraHeaders = {}) {
    const text = body === undefined ? undefined : typeof body === 'string' || Buffer.isBuffer(body) ? body : JSON.stringify(body);
    return request('POST', route, { headers: { 'X-Token': token, Host: '127.0.0.1:47827', ...extraHeaders }, body: text });
  }

  async function stop() {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
    await exited;
  }

  // Another start of the program with the same home; resolves with its exit code.
  function startAgain() {
    const again = SYSTEM.spawn(home, prepared, env);
    return new Promise((resolve) => again.on('exit', resolve));
  }

  // The folders as the host names them, and the output folder and the data folder in them.
  const folders = SYSTEM.folders(home);
  const paths = {
    ...folders,
    output: SYSTEM.join(folders.documents, 'עצי משפחה'),
    data: SYSTEM.join(folders.localData, 'Zorvandel'),
    settings: SYSTEM.join(folders.config, 'Zorvandel', 'settings.json'),
  };

  return {
    child, exited, home, token, html, call, request, stop, startAgain, paths,
    join: SYSTEM.join,
    sep: SYSTEM.sep,
    onDisk: SYSTEM.onDisk,
    browserFile: prepared.browserFile,
    browserLog: prepared.browserFile && prepared.browserFile + '.log',
    openerLog: prepared.opener + '.log',
    releaseBrowser: prepared.release,
    // What the opener's log holds after the host opened `target`.
    openedText: (target) => SYSTEM.openerArgs(target).map((arg) => arg + '\n').join(''),
  };
}

// Calls a route the way the open editor does: pinging every 10 s meanwhile, so that the host's
// idle watchdog does not end it during a long browser run.
async function callWhilePinging(host, route, body) {
  const pinger = setInterval(() => { host.call('/api/ping').catch(() => {}); }, 10000);
  try {
    return await host.call(route, body);
  } finally {
    clearInterval(pinger);
  }
}

// Wine has no Edge to print with, so the Windows program's real PDF is not made there.
const NO_REAL_BROWSER = WINDOWS && 'under Wine there is no Edge: a real PDF is made only by the Linux build';

module.exports = { startHost, request, sleep, waitForFile, callWhilePinging, BINARY, ROOT, PORT, WINDOWS, SYSTEM, NO_REAL_BROWSER };
