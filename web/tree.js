// The tree library for Node: its parts under web/tree/ joined as the build joins them for the
// pages, and run as one module. A source map of the joined text sends the lines of a stack trace
// to the part and line they were written in.
'use strict';
const Module = require('node:module');
const path = require('node:path');
const { joined } = require('./tree/join.js');

const BASE64 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';

// A number as a source map writes it: base 64 digits of five bits, the sign in the lowest bit.
function vlq(n) {
  let v = n < 0 ? (-n << 1) | 1 : n << 1;
  let out = '';
  do {
    let digit = v & 31;
    v >>>= 5;
    if (v) digit |= 32;
    out += BASE64[digit];
  } while (v);
  return out;
}

// One segment a line: its first column comes from the first column of its line in its part.
function sourceMap(from, files) {
  const index = new Map(files.map((f, i) => [f, i]));
  let file = 0, line = 0;
  const lines = from.map((at) => {
    const f = index.get(at.file);
    const segment = 'A' + vlq(f - file) + vlq(at.line - line) + 'A';
    file = f;
    line = at.line;
    return segment;
  });
  return { version: 3, sources: files, names: [], mappings: lines.join(';') };
}

function load() {
  const { text, from } = joined();
  const files = [...new Set(from.map((at) => at.file))];
  const map = Buffer.from(JSON.stringify(sourceMap(from, files))).toString('base64');
  const filename = path.join(__dirname, 'tree', '(joined).js');
  const m = new Module(filename, module);
  m.filename = filename;
  m.paths = [];
  process.setSourceMapsEnabled(true);
  m._compile(text + '//# sourceMappingURL=data:application/json;base64,' + map + '\n', filename);
  return m.exports;
}

module.exports = load();
