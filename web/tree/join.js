// The tree library's parts joined into one script, as the build joins them for the pages: the
// parts in the order web/tree/parts.txt lists them, each ended by a line feed. For Node: the
// loader web/tree.js runs the text, and tests that put the library into a browser page take it.
'use strict';
const fs = require('node:fs');
const path = require('node:path');

const HERE = __dirname;

// The parts' paths, in the order they are joined.
function parts() {
  return fs.readFileSync(path.join(HERE, 'parts.txt'), 'utf8').split('\n').map((line) => line.trim())
    .filter((line) => line !== '').map((name) => path.join(HERE, name + '.js'));
}

// The joined text, and for each of its lines the part and the line there it comes from.
function joined() {
  let text = '';
  const from = [];
  for (const file of parts()) {
    let part = fs.readFileSync(file, 'utf8');
    if (!part.endsWith('\n')) part += '\n';
    text += part;
    const lines = part.split('\n').length - 1;
    for (let i = 0; i < lines; i++) from.push({ file, line: i });
  }
  return { text, from };
}

function text() {
  return joined().text;
}

module.exports = { parts, joined, text };
