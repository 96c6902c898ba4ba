'use strict';
// The real host binary over loopback: the page, the guard, the settings routes, the body limits,
// the single instance and the idle exit.
const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const http = require('node:http');
const { startHost, sleep, waitForFile, PORT } = require('./host.js');

function settingsFile(host) {
  return host.onDisk(host.paths.settings);
}

test('the editor page, the guard and the settings routes', async () => {
  const host = await startHost({ browser: 'stub' });
  try {
    const page = await host.request('GET', '/', { headers: { Host: '127.0.0.1:47827' } });
    assert.strictEqual(page.status, 200);
    assert.strictEqual(page.headers['content-type'], 'text/html; charset=utf-8');
    assert.strictEqual(page.headers['cache-control'], 'no-store');
    assert.strictEqual(page.headers['x-frame-options'], 'SAMEORIGIN');
    assert.match(host.token, /^[0-9a-f]{48}$/);
    assert.ok(!/__[A-Z]+__/.test(host.html), 'no placeholder is left');

    // A page of another site that points its own name at the loopback address reads nothing.
    const foreign = await host.request('GET', '/', { headers: { Host: 'attacker.example:47827' } });
    assert.strictEqual(foreign.status, 403);
    assert.strictEqual(foreign.body.toString(), 'forbidden\n');

    const noToken = await host.request('POST', '/api/ping', { headers: { Host: '127.0.0.1:47827' } });
    assert.strictEqual(noToken.status, 403);
    assert.strictEqual(noToken.body.toString(), 'forbidden\n');
    const wrongMethod = await host.request('GET', '/api/ping', { headers: { Host: '127.0.0.1:47827', 'X-Token': host.token } });
    assert.strictEqual(wrongMethod.status, 405);
    assert.strictEqual(wrongMethod.body.toString(), 'method\n');
    const ping = await host.call('/api/ping');
    assert.strictEqual(ping.status, 200);
    assert.strictEqual(ping.headers['content-type'], 'application/json');
    assert.strictEqual(ping.body.toString(), 'true\n');

    const moved = await host.request('GET', '//print?k=abc', { headers: { Host: 'localhost:47827' } });
    assert.strictEqual(moved.status, 301);
    assert.strictEqual(moved.headers.location, '/print?k=abc');
    for (const target of ['/index.html', '/api/state/']) {
      const missing = await host.request('GET', target, { headers: { Host: '127.0.0.1:47827' } });
      assert.strictEqual(missing.status, 404);
      assert.strictEqual(missing.body.toString(), '404 page not found\n');
    }

    // First run: nothing accepted, nothing stored.
    const first = JSON.parse((await host.call('/api/state')).body);
    assert.deepStrictEqual(
      { accepted: first.accepted, last: first.last, prefs: first.prefs, trees: first.trees },
      { accepted: false, last: '', prefs: null, trees: [] });
    assert.strictEqual(first.folder, host.paths.output);
    assert.match(first.today, /^\S+ ב\S+( \S+)? \S+$/);

    assert.strictEqual((await host.call('/api/accept')).body.toString(), 'true\n');
    const id = '0123456789abcdef';
    await host.call('/api/prefs', { last: id, prefs: { style: 'royal' } });
    await host.call('/api/prefs', { last: 'abc' });  // neither empty nor an id: left as it was
    let state = JSON.parse((await host.call('/api/state')).body);
    assert.strictEqual(state.last, id);
    assert.deepStrictEqual(state.prefs, { style: 'royal' });
    assert.strictEqual(fs.readFileSync(settingsFile(host), 'utf8'),
      '{\n  "accepted": true,\n  "last": "0123456789abcdef",\n  "prefs": {\n    "style": "royal"\n  }\n}');

    await host.call('/api/prefs', { last: '', prefs: null });
    state = JSON.parse((await host.call('/api/state')).body);
    assert.strictEqual(state.last, '');
    assert.strictEqual(state.prefs, null);
    assert.ok(!fs.readFileSync(settingsFile(host), 'utf8').includes('"last"'));

    const broken = await host.call('/api/prefs', '{"last": ');
    assert.strictEqual(broken.status, 400);
  } finally {
    await host.stop();
  }
});

test('a restart keeps the settings and makes a new token', async () => {
  const first = await startHost();
  await first.call('/api/accept');
  await first.stop();
  const second = await startHost({ home: first.home });
  try {
    assert.notStrictEqual(second.token, first.token);
    const state = JSON.parse((await second.call('/api/state')).body);
    assert.strictEqual(state.accepted, true);
  } finally {
    await second.stop();
  }
});

test('a small object only has to end within its limit', async () => {
  const host = await startHost();
  try {
    const object = '{"date":"1985-03-15"}';
    const ending = (at) => ' '.repeat(at - object.length) + object;
    const atLimit = await host.call('/api/hebdate', ending(4096) + 'x'.repeat(10000));
    assert.strictEqual(atLimit.status, 200);
    assert.strictEqual(atLimit.body.toString(), '{"hebrew":"כ\\"ב באדר תשמ\\"ה"}\n');
    const pastLimit = await host.call('/api/hebdate', ending(4097));
    assert.strictEqual(pastLimit.status, 400);
    // The connection is closed after a body that was not read to its end; the host still serves.
    assert.strictEqual((await host.call('/api/ping')).status, 200);
  } finally {
    await host.stop();
  }
});

test('a whole document must fit its limit', async () => {
  const host = await startHost();
  try {
    const limit = 41943040;
    const doc = (size) => {
      const head = '{"id":"00000000000000aa","title":"","modified":1,"people":{},"pad":"';
      return head + 'x'.repeat(size - head.length - 2) + '"}';
    };
    const fits = await host.call('/api/tree/save', doc(limit));
    assert.strictEqual(fits.status, 200, fits.body.toString());
    const tooLong = await host.call('/api/tree/save', doc(limit + 1));
    assert.strictEqual(tooLong.status, 400);
    assert.strictEqual(tooLong.body.toString(), 'העץ גדול מדי. אפשר להקטין או להוריד תמונות.\n');
  } finally {
    await host.stop();
  }
});

// A large body is read straight into place, a part at a time: every byte must land where it was
// sent, whether the sender gives its length (as the page does) or sends it in chunks, and whether
// it comes in one write or in many small ones.
test('a large document arrives whole however it is sent', async () => {
  const host = await startHost();
  try {
    const limit = 41943040;
    const id = '00000000000000ab';
    const doc = (size) => {
      const head = Buffer.from('{"id":"' + id + '","title":"עץ גדול","modified":1,"people":{},"pad":"');
      const pad = Buffer.alloc(size - head.length - 2);
      for (let i = 0; i < pad.length; i++) pad[i] = 0x5d + ((i * 7919) % 30);  // printable, past the backslash
      pad.write('אבג', 12345678);
      return Buffer.concat([head, pad, Buffer.from('"}')]);
    };
    const whole = doc(limit);
    const stored = () => fs.readFileSync(host.onDisk(host.join(host.paths.data, 'trees', id + '.json')));
    const inPieces = (body, headers) => new Promise((resolve, reject) => {
      const req = http.request({ host: '127.0.0.1', port: PORT, method: 'POST', path: '/api/tree/save',
        headers: { Connection: 'close', 'X-Token': host.token, Host: '127.0.0.1:47827', ...headers } }, (res) => {
        const chunks = [];
        res.on('data', (c) => chunks.push(c));
        res.on('end', () => resolve({ status: res.statusCode, body: Buffer.concat(chunks) }));
      });
      req.on('error', reject);
      for (let at = 0; at < body.length; at += 100003) req.write(body.subarray(at, at + 100003));
      req.end();
    });
    const ways = [
      ['with its length', (body) => host.call('/api/tree/save', body, { 'Content-Length': body.length })],
      ['in one chunk', (body) => host.call('/api/tree/save', body)],
      ['with its length, in many writes', (body) => inPieces(body, { 'Content-Length': body.length })],
      ['in many chunks', (body) => inPieces(body, {})],
    ];
    for (const [way, send] of ways) {
      fs.rmSync(host.onDisk(host.join(host.paths.data, 'trees')), { recursive: true, force: true });
      const saved = await send(whole);
      assert.strictEqual(saved.status, 200, way + ': ' + saved.body.toString());
      assert.ok(stored().equals(whole), way + ': the stored bytes differ from those sent');
      const tooLong = await send(doc(limit + 1));
      assert.strictEqual(tooLong.status, 400, way);
      assert.strictEqual(tooLong.body.toString(), 'העץ גדול מדי. אפשר להקטין או להוריד תמונות.\n', way);
    }
    assert.strictEqual((await host.call('/api/ping')).status, 200);
  } finally {
    await host.stop();
    fs.rmSync(host.home, { recursive: true, force: true });
  }
});

test('prefs nested too deeply are refused and change nothing', async () => {
  const host = await startHost();
  try {
    const id = '0123456789abcdef';
    await host.call('/api/prefs', { last: id, prefs: { style: 'royal', size: { w: 420, h: 297 } } });
    const before = fs.readFileSync(settingsFile(host), 'utf8');
    // Objects inside objects, `levels` deep with the prefs object itself.
    const nested = (levels) => '{"a":'.repeat(levels - 1) + '{}' + '}'.repeat(levels - 1);

    // 9,998 levels in 20 KB once made a settings file of 200 MB, every level indented.
    for (const prefs of [nested(9), nested(9998), '[' + nested(20) + ']']) {
      const reply = await host.call('/api/prefs', '{"last":"","prefs":' + prefs + '}');
      assert.strictEqual(reply.status, 400);
      assert.strictEqual(reply.body.toString(), 'ההעדפות מקוננות לעומק רב מדי\n');
    }
    const state = JSON.parse((await host.call('/api/state')).body);
    assert.strictEqual(state.last, id, 'the last tree is kept too');
    assert.deepStrictEqual(state.prefs, { style: 'royal', size: { w: 420, h: 297 } });
    assert.strictEqual(fs.readFileSync(settingsFile(host), 'utf8'), before);

    const atLimit = await host.call('/api/prefs', '{"last":"","prefs":' + nested(8) + '}');
    assert.strictEqual(atLimit.status, 200, atLimit.body.toString());
    assert.strictEqual((await host.call('/api/state')).body.toString().match(/"prefs":(.*?),"today"/)[1], nested(8));
  } finally {
    await host.stop();
  }
});

test('a second start opens a window on the running instance and ends', async () => {
  const host = await startHost({ browser: 'stub' });
  try {
    const log = host.browserLog;
    const firstWindow = await waitForFile(log);
    assert.ok(firstWindow.startsWith('--app=http://127.0.0.1:47827/\n--user-data-dir=' +
      host.join(host.paths.data, 'window') + '\n--no-first-run\n'), firstWindow);
    fs.unlinkSync(log);

    assert.strictEqual(await host.startAgain(), 0);
    assert.match(await waitForFile(log), /^--app=http:\/\/127\.0\.0\.1:47827\/\n/);
    // The running instance kept its token.
    assert.strictEqual((await host.call('/api/ping')).status, 200);
  } finally {
    await host.stop();
  }
});

test('without a browser the page opens with the default handler', async () => {
  const host = await startHost({ browser: 'none' });
  try {
    assert.strictEqual(await waitForFile(host.openerLog), host.openedText('http://127.0.0.1:47827/'));
  } finally {
    await host.stop();
  }
});

test('a browser left running does not keep the port after the host ends', async () => {
  // The stub browser lives on after the host, as a real app window would.
  const first = await startHost({ browser: 'linger' });
  try {
    await waitForFile(first.browserLog);  // the window opens 150 ms after start
    await first.stop();
    const second = await startHost({ home: first.home, browser: 'stub' });
    try {
      assert.notStrictEqual(second.token, first.token);
    } finally {
      await second.stop();
    }
  } finally {
    first.releaseBrowser();
  }
});

test('the host ends 45 to 50 seconds after the last guarded call', async () => {
  const host = await startHost();
  try {
    await sleep(3000);
    await host.request('GET', '/', { headers: { Host: '127.0.0.1:47827' } });  // does not keep it alive
    await host.call('/api/ping');
    const last = Date.now();
    const code = await host.exited;
    const idle = (Date.now() - last) / 1000;
    assert.strictEqual(code, 0);
    assert.ok(idle >= 45 && idle <= 51, `ended after ${idle} s`);
  } finally {
    await host.stop();
  }
});
