// Serves a folder over local HTTP (pages that load documents with
// synchronous requests need an http origin), loads one page of it in
// headless Chromium and reports what its scripts did.
// Usage: node served_check.js FOLDER PAGE EXPRESSION
// Prints one JSON object as page_check.js does: {"errors", "dialogs", "value"}.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const { launch } = require('./devtools');

const [folder, page, expression] = process.argv.slice(2);
const types = { '.html': 'text/html', '.xml': 'text/xml', '.xsl': 'text/xml', '.js': 'text/javascript',
                '.css': 'text/css' };

const server = http.createServer((request, response) => {
  const name = path.normalize(decodeURIComponent(request.url.split('?')[0])).replace(/^[/\\]+/, '');
  const file = path.join(folder, name);
  if (!file.startsWith(path.resolve(folder)) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
    response.writeHead(404);
    response.end();
    return;
  }
  response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  response.end(fs.readFileSync(file));
});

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
  server.close();
  process.exit(code);
}

async function main() {
  const timer = setTimeout(() => { console.error('served_check: timed out'); finish(2); }, 30000);
  await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
  await browser.attach();
  const load = new Promise(resolve => { loaded = resolve; });
  await browser.send('Page.navigate', { url: `http://127.0.0.1:${server.address().port}/${page}` });
  await load;
  await new Promise(resolve => setTimeout(resolve, 200));
  const evaluated = await browser.send('Runtime.evaluate', { expression, returnByValue: true });
  if (evaluated.exceptionDetails) {
    const d = evaluated.exceptionDetails;
    result.errors.push((d.exception && d.exception.description) || d.text);
  }
  result.value = evaluated.result.value === undefined ? null : evaluated.result.value;
  clearTimeout(timer);
  process.stdout.write(JSON.stringify(result) + '\n');
  finish(0);
}

browser.process.on('error', e => { console.error('served_check: ' + e.message); process.exit(2); });
main().catch(e => { console.error('served_check: ' + e.message); finish(2); });
