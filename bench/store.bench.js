'use strict';
// Tree store timings and memory against the real host (build it in Release first):
//   ZORVANDEL_BIN=build/zorvandel flock /tmp/zorvandel-port.lock node bench/store.bench.js
// Goals: /api/trees over 20 trees of 5 MB within 50 ms; a 40 MB save within 1.5 times the writing
// and syncing of the same bytes to a file next to the trees (timed in the same run) and a peak
// memory within 4 times its body; a 40 MB import within 0.4 s, also when it is nested 10,000 levels
// deep around one long text (a rewrite that scanned a value again at every level took minutes).
//
// Requests are sent as the page's fetch sends them, with their length. The host's figure is the
// round trip less what the sending alone costs: the same request sent the same way to a program
// that only reads it to its end and answers (timed in the same run), since on loopback the
// client's own writing is a good part of moving 40 MB.
const fs = require('node:fs');
const path = require('node:path');
const crypto = require('node:crypto');
const http = require('node:http');
const { spawn } = require('node:child_process');
const { startHost } = require('../tests/e2e/host.js');

const MB = 1000 * 1000;
const LIMIT = 41943040;

// A tree document of about `bytes` bytes, most of it photos, as the page would save it.
function treeOf(id, title, bytes, modified) {
  const photo = 'data:image/jpeg;base64,' + crypto.randomBytes(18000).toString('base64');  // 24 kB
  const people = {};
  const unions = {};
  let size = 300;
  let n = 0;
  while (size + photo.length + 200 < bytes) {
    const pid = 'p' + n.toString(36);
    people[pid] = { name: 'אדם ' + n, honor: '', dates: '1900-1980', note: 'הערה', photo, unions: [] };
    size += photo.length + 120;
    n++;
  }
  const doc = { v: 1, id, title, subtitle: '', modified, style: 'scroll', layout: 'down', show: {}, root: 'p0', people, unions };
  let text = JSON.stringify(doc);
  const length = Buffer.byteLength(text);
  if (length + 9 < bytes) text = text.slice(0, -1) + ',"pad":"' + 'x'.repeat(bytes - length - 9) + '"}';
  return Buffer.from(text);
}

function hexId(n) {
  return n.toString(16).padStart(16, '0');
}

async function timed(fn) {
  const start = process.hrtime.bigint();
  const result = await fn();
  return { ms: Number(process.hrtime.bigint() - start) / 1e6, result };
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function memory(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  const field = (name) => Number(new RegExp(name + ':\\s+(\\d+) kB').exec(status)[1]) / 1024;
  return { rss: field('VmRSS'), peak: field('VmHWM') };
}

// A program that reads each request to the end of its length and answers at once with nothing.
const SINK = `
const net = require('node:net');
const server = net.createServer((socket) => {
  let head = Buffer.alloc(0), want = -1, got = 0;
  socket.on('data', (data) => {
    if (want < 0) {
      head = Buffer.concat([head, data]);
      const end = head.indexOf('\\r\\n\\r\\n');
      if (end < 0) return;
      want = Number(/content-length: *(\\d+)/i.exec(head.subarray(0, end).toString('latin1'))[1]);
      got = head.length - end - 4;
    } else {
      got += data.length;
    }
    if (got >= want) socket.end('HTTP/1.1 200 OK\\r\\nContent-Length: 0\\r\\nConnection: close\\r\\n\\r\\n');
  });
});
server.listen(0, '127.0.0.1', () => process.stdout.write(server.address().port + '\\n'));
`;

async function withSink(fn) {
  const child = spawn(process.execPath, ['-e', SINK], { stdio: ['ignore', 'pipe', 'inherit'] });
  const port = await new Promise((resolve, reject) => {
    child.stdout.once('data', (data) => resolve(Number(data.toString())));
    child.once('exit', () => reject(new Error('the sink did not start')));
  });
  try {
    return await fn(port);
  } finally {
    child.kill();
  }
}

// Sends `body` the way host.call does (same headers, its length given) to the port.
function send(port, body) {
  return new Promise((resolve, reject) => {
    const req = http.request({
      host: '127.0.0.1', port, method: 'POST', path: '/api/tree/save',
      headers: { Connection: 'close', 'X-Token': 'x'.repeat(48), Host: '127.0.0.1:47827', 'Content-Length': body.length },
    }, (res) => {
      res.resume();
      res.on('end', resolve);
    });
    req.on('error', reject);
    req.end(body);
  });
}

// A call with the body's length given, as the page's fetch sends it (Node's own client would
// otherwise send a Buffer in chunks).
function post(host, route, body) {
  return host.call(route, body, { 'Content-Length': body.length });
}

function ok(reply, what) {
  if (reply.status !== 200) throw new Error(what + ': ' + reply.status + ' ' + reply.body.toString());
}

async function withHost(fn) {
  const host = await startHost({ browser: 'stub' });
  try {
    return await fn(host);
  } finally {
    await host.stop();
    fs.rmSync(host.home, { recursive: true, force: true });
  }
}

async function listing() {
  await withHost(async (host) => {
    for (let i = 0; i < 20; i++) ok(await post(host, '/api/tree/save', treeOf(hexId(i + 1), 'עץ ' + i, 5 * MB, 1000 + i)), 'save');
    // Written by hand so that the host has never seen them: the first listing reads them all.
    const trees = path.join(host.home, '.local', 'share', 'Zorvandel', 'trees');
    for (const name of fs.readdirSync(trees)) fs.utimesSync(path.join(trees, name), new Date(), new Date(Date.now() + 5000));
    const cold = await timed(() => host.call('/api/trees'));
    ok(cold.result, 'trees');
    const warm = [];
    for (let i = 0; i < 20; i++) warm.push((await timed(() => host.call('/api/trees'))).ms);
    fs.writeFileSync(path.join(trees, hexId(1) + '.json'), treeOf(hexId(1), 'changed', 5 * MB, 5000));
    const changed = await timed(() => host.call('/api/trees'));
    if (!changed.result.body.toString().startsWith('[{"id":"' + hexId(1) + '","title":"changed"')) throw new Error('changed file not read');
    console.log(`/api/trees, 20 trees of 5 MB: first ${cold.ms.toFixed(1)} ms, then median ${median(warm).toFixed(1)} ms ` +
      `(max ${Math.max(...warm).toFixed(1)}), after one file changed on disk ${changed.ms.toFixed(1)} ms`);
  });
}

async function saving() {
  const doc = treeOf(hexId(99), 'גדול', LIMIT - 1000, 1);
  await withSink(async (sinkPort) => withHost(async (host) => {
    const before = memory(host.child.pid);
    const first = await timed(() => post(host, '/api/tree/save', doc));
    ok(first.result, 'save');
    const after = memory(host.child.pid);
    const trees = path.join(host.home, '.local', 'share', 'Zorvandel', 'trees');
    // Taken in turns, so that a busy moment of the machine falls on all three alike; the host's
    // figure of each turn is its save less its sending. A first turn goes untimed: the first
    // sending to the sink took two to five times the later ones in every run, and fifteen turns
    // hold the median where seven let it move by half between runs.
    const saves = [], sending = [], hostShare = [], plain = [], chunked = [];
    // The reference: the same bytes written, synced and renamed into place by this process.
    const writeReference = () => timed(async () => {
      const fd = fs.openSync(path.join(trees, 'reference.tmp'), 'w');
      fs.writeSync(fd, doc);
      fs.fsyncSync(fd);
      fs.closeSync(fd);
      fs.renameSync(path.join(trees, 'reference.tmp'), path.join(trees, 'reference'));
    });
    await send(sinkPort, doc);
    await writeReference();
    for (let i = 0; i < 15; i++) {
      const save = await timed(() => post(host, '/api/tree/save', doc));
      ok(save.result, 'save');
      saves.push(save.ms);
      sending.push((await timed(() => send(sinkPort, doc))).ms);
      hostShare.push(save.ms - sending[i]);
      plain.push((await writeReference()).ms);
    }
    for (let i = 0; i < 3; i++) chunked.push((await timed(() => host.call('/api/tree/save', doc))).ms);
    const list = (values) => values.map((t) => t.toFixed(0)).join(', ');
    const hostMs = median(hostShare);
    const ratio = hostMs / median(plain);
    console.log(`/api/tree/save of ${(doc.length / MB).toFixed(1)} MB: median ${median(saves).toFixed(0)} ms (${list(saves)}), ` +
      `sending alone ${median(sending).toFixed(0)} ms (${list(sending)}), so the host's ${hostMs.toFixed(0)} ms (${list(hostShare)}); ` +
      `write + fsync of the same bytes ${median(plain).toFixed(0)} ms (${list(plain)}) = ${ratio.toFixed(2)} times   ` +
      `goal 1.5 times   ` + (ratio <= 1.5 ? 'met' : 'MISSED'));
    console.log(`  the round trip against write + fsync: ${(median(saves) / median(plain)).toFixed(2)} times; ` +
      `sent in chunks, without a length: median ${median(chunked).toFixed(0)} ms (${list(chunked)})`);
    console.log(`  memory: ${before.rss.toFixed(1)} MB before, peak ${after.peak.toFixed(1)} MB after one save ` +
      `= ${(after.peak / (doc.length / 1048576)).toFixed(2)} times the body ` +
      `(${((after.peak - before.rss) / (doc.length / 1048576)).toFixed(2)} times above the idle host)`);
  }));
}

async function importing() {
  const doc = treeOf(hexId(98), 'מיובא', LIMIT - 1000, 1);
  await withSink(async (sinkPort) => withHost(async (host) => {
    const times = [], sending = [], hostShare = [];
    await send(sinkPort, doc);   // untimed, as for saving: the sink's first reading is slow
    for (let i = 0; i < 5; i++) {
      const run = await timed(() => post(host, '/api/import', doc));
      ok(run.result, 'import');
      times.push(run.ms);
      sending.push((await timed(() => send(sinkPort, doc))).ms);
      hostShare.push(run.ms - sending[i]);
    }
    const peak = memory(host.child.pid).peak;
    const hostMs = median(hostShare);
    const list = (values) => values.map((t) => t.toFixed(0)).join(', ');
    console.log(`/api/import of ${(doc.length / MB).toFixed(1)} MB: median ${median(times).toFixed(0)} ms (${list(times)}), ` +
      `sending alone ${median(sending).toFixed(0)} ms (${list(sending)}), so the host's ${hostMs.toFixed(0)} ms (${list(hostShare)}), ` +
      `peak memory ${peak.toFixed(1)} MB   goal 400 ms   ` + (hostMs <= 400 ? 'met' : 'MISSED') +
      (median(times) <= 400 ? ' (the round trip too)' : ''));
  }));
}

// A document nested `depth` levels deep around one text, about `bytes` bytes in all.
function deepOf(depth, bytes) {
  const open = '{"people":{},"deep":' + '['.repeat(depth - 2) + '"';
  const close = '"' + ']'.repeat(depth - 2) + '}';
  return Buffer.from(open + 'x'.repeat(bytes - open.length - close.length) + close);
}

async function importingDeep() {
  await withHost(async (host) => {
    for (const bytes of [1 * MB, LIMIT - 1000]) {
      const doc = deepOf(10000, bytes);
      const run = await timed(() => post(host, '/api/import', doc));
      ok(run.result, 'deep import');
      console.log(`/api/import of ${(doc.length / MB).toFixed(1)} MB nested 10,000 levels deep: ${run.ms.toFixed(0)} ms`);
    }
  });
}

(async () => {
  await importingDeep();
  await listing();
  await saving();
  await importing();
})().catch((err) => {
  console.error(err);
  process.exit(1);
});
