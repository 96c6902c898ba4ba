'use strict';
// The tree store over HTTP against the real host: a tree saved, listed, fetched, exported,
// imported, opened and deleted, with the files checked on disk.
const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { startHost, waitForFile, sleep, WINDOWS } = require('./host.js');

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

    // The tree open last, asked for without its id (the page asks for it together with the state).
    // None open last is no fault: null.
    assert.strictEqual(await json(await host.call('/api/tree', { last: true })), null);
    assert.strictEqual((await host.call('/api/prefs', { last: ID })).status, 200);
    assert.strictEqual((await host.call('/api/tree', { last: true })).body.toString('utf8'), doc);
    assert.strictEqual((await host.call('/api/tree', { last: false })).status, 400);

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
    // Still named as open last, but gone.
    assert.strictEqual(await json(await host.call('/api/tree', { last: true })), null);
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

const HOUR = 3600 * 1000;
const DAY = 24 * HOUR;

// The data folder's subfolders on this machine's disk.
function dataDir(host, ...parts) {
  return host.onDisk(host.join(host.paths.data, ...parts));
}

function filesIn(dir) {
  return fs.existsSync(dir) ? fs.readdirSync(dir).sort() : [];
}

test('a deleted tree comes back byte for byte, is purged on request, and goes by itself after 30 days', async () => {
  let host = await startHost({ browser: 'stub' });
  const home = host.home;
  // The host's clock moved forward, as the tests set it.
  const later = async (ms) => {
    await host.stop();
    host = await startHost({ browser: 'stub', home, env: { ZORVANDEL_TEST_CLOCK_SHIFT: String(ms) } });
  };
  try {
    const doc = '{"v":1,"id":"' + ID + '","title":"משפחת לוי","modified":17,\n"people":{"a":{}},"unions":{}}';
    const other = '00000000000000a1';
    await json(await host.call('/api/tree/save', doc));
    await json(await host.call('/api/tree/save', doc.replace(ID, other)));
    const before = Date.now();
    assert.strictEqual((await host.call('/api/tree/delete', { id: ID })).body.toString(), 'true\n');
    assert.deepStrictEqual(filesIn(dataDir(host, 'trees')), [other + '.json']);
    const [listed] = await json(await host.call('/api/trees/deleted'));
    assert.ok(listed.deleted >= before - 1000 && listed.deleted <= Date.now() + 1000, String(listed.deleted));
    assert.deepStrictEqual({ ...listed, deleted: 0 }, { id: ID, title: 'משפחת לוי', people: 1, modified: 17, deleted: 0 });
    assert.deepStrictEqual(await json(await host.call('/api/tree/restore', { id: ID })),
      { id: ID, title: 'משפחת לוי', people: 1, modified: 17 });
    assert.strictEqual(fs.readFileSync(path.join(treesDir(host), ID + '.json'), 'utf8'), doc);
    assert.deepStrictEqual(await json(await host.call('/api/trees/deleted')), []);

    // Purged on request: gone from the folder, refused a second time.
    await host.call('/api/tree/delete', { id: other });
    const [second] = await json(await host.call('/api/trees/deleted'));
    assert.strictEqual((await host.call('/api/tree/purge', { id: other, deleted: second.deleted })).body.toString(), 'true\n');
    const again = await host.call('/api/tree/purge', { id: other, deleted: second.deleted });
    assert.strictEqual(again.status, 400);
    assert.strictEqual(again.body.toString(), 'העץ לא נמצא\n');

    // Deleted now; 29 days on it is still there, 30 days on the start-up has removed it.
    await host.call('/api/tree/delete', { id: ID });
    assert.strictEqual(filesIn(dataDir(host, 'deleted')).length, 1);
    await later(29 * DAY);
    assert.strictEqual((await json(await host.call('/api/trees/deleted'))).length, 1);
    await later(30 * DAY + 60000);
    for (let waited = 0; waited < 5000 && filesIn(dataDir(host, 'deleted')).length; waited += 50) await sleep(50);
    assert.deepStrictEqual(filesIn(dataDir(host, 'deleted')), []);
    assert.deepStrictEqual(await json(await host.call('/api/trees/deleted')), []);
  } finally {
    await host.stop();
    fs.rmSync(home, { recursive: true, force: true });
  }
});

// Each start of the host is a little over an hour later by its clock, so its first save keeps the
// replaced tree as a version, and all the rounds stay within one day, where every version is kept;
// the host is killed at a different moment of that save each time.
test('a kill during a save that keeps a version leaves the tree and every version whole', async () => {
  const rounds = WINDOWS ? 4 : 12;
  const ROUND_APART = HOUR + 5 * 60 * 1000;
  const docOf = (k) => '{"v":1,"id":"' + ID + '","title":"round ' + k + '","modified":' + k +
    ',"people":{"a":{"note":"' + String.fromCharCode(97 + (k % 26)).repeat(4000000 + k * 1000) + '"}},"unions":{}}';
  const docs = new Set();
  let host = await startHost({ browser: 'stub' });
  const home = host.home;
  const versions = () => dataDir(host, 'versions', ID);
  const check = () => {
    const tree = fs.readFileSync(path.join(treesDir(host), ID + '.json'), 'utf8');
    assert.ok(docs.has(tree), 'the tree is one whole document: ' + tree.slice(0, 60));
    for (const name of filesIn(versions())) {
      assert.match(name, /^\d+\.json$/);
      assert.ok(docs.has(fs.readFileSync(path.join(versions(), name), 'utf8')), 'version ' + name + ' is whole');
    }
  };
  try {
    docs.add(docOf(0));
    await json(await host.call('/api/tree/save', docOf(0)));
    const started = Date.now();  // a save that replaces a file, timed
    await json(await host.call('/api/tree/save', docOf(0)));
    // The kill moves towards the moments between keeping the version and the rename: later when
    // the last save had not begun to write, earlier when it had finished.
    let delay = Math.max(Date.now() - started, 20);
    for (let k = 1; k <= rounds; k++) {
      await host.stop();
      host = await startHost({ browser: 'stub', home, env: { ZORVANDEL_TEST_CLOCK_SHIFT: String(k * ROUND_APART) } });
      docs.add(docOf(k));
      const keptBefore = filesIn(versions()).length;
      host.call('/api/tree/save', docOf(k)).catch(() => {});
      await sleep(Math.round(delay));
      await host.stop();
      check();
      if (filesIn(versions()).length === keptBefore) delay *= 1.3;
      else if (fs.readFileSync(path.join(treesDir(host), ID + '.json'), 'utf8') === docOf(k)) delay *= 0.75;
    }
    // A save that runs to its end keeps one more version.
    const keptBefore = filesIn(versions()).length;
    host = await startHost({ browser: 'stub', home, env: { ZORVANDEL_TEST_CLOCK_SHIFT: String((rounds + 1) * ROUND_APART) } });
    docs.add(docOf(rounds + 1));
    await json(await host.call('/api/tree/save', docOf(rounds + 1)));
    check();
    assert.strictEqual(filesIn(versions()).length, keptBefore + 1);
  } finally {
    await host.stop();
    fs.rmSync(home, { recursive: true, force: true });
  }
});
