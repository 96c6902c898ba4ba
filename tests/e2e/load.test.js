'use strict';
// The real host under load, each request on a connection of its own as a browser without
// keep-alive sends them: thousands one after another, then hundreds at once. Every one must be
// answered and the host must stay up (a Windows host once died within a hundred of them).
const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const { startHost, sleep } = require('./host.js');

const IN_A_ROW = 3000;
const AT_ONCE = 300;

test('the host answers every request on its own connection and stays up', async () => {
  const host = await startHost({ browser: 'stub' });
  try {
    // Some requests with a body and some without, so both ways of reading one are used.
    const kinds = [
      () => host.call('/api/ping'),
      () => host.call('/api/hebdate', { date: '1985-03-15' }),
      () => host.request('GET', '/', { headers: { Host: '127.0.0.1:47827' } }),
    ];
    const failures = [];
    const check = (reply, i) => {
      if (reply.status !== 200) failures.push(i + ': ' + reply.status + ' ' + reply.body.toString());
    };

    for (let i = 0; i < IN_A_ROW; i++) {
      try {
        check(await kinds[i % kinds.length](), i);
      } catch (err) {
        const ended = await Promise.race([host.exited.then((code) => 'ended with code ' + code), sleep(1000).then(() => 'still running')]);
        assert.fail('request ' + i + ' in a row: ' + err.message + '; the host ' + ended);
      }
    }
    assert.deepStrictEqual(failures, []);

    const settled = await Promise.allSettled(Array.from({ length: AT_ONCE }, (_, i) => kinds[i % kinds.length]()));
    settled.forEach((result, i) => {
      if (result.status === 'fulfilled') check(result.value, i);
      else failures.push(i + ' at once: ' + result.reason.message);
    });
    assert.deepStrictEqual(failures, []);

    assert.strictEqual(host.child.exitCode, null, 'the host is still running');
    assert.strictEqual((await host.call('/api/ping')).body.toString(), 'true\n');
  } finally {
    await host.stop();
    fs.rmSync(host.home, { recursive: true, force: true });
  }
});
