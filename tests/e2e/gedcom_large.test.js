'use strict';
// A GEDCOM file above an exchange file's limit, through the GEDCOM route of its own over real HTTP.
const { test } = require('node:test');
const assert = require('node:assert');
const { startHost } = require('./host.js');
const { largeGedcom } = require('./large_gedcom.js');

async function json(reply) {
  assert.strictEqual(reply.status, 200, reply.body.toString());
  return JSON.parse(reply.body.toString('utf8'));
}

test('a GEDCOM file larger than an exchange file imports through its own route, any family of it', async () => {
  const file = largeGedcom(46e6);
  const host = await startHost({ browser: 'stub' });
  try {
    const first = await json(await host.call('/api/import/gedcom', file.bytes));
    assert.strictEqual(first.title, 'משפחת לוי');
    assert.strictEqual(first.imported, 5);
    assert.strictEqual(first.left, file.singles);

    // Another family of the same file, as the page asks for it.
    const other = await json(await host.call('/api/import/gedcom?family=S7', file.bytes));
    assert.strictEqual(other.title, 'משפחת בודד');
    assert.strictEqual(other.imported, 1);

    // The exchange route keeps its own limit.
    const refused = await host.call('/api/import', file.bytes);
    assert.strictEqual(refused.status, 400);
    assert.strictEqual(refused.body.toString('utf8'), 'הקובץ גדול מדי\n');
  } finally {
    await host.stop();
  }
});
