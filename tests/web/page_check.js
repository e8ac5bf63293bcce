// Loads a page in headless Chromium and reports what its scripts did.
// Usage: node page_check.js FILE EXPRESSION
// Prints one JSON object: {"errors": [...], "dialogs": [...], "value": ...}
// where errors are uncaught script exceptions and console errors, dialogs
// the texts of alert/confirm/prompt dialogs the page opened, and value the
// result of the expression evaluated after the load. Chromium is driven
// over its debugging pipe (file descriptors 3 and 4) and ended at the end.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [file, expression] = process.argv.slice(2);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lv-chromium-'));
const binary = fs.existsSync('/usr/bin/chromium-headless-shell') ? '/usr/bin/chromium-headless-shell' : 'chromium';
const chrome = spawn(binary, ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
                              '--remote-debugging-pipe', `--user-data-dir=${profile}`, 'about:blank'],
                     { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'] });
const toChrome = chrome.stdio[3];
const fromChrome = chrome.stdio[4];
const result = { errors: [], dialogs: [], value: null };
let nextId = 1;
const pending = new Map();
let sessionId = null;
let loaded = null;

function send(method, params = {}, session = sessionId) {
  const id = nextId++;
  const message = { id, method, params };
  if (session) message.sessionId = session;
  toChrome.write(JSON.stringify(message) + '\0');
  return new Promise((resolve, reject) => pending.set(id, { resolve, reject }));
}

function onEvent(m) {
  if (m.method === 'Runtime.exceptionThrown') {
    const d = m.params.exceptionDetails;
    result.errors.push((d.exception && d.exception.description) || d.text);
  } else if (m.method === 'Runtime.consoleAPICalled' && m.params.type === 'error') {
    result.errors.push(m.params.args.map(a => a.value).join(' '));
  } else if (m.method === 'Page.javascriptDialogOpening') {
    result.dialogs.push(m.params.message);
    send('Page.handleJavaScriptDialog', { accept: true });
  } else if (m.method === 'Page.loadEventFired' && loaded) {
    loaded();
  }
}

let buffer = '';
fromChrome.on('data', chunk => {
  buffer += chunk.toString('utf8');
  let end;
  while ((end = buffer.indexOf('\0')) >= 0) {
    const m = JSON.parse(buffer.slice(0, end));
    buffer = buffer.slice(end + 1);
    if (m.id !== undefined && pending.has(m.id)) {
      const p = pending.get(m.id);
      pending.delete(m.id);
      if (m.error) p.reject(new Error(m.error.message)); else p.resolve(m.result);
    } else if (m.method) {
      onEvent(m);
    }
  }
});

function finish(code) {
  chrome.kill('SIGKILL');
  fs.rmSync(profile, { recursive: true, force: true });
  process.exit(code);
}

async function main() {
  const timer = setTimeout(() => { console.error('page_check: timed out'); finish(2); }, 30000);
  const { targetInfos } = await send('Target.getTargets', {}, null);
  const page = targetInfos.find(t => t.type === 'page');
  ({ sessionId } = await send('Target.attachToTarget', { targetId: page.targetId, flatten: true }, null));
  await send('Runtime.enable');
  await send('Page.enable');
  const load = new Promise(resolve => { loaded = resolve; });
  await send('Page.navigate', { url: 'file://' + path.resolve(file) });
  await load;
  await new Promise(resolve => setTimeout(resolve, 200));
  const evaluated = await send('Runtime.evaluate', { expression, returnByValue: true });
  result.value = evaluated.result.value === undefined ? null : evaluated.result.value;
  clearTimeout(timer);
  process.stdout.write(JSON.stringify(result) + '\n');
  finish(0);
}

chrome.on('error', e => { console.error('page_check: ' + e.message); process.exit(2); });
main().catch(e => { console.error('page_check: ' + e.message); finish(2); });
