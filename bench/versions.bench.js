'use strict';
// Keeping an earlier version against the real host (build it in Release first):
//   flock /tmp/zorvandel-port.lock node bench/versions.bench.js
// Goal: a save that also keeps the replaced file as a version costs within 1.2 times a save that
// does not, for trees of 5 and 40 MB (the version is a second name of the old file, not a copy).
const fs = require('node:fs');
const path = require('node:path');
const { startHost } = require('../tests/e2e/host.js');

const MB = 1000 * 1000;
const GOAL = 1.2;
const PAIRS = 9;
const ID = '00000000000000b7';

function treeOf(bytes, k) {
  const head = '{"v":1,"id":"' + ID + '","title":"גרסה ' + k + '","modified":' + k + ',"people":{"a":{"note":"';
  const tail = '"}},"unions":{}}';
  return Buffer.from(head + 'x'.repeat(bytes - Buffer.byteLength(head) - tail.length) + tail);
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function timedSave(host, doc) {
  const start = process.hrtime.bigint();
  const reply = await host.call('/api/tree/save', doc);
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  if (reply.status !== 200) throw new Error('save: ' + reply.status + ' ' + reply.body.toString());
  return ms;
}

// Saves in pairs: the first of each finds no version (they were cleared) and keeps one, the second
// finds that one less than an hour old and keeps none.
async function measure(bytes) {
  const host = await startHost({ browser: 'stub' });
  try {
    const versions = path.join(host.home, '.local', 'share', 'Zorvandel', 'versions', ID);
    const clear = () => { for (const f of fs.existsSync(versions) ? fs.readdirSync(versions) : []) fs.rmSync(path.join(versions, f)); };
    await timedSave(host, treeOf(bytes, 0));
    const keeping = [], plain = [];
    for (let i = 1; i <= PAIRS; i++) {
      clear();
      keeping.push(await timedSave(host, treeOf(bytes, 2 * i)));
      if (fs.readdirSync(versions).length !== 1) throw new Error('no version was kept');
      plain.push(await timedSave(host, treeOf(bytes, 2 * i + 1)));
      if (fs.readdirSync(versions).length !== 1) throw new Error('a version was kept within the hour');
    }
    const ratio = median(keeping) / median(plain);
    console.log(`save of ${(bytes / MB).toFixed(0)} MB: keeping a version median ${median(keeping).toFixed(1)} ms, ` +
      `without ${median(plain).toFixed(1)} ms: ${ratio.toFixed(2)} times (goal within ${GOAL})`);
    return ratio <= GOAL;
  } finally {
    await host.stop();
    fs.rmSync(host.home, { recursive: true, force: true });
  }
}

(async () => {
  let met = true;
  for (const bytes of [5 * MB, 40 * MB]) met = (await measure(bytes)) && met;
  if (!met) process.exit(1);
})().catch((err) => {
  console.error(err);
  process.exit(1);
});
