// The tree library is written in parts: Node's loader must join them exactly as the build does,
// and a stack trace must name the part a failing line was written in.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { parts, text } = require('../../web/tree/join.js');
const FT = require('../../web/tree.js');

const ROOT = path.join(__dirname, '..', '..');

test('the Node join is the build join, byte for byte', () => {
  const out = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'tree-join-')), 'tree.js');
  try {
    execFileSync('cmake', ['-DOUT=' + out, '-DFILES=' + parts().join('|'), '-P', path.join(ROOT, 'cmake', 'join.cmake')]);
    assert.ok(fs.readFileSync(out, 'utf8') === text(), 'the two joins differ');
  } finally {
    fs.rmSync(path.dirname(out), { recursive: true, force: true });
  }
});

test('every part listed is a file of web/tree/, and every such file but the joiner is listed', () => {
  const listed = parts().map((p) => path.basename(p)).sort();
  const files = fs.readdirSync(path.join(ROOT, 'web', 'tree')).filter((f) => f.endsWith('.js') && f !== 'join.js').sort();
  assert.deepStrictEqual(listed, files);
});

test('a stack trace names the part and its line', () => {
  const t = FT.blank('0123456789abcdef');
  t.root = FT.person(t, 'אברהם');
  let stack = '';
  try {
    FT.render(t, { get credit() { throw new Error('credit'); } });
  } catch (e) {
    stack = e.stack;
  }
  const at = /\((.*compose\.js):(\d+):\d+\)/.exec(stack);
  assert.ok(at, stack);
  const line = fs.readFileSync(at[1], 'utf8').split('\n')[Number(at[2]) - 1];
  assert.match(line, /extra\.credit/);
});
