// Drives "lorvantine serve" through headless Chromium: starts the server on
// a free port, opens the report's page and, like a user, pages, edits a
// value, appends and fills a row, deletes a row and saves after each; then
// stops the server. Prints one line per step and ends with "done".
// Usage: node serve_drive.js CLI REPORT DATABASE [FORM]
// Both forms of the pages are edited through the report's own controls:
// the mouse clicks into a row's edit control, the keyboard types the value
// and tabs on, and the page's script keeps the change and posts it with
// the action of the button pressed. FORM "xhtml" drives the XHTML form of
// the pages (?form=xhtml), whose report the browser (or else the server)
// transforms from its style sheet and data. Chromium is driven over its
// debugging pipe (devtools.js).
'use strict';
const { spawn } = require('child_process');
const path = require('path');
const { launch } = require('./devtools');

const [cli, report, database, form] = process.argv.slice(2);
const name = path.basename(report).replace(/\.[^.]*$/, '');

function fail(message) {
  console.error('serve_drive: ' + message);
  cleanup();
  process.exit(1);
}

// ---- The server ----------------------------------------------------------
const server = spawn(cli, ['serve', report, '--db', database, '--listen', '127.0.0.1:0'],
                     { stdio: ['ignore', 'pipe', 'pipe'] });
let serverLog = '';
server.stderr.on('data', d => { serverLog += d.toString(); });
const listening = new Promise((resolve, reject) => {
  let out = '';
  server.stdout.on('data', d => {
    out += d.toString();
    const m = out.match(/listening on (http:\/\/[0-9.]+:[0-9]+)\//);
    if (m) resolve(m[1]);
  });
  server.on('exit', code => reject(new Error('the server ended with ' + code + ': ' + serverLog)));
});

// ---- The browser ---------------------------------------------------------
let onLoad = null;
const errors = [];
const browser = launch(m => {
  if (m.method === 'Page.loadEventFired' && onLoad) {
    const f = onLoad;
    onLoad = null;
    f();
  } else if (m.method === 'Runtime.exceptionThrown') {
    const d = m.params.exceptionDetails;
    errors.push((d.exception && d.exception.description) || d.text);
  }
});
browser.process.on('error', e => fail(e.message));
const send = (method, params) => browser.send(method, params);

function cleanup() {
  browser.close();
  try { server.kill('SIGTERM'); } catch (e) {}
}

async function evaluate(expression) {
  const r = await send('Runtime.evaluate', { expression, returnByValue: true });
  if (r.exceptionDetails) throw new Error(expression + ': ' + JSON.stringify(r.exceptionDetails));
  return r.result.value;
}

// Runs script (or the steps) that lead to a new page and waits until it
// has loaded.
async function navigating(script, steps) {
  const loaded = new Promise(resolve => { onLoad = resolve; });
  if (script) await evaluate(script); else await steps();
  await loaded;
}

// The page's own controls: the edit controls of a row (0-based) in the
// report's data form, in page order, each with its row; with an object
// name, that object's control of the row instead (computed fields are
// shown, not typed into, so they are left out otherwise). The HTML form's
// names end in the row, the XHTML form's in the row's place on the page.
const kControls = `function (row, object) {
    var bar = document.getElementById('lv-actions');
    var name = bar && bar.getAttribute('data-control');
    var form = name && document.forms[name + '_dataForm'];
    var first = form && form.closest('#lv-xhtml') ? Number(document.getElementById('lv-status').getAttribute('data-first')) : 0;
    var lx = name && window[name];
    var out = [];
    if (!form) return out;
    Array.prototype.forEach.call(form.elements, function (e) {
      var m = /^(.*)_([0-9]+)$/.exec(e.name || '');
      if (!m) return;
      var gob = m[1].indexOf(name + '_') == 0 ? m[1].substring(name.length + 1) : m[1];
      if (object !== undefined ? gob !== object : lx && lx.gobs[gob] && lx.gobs[gob].colNum == null) return;
      e.lvRow = first + Number(m[2]);
      if (row === undefined || e.lvRow === row) out.push(e);
    });
    return out;
  }`;

// A mouse click at the middle of an element the expression finds.
async function mouseClick(finder) {
  const box = await evaluate(`(function () {
    var e = ${finder};
    if (!e) return null;
    e.scrollIntoView({ block: 'center' });
    var r = e.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  })()`);
  if (!box) throw new Error('nothing to click: ' + finder);
  for (const type of ['mouseMoved', 'mousePressed', 'mouseReleased'])
    await send('Input.dispatchMouseEvent', { type, x: box.x, y: box.y, button: 'left', clickCount: 1 });
}

async function key(name, code, keyCode) {
  for (const type of ['rawKeyDown', 'keyUp'])
    await send('Input.dispatchKeyEvent', { type, key: name, code, windowsVirtualKeyCode: keyCode });
}

function click(action, row) {
  return navigating(null, async () => {
    // A row's delete takes the row whose control has the focus.
    if (row !== undefined) await mouseClick(`(${kControls})(${row})[0]`);
    await mouseClick(`document.querySelector('#lv-actions button[data-action="${action}"]')`);
  });
}

// Types a value into the edit control of a row (0-based) and column
// (1-based): clicks into it, selects what it shows, types and tabs on.
async function type(row, column, value) {
  await mouseClick(`(${kControls})(${row})[${column - 1}]`);
  await evaluate('document.activeElement.select(), true');
  await send('Input.insertText', { text: value });
  await key('Tab', 'Tab', 9);
}

function state() {
  return evaluate(`(function () {
    var s = document.getElementById('lv-status');
    var rows = [];
    var report = document.getElementById('lv-report');
    var text = report.textContent;
    var byRow = {};
    (${kControls})().forEach(function (e) {
      var row = e.lvRow;
      (byRow[row] = byRow[row] || []).push(e.value);
      text += ' ' + e.value;
    });
    Object.keys(byRow).sort(function (a, b) { return a - b; }).forEach(function (row) {
      rows.push(row + ':' + byRow[row].join('|'));
    });
    var x = document.getElementById('lv-xhtml');
    return { result: s.getAttribute('data-result'), first: s.getAttribute('data-first'),
             transform: x ? x.getAttribute('data-transform') : 'none',
             rows: s.getAttribute('data-rows'), shown: rows,
             report: text.replace(/\\s+/g, ' ') };
  })()`);
}

async function expectState(step, want) {
  const s = await state();
  for (const key of Object.keys(want)) {
    const got = key === 'firstRow' ? s.shown[0] : key === 'lastRow' ? s.shown[s.shown.length - 1] : s[key];
    const ok = want[key] instanceof RegExp ? want[key].test(got) : got === want[key];
    if (!ok) fail(`${step}: ${key} is ${JSON.stringify(got)}, expected ${want[key]}\n${JSON.stringify(s)}`);
  }
  console.log(`${step}: first ${s.first}, rows ${s.rows}, result ${s.result}`);
}

async function main() {
  const timer = setTimeout(() => fail('timed out\n' + serverLog), 90000);
  const base = await listening;
  await browser.attach();

  const first = new Promise(resolve => { onLoad = resolve; });
  await send('Page.navigate', { url: `${base}/${name}` + (form === 'xhtml' ? '?form=xhtml' : '') });
  await first;
  await expectState('open', { first: '0', rows: '25', firstRow: '0:1|item 1|1.5', report: /item 10/ });
  if (form === 'xhtml') {
    const s = await state();
    if (s.transform !== 'browser' && s.transform !== 'server') fail('the report was not transformed: ' + s.transform);
    console.log('transformed by the ' + s.transform);
  }

  await click('PageNext');
  await expectState('next', { first: '10', result: '0', firstRow: '10:11|item 11|11.5', report: /item 20/ });

  // A typed price computes its row's "twice" again, on this page too.
  await type(11, 3, '7.25');
  const twice = await evaluate(`(${kControls})(11, 'twice').concat((${kControls})(10, 'twice')).map(e => e.value).join('|')`);
  if (twice !== '14.5|23') fail('the computed field after a typed price: ' + twice + ', expected 14.5|23');
  await type(11, 2, "Zed O'Hara ~ \"q\"");
  await click('Update');
  await expectState('edit saved', { result: '1', first: '10', firstRow: '10:11|item 11|11.5' });
  await expectState('edit shown', { report: /Zed O'Hara ~ "q"/ });

  await click('AppendRow');
  await expectState('append', { result: '26', first: '20', rows: '26', lastRow: /^25:/ });
  await type(25, 1, '100');
  await type(25, 2, 'New row');
  await type(25, 3, '9.99');
  await click('Update');
  await expectState('append saved', { result: '1', rows: '26', lastRow: '25:100|New row|9.99' });

  await click('DeleteRow', 20);
  await expectState('delete', { result: '1', rows: '25', firstRow: '20:22|item 22|22.5' });
  await click('Update');
  await expectState('delete saved', { result: '1', rows: '25' });

  await click('PageFirst');
  await expectState('first', { first: '0', firstRow: '0:1|item 1|1.5' });
  await click('PageLast');
  await expectState('last', { first: '20', lastRow: '24:100|New row|9.99' });

  if (form === 'xhtml') await expectState('still xhtml', { transform: /^(browser|server)$/, report: /New row/ });
  if (errors.length) fail('script errors: ' + errors.join('; '));
  const lines = serverLog.trim().split('\n');
  if (!lines.every(l => /^(GET|POST) \/\S* \d{3} \d+ [0-9.]+ms$/.test(l))) fail('log lines: ' + serverLog);
  clearTimeout(timer);
  cleanup();
  console.log('done');
  process.exit(0);
}

main().catch(e => fail(e.stack || e.message));
