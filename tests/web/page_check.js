// Loads a page in headless Chromium and reports what its scripts did.
// Usage: node page_check.js FILE EXPRESSION
// Prints one JSON object: {"errors": [...], "dialogs": [...], "value": ...}
// where errors are uncaught script exceptions and console errors, dialogs
// the texts of alert/confirm/prompt dialogs the page opened, and value the
// result of the expression evaluated after the load. Chromium is driven
// over its debugging pipe (devtools.js) and ended at the end.
'use strict';
const path = require('path');
const { launch } = require('./devtools');

const [file, expression] = process.argv.slice(2);
const result = { errors: [], dialogs: [], value: null };
let loaded = null;

const browser = launch(m => {
  if (m.method === 'Runtime.exceptionThrown') {
    const d = m.params.exceptionDetails;
    result.errors.push((d.exception && d.exception.description) || d.text);
  } else if (m.method === 'Runtime.consoleAPICalled' && m.params.type === 'error') {
    result.errors.push(m.params.args.map(a => a.value).join(' '));
  } else if (m.method === 'Page.javascriptDialogOpening') {
    result.dialogs.push(m.params.message);
    browser.send('Page.handleJavaScriptDialog', { accept: true });
  } else if (m.method === 'Page.loadEventFired' && loaded) {
    loaded();
  }
});

function finish(code) {
  browser.close();
  process.exit(code);
}

async function main() {
  const timer = setTimeout(() => { console.error('page_check: timed out'); finish(2); }, 30000);
  await browser.attach();
  const load = new Promise(resolve => { loaded = resolve; });
  await browser.send('Page.navigate', { url: 'file://' + path.resolve(file) });
  await load;
  await new Promise(resolve => setTimeout(resolve, 200));
  const evaluated = await browser.send('Runtime.evaluate', { expression, returnByValue: true });
  result.value = evaluated.result.value === undefined ? null : evaluated.result.value;
  clearTimeout(timer);
  process.stdout.write(JSON.stringify(result) + '\n');
  finish(0);
}

browser.process.on('error', e => { console.error('page_check: ' + e.message); process.exit(2); });
main().catch(e => { console.error('page_check: ' + e.message); finish(2); });
