'use strict';
// Starts the real host binary with a home folder of its own and talks to it over loopback.
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const http = require('node:http');

const ROOT = path.resolve(__dirname, '..', '..');
const BINARY = process.env.ZORVANDEL_BIN || path.join(ROOT, 'build', 'zorvandel');
const PORT = 47827;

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

// Starts the host. `env` adds to a clean environment whose HOME is a new temporary folder and whose
// PATH holds only the given stub folder (so no real browser window opens) plus the system folders.
async function startHost({ env = {}, stubs = [], home } = {}) {
  home = home || fs.mkdtempSync(path.join(os.tmpdir(), 'zorvandel-home-'));
  const stubDir = stubFolder(path.join(home, 'stubs'), ['xdg-open'].concat(stubs));
  const childEnv = { HOME: home, PATH: stubDir + ':/usr/bin:/bin', LANG: 'C.UTF-8', TZ: process.env.TZ || 'UTC', ...env };
  const child = spawn(BINARY, [], { env: childEnv, stdio: 'ignore' });
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  let page;
  for (let i = 0; i < 100; i++) {
    try {
      page = await request('GET', '/', { headers: { Host: '127.0.0.1:47827' } });
      break;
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

  return { child, exited, home, stubDir, token, html, call, request, stop };
}

module.exports = { startHost, request, stubFolder, sleep, BINARY, ROOT, PORT };
