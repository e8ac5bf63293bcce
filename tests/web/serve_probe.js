// Connection limits of "lorvantine serve", probed as misbehaving and busy
// clients would: 40 slow clients that send a header line every 5 seconds
// neither keep other clients out nor stay longer than the header time; 70
// clients that send a post's header and then its body a byte a second hold
// none of the server's connections (a GET from their address and from
// another is answered at once) and are answered 408 once the request's
// deadline passed; 64 clients from four addresses that send a post too
// large for the door to hold, a byte a second, take only a few of the
// server's connections (a GET from a fifth address is answered at once);
// 200 GETs at once are all answered; a client address with
// too many connections open is answered 503 while another address is
// served. Connections are kept open between requests (HTTP/1.1) and closed
// once idle, or when the next request does not arrive in time. The
// server's "listening on" line is read from a file while it runs.
// Usage: node serve_probe.js CLI EXAMPLES DATABASE READER WORK (the
// example employee list is served; READER is not used)
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const http = require('http');
const net = require('net');
const path = require('path');

const [cli, examples, database, , work] = process.argv.slice(2);
const report = path.join(examples, 'employee_list.lxs');
const name = 'employee_list';
let server = null;
const sockets = [];

function fail(message) {
  console.error('serve_probe: ' + message);
  for (const s of sockets) s.destroy();
  if (server) server.kill('SIGTERM');
  process.exit(1);
}

function check(what, ok, detail) {
  if (!ok) throw new Error(what + (detail !== undefined ? ': ' + JSON.stringify(detail) : ''));
}

const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

// The server with its standard output going to a file, as a service's
// would: the line that says where it listens is there at once.
async function start() {
  const out = path.join(work, 'serve.out');
  const fd = fs.openSync(out, 'w');
  server = spawn(cli, ['serve', report, '--db', database, '--listen', '127.0.0.1:0'], { stdio: ['ignore', fd, 'pipe'] });
  fs.closeSync(fd);
  server.stderr.on('data', () => {});
  server.on('exit', code => fail('the server ended with ' + code));
  for (let i = 0; i < 100; ++i) {
    const m = fs.readFileSync(out, 'utf8').match(/listening on http:\/\/127\.0\.0\.1:([0-9]+)\//);
    if (m) return Number(m[1]);
    await sleep(100);
  }
  throw new Error('no "listening on" line in the output file');
}

// A GET from a local address: its status and how long it took, or the
// error that ended it.
function get(port, localAddress, url) {
  const started = Date.now();
  return new Promise(resolve => {
    const req = http.get({ host: '127.0.0.1', port, path: url || '/' + name, localAddress, agent: false }, res => {
      res.resume();
      res.on('end', () => resolve({ status: res.statusCode, ms: Date.now() - started }));
    });
    req.on('error', e => resolve({ error: e.code || e.message, ms: Date.now() - started }));
  });
}

// A connection that sends what it is told and records what comes back and
// when it closed.
function connect(port, localAddress) {
  const s = net.connect({ host: '127.0.0.1', port, localAddress });
  const c = { socket: s, received: '', closedAt: null, error: null, openedAt: Date.now() };
  s.on('data', d => { c.received += d.toString(); });
  s.on('error', e => { c.error = e.code; });
  s.on('close', () => { c.closedAt = Date.now(); });
  sockets.push(s);
  return new Promise(resolve => s.on('connect', () => resolve(c)));
}

async function slowClients(port) {
  const slow = [];
  for (let i = 0; i < 40; ++i) slow.push(await connect(port, '127.0.0.1'));
  for (const c of slow) c.socket.write(`GET /${name} HTTP/1.1\r\nHost: probe\r\n`);
  const timer = setInterval(() => {
    for (const c of slow) if (c.closedAt === null) c.socket.write('X-Slow: line\r\n');
  }, 5000);
  await sleep(500);
  // Others are served meanwhile, from the same address and another.
  for (const local of ['127.0.0.1', '127.0.0.2']) {
    const r = await get(port, local);
    check('a GET from ' + local + ' beside 40 slow clients', r.status === 200 && r.ms < 3000, r);
  }
  // The slow ones are answered 408 once the header time has passed.
  for (let i = 0; i < 100 && slow.some(c => c.closedAt === null); ++i) await sleep(100);
  clearInterval(timer);
  for (const c of slow) {
    check('a slow client is closed', c.closedAt !== null, c.received);
    check('a slow client is answered 408', /^HTTP\/1\.1 408 /.test(c.received) && c.error === null, c);
    check('within the header time', c.closedAt - c.openedAt < 7000, c.closedAt - c.openedAt);
  }
  console.log('40 slow clients: others served, each answered 408');
}

// Connections, count from each address of locals, that each send a post's
// header and then its body of length bytes a byte a second, until the
// server closes them (ended waits for that, up to 15 seconds).
async function slowPosts(port, locals, count, length) {
  const slow = [];
  for (const local of locals)
    for (let i = 0; i < count; ++i) slow.push(await connect(port, local));
  for (const c of slow)
    c.socket.write(`POST /${name} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n` +
                   `Content-Type: application/x-www-form-urlencoded\r\nContent-Length: ${length}\r\n\r\n`);
  const timer = setInterval(() => {
    for (const c of slow) if (c.closedAt === null) c.socket.write('a');
  }, 1000);
  const ended = async () => {
    for (let i = 0; i < 150 && slow.some(c => c.closedAt === null); ++i) await sleep(100);
    clearInterval(timer);
  };
  return { slow, ended };
}

async function slowBodies(port) {
  const { slow, ended } = await slowPosts(port, ['127.0.0.1'], 70, 100000);
  await sleep(1500);
  for (const local of ['127.0.0.1', '127.0.0.2']) {
    const r = await get(port, local);
    check('a GET from ' + local + ' beside 70 slow bodies', r.status === 200 && r.ms < 2000, r);
  }
  await ended();
  for (const c of slow) {
    check('a slow body is answered 408', /^HTTP\/1\.1 408 /.test(c.received), c.received);
    check('once the request\'s deadline passed', c.closedAt - c.openedAt < 12500, c.closedAt - c.openedAt);
  }
  console.log('70 slow bodies: others served at once, each answered 408');
}

// Posts too large for the door to hold while they arrive (a megabyte, a
// byte a second), 16 from each of four addresses: they never take the
// server from others. A GET from a fifth address is answered at once, and
// it is never answered 408, whose request arrived whole.
async function bigSlowBodies(port) {
  const { slow, ended } = await slowPosts(port, ['127.0.0.3', '127.0.0.4', '127.0.0.5', '127.0.0.6'], 16, 1000000);
  await sleep(1500);
  for (let i = 0; i < 3; ++i) {
    const r = await get(port, '127.0.0.7');
    check('a GET beside 64 large slow bodies', r.status === 200 && r.ms < 2000, r);
    await sleep(2000);
  }
  await ended();
  for (const c of slow)
    check('a large slow body is answered 408', /^HTTP\/1\.1 408 /.test(c.received), c.received);
  console.log('64 large slow bodies from four addresses: another address served at once');
}

// Requests one after another over one kept connection.
async function keptConnections(port) {
  const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
  const used = new Set();
  for (let i = 0; i < 5; ++i) {
    const r = await new Promise((resolve, reject) => {
      const req = http.get({ host: '127.0.0.1', port, path: '/', agent }, res => {
        used.add(res.socket);
        res.resume();
        res.on('end', () => resolve({ status: res.statusCode, connection: res.headers.connection }));
      });
      req.on('error', reject);
    });
    check('a request over a kept connection', r.status === 200 && r.connection !== 'close', r);
  }
  check('five requests over one connection', used.size === 1, used.size);
  const socket = [...used][0];
  const idleAt = Date.now();
  await new Promise(resolve => {
    if (socket.destroyed) resolve();
    socket.once('close', resolve);
    setTimeout(resolve, 9000);
  });
  check('the idle connection is closed', socket.destroyed, Date.now() - idleAt);
  check('after a few seconds', Date.now() - idleAt > 3000 && Date.now() - idleAt < 8000, Date.now() - idleAt);
  agent.destroy();
  // The next request on a kept connection comes slowly: closed in time.
  const c = await connect(port, '127.0.0.1');
  c.socket.write(`GET / HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n\r\n`);
  for (let i = 0; i < 50 && !/<\/html>/.test(c.received); ++i) await sleep(100);
  check('the first request is answered', /^HTTP\/1\.1 200 /.test(c.received), c.received.slice(0, 200));
  const answeredAt = Date.now();
  c.socket.write(`GET / HTTP/1.1\r\n`);
  const timer = setInterval(() => { if (c.closedAt === null) c.socket.write('X-Slow: line\r\n'); }, 1000);
  for (let i = 0; i < 120 && c.closedAt === null; ++i) await sleep(100);
  clearInterval(timer);
  check('a slow next request ends the connection', c.closedAt !== null && c.closedAt - answeredAt < 8000,
        c.closedAt && c.closedAt - answeredAt);
  console.log('kept connections: five requests over one, closed when idle or slow');
}

// The list of reports, so that the time goes to the connections (a page of
// a report is made afresh for every GET).
async function manyGets(port) {
  const answers = await Promise.all(Array.from({ length: 200 }, () => get(port, '127.0.0.1', '/')));
  const statuses = {};
  for (const a of answers) statuses[a.status || a.error] = (statuses[a.status || a.error] || 0) + 1;
  check('200 GETs at once are all served', statuses[200] === 200, statuses);
  console.log('200 GETs at once: all served');
}

async function oneAddressTooMany(port) {
  const idle = [];
  for (let i = 0; i < 300; ++i) idle.push(await connect(port, '127.0.0.1'));
  await sleep(500);
  const refused = idle.filter(c => /^HTTP\/1\.1 503 /.test(c.received));
  check('connections past 256 of one address are answered 503', refused.length === 44, refused.length);
  const other = await get(port, '127.0.0.2');
  check('another address is served', other.status === 200 && other.ms < 3000, other);
  const same = await get(port, '127.0.0.1');
  check('the same address is answered 503', same.status === 503, same);
  for (const c of idle) c.socket.destroy();
  await sleep(500);
  const again = await get(port, '127.0.0.1');
  check('the address is served again once its connections closed', again.status === 200, again);
  console.log('one address with 300 connections: 44 answered 503, another address served');
}

async function main() {
  const timer = setTimeout(() => fail('timed out'), 180000);
  const port = await start();
  await slowClients(port);
  await slowBodies(port);
  await bigSlowBodies(port);
  await keptConnections(port);
  await manyGets(port);
  await sleep(500);
  await oneAddressTooMany(port);
  clearTimeout(timer);
  server.removeAllListeners('exit');
  server.kill('SIGTERM');
  console.log('done');
  process.exit(0);
}

main().catch(e => fail(e.stack || e.message));
