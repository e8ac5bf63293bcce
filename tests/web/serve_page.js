// What the web host's browser drivers share: "lorvantine serve" started on
// a free port, and headless Chromium with pages (tabs) of its own, each
// used as a person would: the mouse clicks into a row's edit control, the
// keyboard types the value and tabs on, and the page's own script keeps the
// change and posts it with the action of the button pressed. Message boxes
// a page opens are recorded and closed; script errors and what the page's
// content security policy refused are recorded as its errors.
'use strict';
const { spawn } = require('child_process');
const { launch } = require('./devtools');

// Starts the server over the arguments after "serve" (with --listen
// 127.0.0.1:0), in the folder cwd when given; resolves once it says where
// it listens.
function startServer(cli, args, env, cwd) {
  const server = spawn(cli, ['serve', ...args, '--listen', '127.0.0.1:0'],
                       { stdio: ['ignore', 'pipe', 'pipe'], env: Object.assign({}, process.env, env || {}),
                         cwd: cwd || process.cwd() });
  const s = { process: server, log: '', base: null, stop() { try { server.kill('SIGTERM'); } catch (e) {} } };
  server.stderr.on('data', d => { s.log += d.toString(); });
  return new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', d => {
      out += d.toString();
      const m = out.match(/listening on (http:\/\/[0-9.]+:[0-9]+)\//);
      if (m && !s.base) {
        s.base = m[1];
        resolve(s);
      }
    });
    server.on('exit', code => reject(new Error('the server ended with ' + code + ': ' + s.log)));
  });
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
      if (object === undefined && (e.readOnly || e.disabled)) return;
      e.lvRow = first + Number(m[2]);
      if (row === undefined || e.lvRow === row) out.push(e);
    });
    return out;
  }`;

class Page {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.errors = [];
    this.dialogs = [];
    this.onLoad = null;
  }

  event(m) {
    if (m.method === 'Page.loadEventFired' && this.onLoad) {
      const f = this.onLoad;
      this.onLoad = null;
      f();
    } else if (m.method === 'Runtime.exceptionThrown') {
      const d = m.params.exceptionDetails;
      this.errors.push((d.exception && d.exception.description) || d.text);
    } else if (m.method === 'Log.entryAdded' && /Content Security Policy/.test(m.params.entry.text)) {
      this.errors.push('refused by the policy: ' + m.params.entry.text);
    } else if (m.method === 'Page.javascriptDialogOpening') {
      this.dialogs.push(m.params.message);
      this.send('Page.handleJavaScriptDialog', { accept: true });
    }
  }

  send(method, params) { return this.browser.send(method, params, this.sessionId); }

  async evaluate(expression) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error(expression + ': ' + JSON.stringify(r.exceptionDetails));
    return r.result.value;
  }

  // Runs steps that lead to a new page and waits until it has loaded.
  async navigating(steps) {
    const loaded = new Promise(resolve => { this.onLoad = resolve; });
    await steps();
    await loaded;
  }

  navigate(url) { return this.navigating(() => this.send('Page.navigate', { url })); }

  // A mouse click at the middle of an element the expression finds.
  async mouseClick(finder) {
    const box = await this.evaluate(`(function () {
      var e = ${finder};
      if (!e) return null;
      e.scrollIntoView({ block: 'center' });
      var r = e.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    })()`);
    if (!box) throw new Error('nothing to click: ' + finder);
    for (const type of ['mouseMoved', 'mousePressed', 'mouseReleased'])
      await this.send('Input.dispatchMouseEvent', { type, x: box.x, y: box.y, button: 'left', clickCount: 1 });
  }

  // modifiers: the held keys' bits (1 Alt, 2 Ctrl, 4 Meta, 8 Shift).
  async key(name, code, keyCode, modifiers) {
    for (const type of ['rawKeyDown', 'keyUp'])
      await this.send('Input.dispatchKeyEvent', { type, key: name, code, windowsVirtualKeyCode: keyCode,
                                                  modifiers: modifiers || 0 });
  }

  // Presses an action of the bar (a row's delete takes the row whose
  // control has the focus) and waits for the answer.
  click(action, row) {
    return this.navigating(async () => {
      if (row !== undefined) await this.mouseClick(`(${kControls})(${row})[0]`);
      await this.mouseClick(`document.querySelector('#lv-actions button[data-action="${action}"]')`);
    });
  }

  // Types a value into the edit control of a row (0-based) and column
  // (1-based among the row's edit controls, or an object's name): clicks
  // into it, selects what it shows, types and tabs on.
  async type(row, column, value) {
    const finder = typeof column === 'string' ? `(${kControls})(${row}, '${column}')[0]`
                                              : `(${kControls})(${row})[${column - 1}]`;
    await this.mouseClick(finder);
    await this.evaluate('document.activeElement.select(), true');
    await this.send('Input.insertText', { text: value });
    await this.key('Tab', 'Tab', 9);
  }

  // The values of an object's control in a row.
  control(row, object) {
    return this.evaluate(`(function () { var e = (${kControls})(${row}, '${object}')[0]; return e ? e.value : null; })()`);
  }

  state() {
    return this.evaluate(`(function () {
      var s = document.getElementById('lv-status');
      if (!s) return { result: null, outcome: null, message: '', report: document.body.textContent, shown: [] };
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
      var m = s.querySelector('.lv-result'), e = s.querySelector('.lv-error');
      return { result: s.getAttribute('data-result'), outcome: s.getAttribute('data-outcome'),
               message: (m ? m.textContent : '') + (e ? ' ' + e.textContent : ''),
               first: s.getAttribute('data-first'),
               transform: x ? x.getAttribute('data-transform') : 'none',
               rows: s.getAttribute('data-rows'), shown: rows,
               report: text.replace(/\\s+/g, ' ') };
    })()`);
  }
}

// A browser whose pages are driven apart (extraArgs: more switches).
async function openBrowser(extraArgs) {
  const pages = new Map();
  const browser = launch(m => {
    const page = pages.get(m.sessionId);
    if (page) page.event(m);
  }, extraArgs);
  return {
    process: browser.process,
    async newPage() {
      const { targetId } = await browser.send('Target.createTarget', { url: 'about:blank' }, null);
      const { sessionId } = await browser.send('Target.attachToTarget', { targetId, flatten: true }, null);
      const page = new Page(browser, sessionId);
      pages.set(sessionId, page);
      await page.send('Runtime.enable');
      await page.send('Page.enable');
      await page.send('Log.enable');
      return page;
    },
    close() { browser.close(); },
  };
}

// Checks a page's state against what is wanted (texts or patterns; firstRow
// and lastRow the first and last row shown) and prints the step.
async function expectState(page, step, want) {
  const s = await page.state();
  for (const key of Object.keys(want)) {
    const got = key === 'firstRow' ? s.shown[0] : key === 'lastRow' ? s.shown[s.shown.length - 1] : s[key];
    const ok = want[key] instanceof RegExp ? want[key].test(got) : got === want[key];
    if (!ok) throw new Error(`${step}: ${key} is ${JSON.stringify(got)}, expected ${want[key]}\n${JSON.stringify(s)}`);
  }
  console.log(`${step}: first ${s.first}, rows ${s.rows}, result ${s.result}` + (s.message ? ` (${s.message})` : ''));
  return s;
}

// The script, run in a page, that makes the fields its form posts for an
// action as its own script makes them, with clientPart after its context
// (what a tampered page would post): the variable body.
function formScript(clientPart, action) {
  return `var bar = document.getElementById('lv-actions'), name = bar.getAttribute('data-control');
    var body = new URLSearchParams();
    body.set(name + '_action', ${JSON.stringify(action || 'Update')});
    body.set(name + '_context', window[name].context + ${JSON.stringify(clientPart)});
    body.set(name + '_signature', bar.getAttribute('data-signature'));
    body.set(name + '_originals', bar.getAttribute('data-originals'));`;
}

// Posts the page's form from its own script with the given client part
// after its context, under the page's own signature (as a tampered page
// would), with an action ('Update' unless given): the answer's status,
// result and message.
function forge(page, clientPart, action) {
  return page.evaluate(`(async function () {
    ${formScript(clientPart, action)}
    var r = await fetch(location.pathname + location.search, { method: 'POST', body: body });
    var text = await r.text();
    var d = new DOMParser().parseFromString(text, 'text/html');
    var s = d.getElementById('lv-status');
    return { status: r.status, result: s && s.getAttribute('data-result'),
             message: s ? s.textContent : d.body.textContent };
  })()`);
}

// The same fields, URL-encoded, to be posted by another client.
function formOf(page, clientPart, action) {
  return page.evaluate(`(function () {
    ${formScript(clientPart, action)}
    return body.toString();
  })()`);
}

module.exports = { startServer, openBrowser, expectState, kControls, forge, formOf };
