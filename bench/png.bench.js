// /api/png with a 150 MB Base64 body against the real host: wall time of the call and the host's
// peak memory. Goals: 1.5 s and three times the body.
// Run: flock /tmp/zorvandel-port.lock node bench/png.bench.js   (ZORVANDEL_BIN picks the binary)
'use strict';
const fs = require('node:fs');
const crypto = require('node:crypto');
const { performance } = require('node:perf_hooks');
const { startHost } = require('../tests/e2e/host.js');

const BODY_BYTES = 150 * 1000 * 1000;
const RUNS = 3;

// A body of about BODY_BYTES: a PNG signature and random bytes, in Base64.
function pictureBody() {
  const picture = crypto.randomBytes(Math.floor(BODY_BYTES / 4) * 3);
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]).copy(picture);
  return Buffer.concat([Buffer.from('{"title":"bench","data":"'), Buffer.from(picture.toString('base64')), Buffer.from('"}')]);
}

// The host's peak resident memory so far, in bytes.
function peakMemory(pid) {
  const status = fs.readFileSync('/proc/' + pid + '/status', 'utf8');
  return Number(/VmHWM:\s+(\d+) kB/.exec(status)[1]) * 1024;
}

const mb = (bytes) => (bytes / 1e6).toFixed(0) + ' MB';

(async () => {
  const body = pictureBody();
  let missed = 0;
  for (let run = 0; run < RUNS; run++) {
    let host = await startHost();
    try {
      // The same body to a route that reads it and throws it away: what the transfer alone costs.
      let start = performance.now();
      await host.call('/api/ping', body, { 'Content-Length': body.length });
      const transfer = performance.now() - start;
      // A fresh process for the picture, so that its peak memory is this call's.
      await host.stop();
      host = await startHost({ home: host.home });

      const before = peakMemory(host.child.pid);
      start = performance.now();
      // Sent with its length, as the page's fetch sends it.
      const reply = await host.call('/api/png', body, { 'Content-Length': body.length });
      const ms = performance.now() - start;
      if (reply.status !== 200) throw new Error(reply.status + ' ' + reply.body);
      const peak = peakMemory(host.child.pid);
      const saved = JSON.parse(reply.body);
      const size = fs.statSync(saved.path).size;
      const met = ms <= 1500 && peak <= 3 * body.length;
      if (!met) missed++;
      console.log('body ' + mb(body.length) + '  call ' + ms.toFixed(0).padStart(5) + ' ms (goal 1500; transfer alone ' +
        transfer.toFixed(0) + ' ms, the rest ' + (ms - transfer).toFixed(0) + ' ms)   peak ' +
        mb(peak) + ' = ' + (peak / body.length).toFixed(2) + ' x body (goal 3; ' + mb(before) + ' before the call)' +
        '   file ' + mb(size) + '   ' + (met ? 'met' : 'MISSED'));
    } finally {
      await host.stop();
      fs.rmSync(host.home, { recursive: true, force: true });
    }
  }
  process.exitCode = missed ? 1 : 0;
})();
