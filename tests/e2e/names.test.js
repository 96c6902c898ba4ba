'use strict';
// Titles that Windows takes for devices: every route that writes a file named after the title must
// still write a real file, which the user finds in the output folder (on Windows the bytes would
// otherwise go to the device). Names differ in more than letter case: Windows does not tell those apart.
const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const { startHost } = require('./host.js');

const PNG = Buffer.concat([Buffer.from('89504e470d0a1a0a', 'hex'), Buffer.from('picture bytes')]);

test('a title that names a device is saved as a real file', async () => {
  const host = await startHost({ browser: 'stub' });
  try {
    const titles = [
      ['NUL', 'NUL_'],
      ['aux', 'aux_'],
      ['COM1', 'COM1_'],
      ['con', 'con_'],
      ['LPT1.txt', 'LPT1_.txt'],
      ['com9 . ', 'com9_'],
      ['Prn .tree', 'Prn_ .tree'],
    ];
    for (const [i, [title, name]] of titles.entries()) {
      const id = '00000000000000' + (16 + i).toString(16);
      const doc = JSON.stringify({ v: 1, id, title, modified: 1734000000000, people: {}, unions: {} });
      assert.strictEqual((await host.call('/api/tree/save', doc)).status, 200);

      const exported = await host.call('/api/export', { id });
      assert.strictEqual(exported.status, 200, exported.body.toString());
      assert.deepStrictEqual(JSON.parse(exported.body), { name: name + '.etz', path: host.join(host.paths.output, name + '.etz') });
      assert.strictEqual(fs.readFileSync(host.onDisk(JSON.parse(exported.body).path), 'utf8'), doc, title);

      const picture = await host.call('/api/png', { title, data: PNG.toString('base64') });
      assert.strictEqual(picture.status, 200, picture.body.toString());
      assert.strictEqual(JSON.parse(picture.body).name, name + '.png');
      assert.deepStrictEqual(fs.readFileSync(host.onDisk(JSON.parse(picture.body).path)), PNG, title);
    }
    const expected = titles.flatMap(([, name]) => [name + '.etz', name + '.png']).sort();
    assert.deepStrictEqual(fs.readdirSync(host.onDisk(host.paths.output)).sort(), expected);
  } finally {
    await host.stop();
    fs.rmSync(host.home, { recursive: true, force: true });
  }
});
