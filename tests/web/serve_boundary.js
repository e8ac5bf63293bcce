// The served page as a boundary, in headless Chromium against one
// "lorvantine serve" over the sample database: a post is checked as the
// report's window checks a typed value (validation rules with their own
// messages, edit limits, column lengths and types, code tables, required
// items) and may change only what its page offers (no read-only column, no
// key column the report does not update, no row the page never showed,
// named by its key or by its place), each refused before anything is
// applied; a conflict shows no SQL. Only the server's own names are answered (a name of another site mapped to
// this machine is refused, as in DNS rebinding) and a post from a page of
// another origin is refused; no page of another site may frame a page, and
// the pages run under their content security policy with nothing refused.
// The messages: a page ended for newer ones says so and names the button to
// press as it reads, a refused method names the allowed ones, HEAD is
// answered as GET without the body, an empty result says so, a synthetic
// blur raises no message box, an address with bytes that are not UTF-8 or
// with a NUL is refused, and so is a posted value with either. The door's
// own refusals carry the headers every answer does.
// Usage: node serve_boundary.js CLI EXAMPLES DATABASE READER WORK
// READER: a JSON array, the command that prints a query's rows with "|"
// between values (the query is its last argument).
'use strict';
const { spawnSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const net = require('net');
const os = require('os');
const path = require('path');
const { startServer, openBrowser, expectState, kControls, forge, formOf } = require('./serve_page');

const [cli, examples, database, readerJson] = process.argv.slice(2);
const reader = JSON.parse(readerJson);
const servers = [];
let browser = null;
let site = null;  // the other site's server

function fail(message) {
  console.error('serve_boundary: ' + message + servers.map(s => '\n' + s.log).join(''));
  if (browser) browser.close();
  for (const s of servers) s.stop();
  if (site) site.close();
  process.exit(1);
}

function check(what, ok, detail) {
  if (!ok) throw new Error(what + (detail !== undefined ? ': ' + JSON.stringify(detail) : ''));
}

function query(sql) {
  const r = spawnSync(reader[0], [...reader.slice(1), sql], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error('reading the database failed: ' + r.stderr);
  return r.stdout.split('\n').filter(l => l !== '').map(l => l.split('|'));
}

const departments = () => query('SELECT dept_id, name, location, budget FROM departments ORDER BY dept_id')
  .map(r => r.join('|')).join('\n');

async function open(server, pathAndQuery) {
  const page = await browser.newPage();
  await page.navigate(server.base + pathAndQuery);
  return page;
}

// The client part of a context: its row actions.
const quoted = text => "'" + text.replace(/'/g, "~'") + "'";
const change = (row, key, column, value) =>
  `(ModifyRow ${row} ((1 0 '${key}')) ((${column} ${value === null ? '1' : '0 ' + quoted(value)})))`;
const modify = (row, key, column, value) => '(' + change(row, key, column, value) + ')';

// Every value a post carries is checked as the window checks it, before
// anything is applied: each refused with -5 and the check's own words.
async function postedValues(server) {
  const before = departments();
  const cases = [
    [modify(0, 10, 4, '-5'), /Budgets are not negative\./],
    [modify(0, 10, 2, 'X'), /Name needs two letters\./],
    [modify(0, 10, 2, 'N'.repeat(300)), /edit limit of 20 characters/],
    [modify(1, 20, 2, 'M'.repeat(25)), /edit limit of 20 characters/],
    [modify(0, 10, 3, 'L'.repeat(35)), /holds at most 30 characters/],
    [modify(0, 10, 4, 'lots'), /'lots' is not a number/],
    // More decimals than the budget's edit mask shows: not rounded.
    [modify(0, 10, 4, '1000.555'), /'1000\.555' does not fit the edit mask #,##0\.00 of the column budget\./],
    [modify(0, 10, 3, 'Paris'), /'Paris' is not one of the values of the column location/],
    [modify(0, 10, 3, null), /A value is required for the column location/],
    // A good value beside a refused one: nothing of the post is applied.
    ['(' + change(0, 10, 4, '7') + change(1, 20, 4, '-1') + ')', /Budgets are not negative\./],
  ];
  const page = await open(server, '/serve_rules');
  for (const [clientPart, why] of cases) {
    const r = await forge(page, clientPart);
    check('refused: ' + clientPart.slice(0, 80), r.status === 400 && r.result === '-5' && why.test(r.message), r);
    check('and not applied: ' + clientPart.slice(0, 80), !/Saved\./.test(r.message), r);
    await page.navigate(server.base + '/serve_rules');
  }
  check('nothing written', departments() === before, departments());
  const ok = await forge(page, '(' + change(0, 10, 4, '251000.5') + change(1, 20, 3, 'Denver') + ')');
  check('good values are saved', ok.status === 200 && ok.result === '1', ok);
  const rows = query('SELECT budget FROM departments WHERE dept_id = 10');
  check('written', Number(rows[0][0]) === 251000.5, rows);
  check('no script errors', page.errors.length === 0, page.errors);
  console.log('posted values: checked as the window checks them');
}

// A post may change only what its page offers for editing.
async function offeredOnly(server) {
  const before = departments();
  const page = await open(server, '/serve_offers');
  const cases = [
    // The name is shown as text: the page has no input for it.
    [modify(0, 10, 2, 'Renamed'), /does not offer the column name/],
    // The key is typed into, but the report does not update it.
    [modify(0, 10, 1, '11'), /does not update the key column dept_id/],
    // Rows 30 to 50 are on other pages: this page never showed them.
    [modify(0, 40, 3, '1'), /did not show the row with the key dept_id = 40/],
    [`((DeleteRow ((1 0 '50'))))`, /did not show the row with the key dept_id = 50/],
    // The Delete row action names its row by place: the fourth row
    // (department 40) is on another page.
    ['((row 3))', /did not show row 4: it cannot delete it/, 'DeleteRow'],
  ];
  for (const [clientPart, why, action] of cases) {
    const r = await forge(page, clientPart, action);
    check('refused: ' + clientPart, r.status === 400 && r.result === '-5' && why.test(r.message), r);
    await page.navigate(server.base + '/serve_offers');
  }
  check('nothing written', departments() === before, departments());
  // A conflict: the row changed behind the page. The page says so without
  // the statement; the server's log has it.
  await page.type(0, 'budget', '1234');
  query("UPDATE departments SET budget = 1 WHERE dept_id = 10");
  await page.click('Update');
  const s = await expectState(page, 'a save over a changed row', { result: '-1' });
  check('the conflict is named', /Row changed between retrieve and update/.test(s.message), s.message);
  check('without SQL', !/UPDATE |SET |WHERE |"departments"/.test(s.message), s.message);
  check('the log has the statement', /UPDATE "departments" SET/.test(server.log), server.log.slice(-2000));
  console.log('offers: only what the page offers may change');
}

// A request over a connection of its own: status, headers and body.
function request(port, method, urlPath, headers, body) {
  headers = Object.assign({}, headers || {});
  if (body) headers['Content-Length'] = Buffer.byteLength(body);
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, method, path: urlPath, headers: headers || {}, agent: false },
                             res => {
                               const chunks = [];
                               res.on('data', d => chunks.push(d));
                               res.on('end', () => resolve({ status: res.statusCode, headers: res.headers,
                                                             body: Buffer.concat(chunks) }));
                             });
    req.on('error', reject);
    if (body) req.write(body);
    req.end();
  });
}

// A request written byte for byte over a connection of its own: the status
// and headers of what comes back before the server closes it.
function rawRequest(port, text) {
  return new Promise((resolve, reject) => {
    const s = net.connect({ host: '127.0.0.1', port }, () => s.write(text));
    let received = '';
    s.on('data', d => { received += d.toString('latin1'); });
    s.on('error', reject);
    s.on('close', () => {
      const [head] = received.split('\r\n\r\n');
      const lines = head.split('\r\n');
      const headers = {};
      for (const line of lines.slice(1)) {
        const colon = line.indexOf(':');
        if (colon > 0) headers[line.slice(0, colon).toLowerCase()] = line.slice(colon + 1).trim();
      }
      resolve({ status: Number((lines[0].match(/^HTTP\/1\.1 (\d+)/) || [])[1]), headers });
    });
  });
}

// Only the server's names are answered; a post must come from its own
// pages.
async function ownSitesOnly(server, port) {
  // DNS rebinding: a name of another site that points at this machine. Its
  // page would be same-origin with its own script there.
  const p = await browser.newPage();
  await p.navigate(`http://rebind.attacker.test:${port}/serve_rules`);
  const refused = await p.evaluate('document.body.textContent');
  check('a page under another site\'s name is refused', /does not answer for the host 'rebind\.attacker\.test'/.test(refused),
        refused);
  // A page's own form posted under that name, as the rebinding site's
  // script would once it read the page: refused, nothing written.
  const victim = await open(server, '/serve_rules');
  const stolen = await formOf(victim, modify(0, 10, 4, '999'));
  const rebound = await request(port, 'POST', '/serve_rules', {
    'Content-Type': 'application/x-www-form-urlencoded', Host: `rebind.attacker.test:${port}`,
    Origin: `http://rebind.attacker.test:${port}` }, stolen);
  check('a post under that name is refused', rebound.status === 403, rebound.status);
  check('and writes nothing', query('SELECT budget FROM departments WHERE dept_id = 10')[0][0] !== '999');
  // The names the server answers: its address, loopback names, and the one
  // the user allowed.
  for (const host of ['127.0.0.1', 'localhost', 'reports.example']) {
    await p.navigate(`http://${host}:${port}/serve_rules`);
    await expectState(p, 'served as ' + host, { rows: '5' });
  }
  const raw = await request(port, 'GET', '/serve_rules', { Host: 'evil.example' });
  check('Host: evil.example is refused', raw.status === 403, raw.status);

  // Posts: the page's own form, sent with the Origin (or Referer) of
  // another site, is refused; from the page's own origin it is taken.
  const page = await open(server, '/serve_rules');
  const before = departments();
  for (const headers of [{ Origin: 'http://evil.example' }, { Referer: 'http://evil.example/page.html' },
                         { Origin: 'null' }, { Origin: `https://127.0.0.1:${port}` },
                         { Referer: `https://127.0.0.1:${port}/serve_rules` }]) {
    const body = await formOf(page, modify(0, 10, 4, '12345'));
    const r = await request(port, 'POST', '/serve_rules', Object.assign({
      'Content-Type': 'application/x-www-form-urlencoded', Host: `127.0.0.1:${port}` }, headers), body);
    check('a post from another site is refused: ' + JSON.stringify(headers), r.status === 403, r.status);
  }
  check('nothing written', departments() === before, departments());
  const body = await formOf(page, modify(0, 10, 4, '12345'));
  const own = await request(port, 'POST', '/serve_rules', {
    'Content-Type': 'application/x-www-form-urlencoded', Host: `127.0.0.1:${port}`,
    Origin: `http://127.0.0.1:${port}` }, body);
  check('a post from the page\'s own origin is taken', own.status === 200 && /Saved\./.test(own.body.toString()),
        own.status);
  console.log('sites: only the server\'s own names and origins');
}

// No page may be framed by another site's page; every answer says so, and
// the pages run under their policy with nothing refused.
async function framingAndPolicy(server, port, sitePort) {
  for (const urlPath of ['/serve_rules', '/serve_rules?form=xhtml', '/', '/nosuch']) {
    const r = await request(port, 'GET', urlPath, { Host: `127.0.0.1:${port}` });
    const policy = r.headers['content-security-policy'] || '';
    check('framing forbidden on ' + urlPath, /frame-ancestors 'none'/.test(policy) &&
          r.headers['x-frame-options'] === 'DENY', r.headers);
    check('nothing from elsewhere on ' + urlPath, /default-src 'none'/.test(policy) && !/unsafe-inline'[^;]*script|script-src[^;]*unsafe-inline/.test(policy),
          policy);
  }
  // The answers the server's door gives before a request reaches the
  // server carry the same headers.
  const host = `Host: 127.0.0.1:${port}\r\n`;
  const refusals = [
    [411, `POST /serve_rules HTTP/1.1\r\n${host}Transfer-Encoding: chunked\r\n\r\n`],
    [413, `POST /serve_rules HTTP/1.1\r\n${host}Content-Length: 99999999\r\n\r\n`],
    [400, `POST /serve_rules HTTP/1.1\r\n${host}Content-Length: ten\r\n\r\n`],
    [431, `GET /serve_rules HTTP/1.1\r\n${host}X-Long: ${'a'.repeat(17000)}`],
  ];
  for (const [status, text] of refusals) {
    const r = await rawRequest(port, text);
    check(`the door's ${status} forbids framing and sniffing`, r.status === status &&
          /frame-ancestors 'none'/.test(r.headers['content-security-policy'] || '') &&
          r.headers['x-frame-options'] === 'DENY' && r.headers['x-content-type-options'] === 'nosniff', r);
  }
  const attacker = await browser.newPage();
  await attacker.navigate(`http://evil.test:${sitePort}/frame.html`);
  await new Promise(resolve => setTimeout(resolve, 1000));
  const tree = await attacker.send('Page.getFrameTree');
  const child = (tree.frameTree.childFrames || [])[0];
  check('the frame exists', child !== undefined, tree);
  check('the served page does not load in another site\'s frame', !/^http:\/\/127\.0\.0\.1/.test(child.frame.url),
        child.frame);
  // The pages themselves, typed into and saved on both forms (the
  // calendar's frame under the policy: web.serve.calendar).
  for (const form of ['', '?form=xhtml']) {
    const p = await open(server, '/employee_list' + form);
    await p.type(0, 1, 'Policy ' + (form ? 'x' : 'h'));
    await p.type(1, 1, 'Policy two');
    await p.click('Update');
    await expectState(p, 'saved under the policy' + form, { result: '1' });
    check('nothing refused by the policy' + form, p.errors.length === 0, p.errors);
  }
  console.log('framing: refused; pages work under their policy');
}

async function messages(server, port) {
  // A refused method names those the server takes.
  const put = await request(port, 'PUT', '/serve_rules', { Host: `127.0.0.1:${port}` }, 'x');
  check('405 with Allow', put.status === 405 && put.headers.allow === 'GET, HEAD, POST', [put.status, put.headers]);
  const postFile = await request(port, 'POST', '/serve_rules/p/x/files/y.js', { Host: `127.0.0.1:${port}` }, 'x');
  check('405 with Allow for a page file', postFile.status === 405 && postFile.headers.allow === 'GET, HEAD',
        [postFile.status, postFile.headers]);
  // HEAD is answered as GET, without the body.
  for (const urlPath of ['/serve_rules', '/']) {
    const head = await request(port, 'HEAD', urlPath, { Host: `127.0.0.1:${port}` });
    check('HEAD ' + urlPath, head.status === 200 && head.body.length === 0 &&
          /^text\/html/.test(head.headers['content-type']) && Number(head.headers['content-length']) > 100,
          [head.status, head.headers, head.body.length]);
  }
  // The help names every option.
  const help = spawnSync(cli, ['serve', '--help'], { encoding: 'utf8' }).stdout;
  check('serve --help lists --arg and --allow-host', /--arg NAME=VALUE/.test(help) && /--allow-host NAME/.test(help),
        help);
  // An empty result says so.
  const p = await open(server, '/orders_by_employee?since=2099-01-01');
  const status = await p.evaluate(`document.getElementById('lv-status').textContent`);
  check('an empty result says so', /No rows\./.test(status) && !/Rows 0-0/.test(status), status);
  // A blur the page's script did not expect (raised by another script)
  // opens no message box.
  const q = await open(server, '/serve_rules');
  await q.mouseClick(`(${kControls})(0)[0]`);
  await q.evaluate(`(${kControls})(1)[0].dispatchEvent(new FocusEvent('blur')), true`);
  await new Promise(resolve => setTimeout(resolve, 200));
  check('no message box', q.dialogs.length === 0, q.dialogs);
  // Addresses with bytes that are not UTF-8, or a NUL, are refused as bad
  // values, never echoed raw or cut short.
  for (const query of ['since=%FF%FE2024', 'since=2024-01-01%00x']) {
    const r = await request(port, 'GET', '/orders_by_employee?' + query, { Host: `127.0.0.1:${port}` });
    const text = r.body.toString('utf8');
    check('refused: ' + query, r.status === 400 && /is not a valid datetime/i.test(text), [r.status, text]);
    check('the answer is UTF-8: ' + query, Buffer.from(text, 'utf8').equals(r.body), r.body);
  }
  // A NUL in the address's path ends it where it was decoded: refused,
  // never served as the shorter name.
  const x = await open(server, '/serve_rules?form=xhtml');
  const xsl = await x.evaluate(`document.getElementById('lv-xhtml').getAttribute('data-xsl')`);
  check('the page names its style sheet', /^\/serve_rules\/p\/[0-9a-f]+\/files\/.+\.xsl$/.test(xsl), xsl);
  check('the style sheet is served', (await request(port, 'GET', xsl, { Host: `127.0.0.1:${port}` })).status === 200);
  for (const urlPath of ['/serve_rules%00x', xsl + '%00.js', '/serve_rules%00']) {
    const r = await request(port, 'GET', urlPath, { Host: `127.0.0.1:${port}` });
    check('refused: ' + urlPath, r.status === 400 && /NUL/.test(r.body.toString()), [r.status, r.body.toString()]);
  }
  // A posted value with a NUL, or bytes that are not UTF-8, is refused, not
  // saved with those characters replaced.
  const before = departments();
  const page = await open(server, '/serve_rules');
  for (const value of ['Sa\u0000les', 'Sales\uFFFF']) {
    let body = await formOf(page, modify(0, 10, 2, value));
    if (value.endsWith('\uFFFF')) body = body.replace(/%EF%BF%BF/g, '%FF');
    const r = await request(port, 'POST', '/serve_rules', {
      'Content-Type': 'application/x-www-form-urlencoded', Host: `127.0.0.1:${port}` }, body);
    check('a posted NUL or non-UTF-8 byte is refused: ' + JSON.stringify(value),
          r.status === 400 && /NUL character or bytes that are not UTF-8/.test(r.body.toString()),
          [r.status, r.body.toString().slice(0, 300)]);
  }
  check('nothing written', departments() === before, departments());
  console.log('messages: methods, help, empty result, no stray message box, bad addresses and values refused');
}

// A page ended to make room for newer pages of its address says so.
async function endedForNewer() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lv-boundary-'));
  fs.writeFileSync(path.join(dir, 'lorvantine.ini'), '[web]\nPagesPerClient=2\n');
  const server = await startServer(cli, [path.join(__dirname, 'serve_rules.lxs'), '--db', database],
                                   { LORVANTINE_INI: path.join(dir, 'lorvantine.ini') });
  servers.push(server);
  const a = await open(server, '/serve_rules');
  for (let i = 0; i < 2; ++i) await a.evaluate(`fetch('/serve_rules').then(r => r.status)`);
  await a.type(0, 'budget', '260000');
  await a.click('Update');
  await expectState(a, 'a page ended for newer ones', {
    outcome: 'expired', message: /ended to make room for newer pages of this report opened from the same address/ });
  const ended = await a.state();
  check('the ended page names the button as it reads', /press "Save" again/.test(ended.message), ended.message);
  server.stop();
  fs.rmSync(dir, { recursive: true, force: true });
}

// Another site: a page that frames a served page.
function startSite(port) {
  return new Promise(resolve => {
    const s = http.createServer((req, res) => {
      res.writeHead(200, { 'Content-Type': 'text/html' });
      res.end(`<!DOCTYPE html><html><body><iframe src="http://127.0.0.1:${port}/serve_rules" width="600" height="400">` +
              '</iframe></body></html>');
    });
    s.listen(0, '127.0.0.1', () => resolve(s));
  });
}

async function main() {
  const timer = setTimeout(() => fail('timed out'), 300000);
  browser = await openBrowser(['--host-resolver-rules=MAP rebind.attacker.test 127.0.0.1, MAP reports.example ' +
                               '127.0.0.1, MAP evil.test 127.0.0.1']);
  browser.process.on('error', e => fail(e.message));
  const server = await startServer(cli, [path.join(__dirname, 'serve_rules.lxs'), path.join(__dirname, 'serve_offers.lxs'),
                                         path.join(examples, 'employee_list.lxs'),
                                         path.join(examples, 'orders_by_employee.lxs'),
                                         '--db', database, '--allow-host', 'reports.example']);
  servers.push(server);
  const port = Number(server.base.replace(/.*:/, ''));
  site = await startSite(port);
  await postedValues(server);
  await offeredOnly(server);
  await ownSitesOnly(server, port);
  await framingAndPolicy(server, port, site.address().port);
  await messages(server, port);
  server.stop();
  await endedForNewer();
  clearTimeout(timer);
  browser.close();
  site.close();
  console.log('done');
  process.exit(0);
}

main().catch(e => fail(e.stack || e.message));
