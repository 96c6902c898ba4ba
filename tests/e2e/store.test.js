'use strict';
// The tree store over HTTP against the real host: a tree saved, listed, fetched, exported,
// imported, opened and deleted, with the files checked on disk.
const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { startHost, waitForFile } = require('./host.js');

const ID = '0123456789abcdef';

// The folders on this machine's disk, for reading what the host wrote.
function treesDir(host) {
  return host.onDisk(host.join(host.paths.data, 'trees'));
}

async function json(reply) {
  assert.strictEqual(reply.status, 200, reply.body.toString());
  assert.strictEqual(reply.headers['content-type'], 'application/json');
  return JSON.parse(reply.body.toString('utf8'));
}

test('a tree saved, listed, exported, imported and deleted', async () => {
  const host = await startHost({ browser: 'stub' });  // no real app window
  try {
    assert.strictEqual((await host.call('/api/trees')).body.toString(), '[]\n');

    const id = await json(await host.call('/api/tree/new-id'));
    assert.match(id, /^[0-9a-f]{16}$/);

    // The page's own text, kept byte for byte.
    const doc = '{"v":1,"id":"' + ID + '","title":"משפחת <כהן>/צפון","modified":1734000000000,\n' +
      '"people":{"p1":{"name":"אברהם","honor":"","dates":"","note":"","photo":"","unions":[]}},"unions":{},"x":1.0}';
    const head = await json(await host.call('/api/tree/save', doc));
    assert.deepStrictEqual(head, { id: ID, title: 'משפחת <כהן>/צפון', people: 1, modified: 1734000000000 });
    assert.strictEqual(fs.readFileSync(path.join(treesDir(host), ID + '.json'), 'utf8'), doc);

    const listed = await host.call('/api/trees');
    assert.strictEqual(listed.body.toString(),
      '[{"id":"' + ID + '","title":"משפחת \\u003cכהן\\u003e/צפון","people":1,"modified":1734000000000}]\n');

    const fetched = await host.call('/api/tree', { id: ID });
    assert.strictEqual(fetched.status, 200);
    assert.strictEqual(fetched.headers['content-type'], 'application/json');
    assert.strictEqual(fetched.body.toString('utf8'), doc);

    const exported = await json(await host.call('/api/export', { id: ID }));
    assert.deepStrictEqual(exported, {
      name: 'משפחת כהןצפון.etz',
      path: host.join(host.paths.output, 'משפחת כהןצפון.etz'),
    });
    assert.strictEqual(fs.readFileSync(host.onDisk(exported.path), 'utf8'), doc);

    const opened = await host.call('/api/open', { path: exported.path });
    assert.strictEqual(opened.body.toString(), 'true\n');
    assert.strictEqual(await waitForFile(host.openerLog), host.openedText(exported.path));
    const outside = await host.call('/api/open', { path: [host.paths.output, '..', 'x.etz'].join(host.sep) });
    assert.strictEqual(outside.status, 400);
    assert.strictEqual(outside.body.toString(), 'forbidden\n');

    const imported = await json(await host.call('/api/import', fs.readFileSync(host.onDisk(exported.path))));
    assert.notStrictEqual(imported.id, ID);
    assert.match(imported.id, /^[0-9a-f]{16}$/);
    assert.strictEqual(imported.title, 'משפחת <כהן>/צפון');
    assert.strictEqual(imported.people, 1);
    assert.ok(Math.abs(imported.modified - Date.now()) < 60000);
    assert.strictEqual(fs.readFileSync(path.join(treesDir(host), imported.id + '.json'), 'utf8'),
      '{"id":"' + imported.id + '","modified":' + imported.modified + ',"people":{"p1":{"dates":"","honor":"",' +
      '"name":"אברהם","note":"","photo":"","unions":[]}},"title":"משפחת \\u003cכהן\\u003e/צפון","unions":{},"v":1,"x":1}');

    const both = await json(await host.call('/api/trees'));
    assert.deepStrictEqual(both.map((h) => h.id), [imported.id, ID]);  // newest first

    assert.strictEqual((await host.call('/api/tree/delete', { id: ID })).body.toString(), 'true\n');
    assert.strictEqual((await host.call('/api/tree/delete', { id: ID })).body.toString(), 'true\n');
    assert.ok(!fs.existsSync(path.join(treesDir(host), ID + '.json')));
    const gone = await host.call('/api/tree', { id: ID });
    assert.strictEqual(gone.status, 400);
    assert.strictEqual(gone.body.toString(), 'העץ לא נמצא\n');
    assert.deepStrictEqual((await json(await host.call('/api/trees'))).map((h) => h.id), [imported.id]);
  } finally {
    await host.stop();
    fs.rmSync(host.home, { recursive: true, force: true });
  }
});

test('refused saves and imports leave nothing on disk', async () => {
  const host = await startHost({ browser: 'stub' });  // no real app window
  try {
    const refusals = [
      ['/api/tree/save', '{"id":"0123456789ABCDEF","people":{}}', 'מזהה לא תקין'],
      ['/api/tree/save', '{"id":"' + ID + '","people":null}', 'הקובץ אינו עץ משפחה'],
      ['/api/tree/save', '{"id":"' + ID + '","people":{}} trailing', 'הקובץ אינו עץ משפחה'],
      ['/api/tree/save', '{"id":"' + ID + '","people":{},"modified":"17"}', 'הקובץ אינו עץ משפחה'],
      ['/api/tree/save', '{"id":"' + ID + '","people":{},"title":"' + 'א'.repeat(201) + '"}', 'כותרת ארוכה מדי'],
      ['/api/import', '{"title":"no people"}', 'הקובץ אינו עץ משפחה'],
      ['/api/import', 'null', 'הקובץ אינו עץ משפחה'],
      ['/api/import', '[{"people":{}}]', 'הקובץ אינו עץ משפחה'],
    ];
    for (const [route, body, text] of refusals) {
      const reply = await host.call(route, body);
      assert.strictEqual(reply.status, 400, route + ' ' + body);
      assert.strictEqual(reply.body.toString(), text + '\n', route + ' ' + body);
    }

    // One byte over the limit: the host stops reading and answers with the route's message.
    const big = Buffer.alloc(41943041, 0x20);
    big.write('{"id":"' + ID + '","people":{}}');
    const tooBig = await host.call('/api/tree/save', big);
    assert.strictEqual(tooBig.status, 400);
    assert.strictEqual(tooBig.body.toString(), 'העץ גדול מדי. אפשר להקטין או להוריד תמונות.\n');
    const tooBigImport = await host.call('/api/import', big);
    assert.strictEqual(tooBigImport.body.toString(), 'הקובץ גדול מדי\n');

    assert.ok(!fs.existsSync(treesDir(host)) || fs.readdirSync(treesDir(host)).length === 0);
    assert.strictEqual((await host.call('/api/trees')).body.toString(), '[]\n');
  } finally {
    await host.stop();
    fs.rmSync(host.home, { recursive: true, force: true });
  }
});
