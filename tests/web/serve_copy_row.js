// Copies the shown values of one row into another through "lorvantine
// serve" in headless Chromium, as a person would: reads the text every
// edit control of the source row shows, types each into the target row's
// control of the same object, tabs on and saves. Whatever a page shows can
// be typed and saved back: no control refuses its own kind of text, and the
// server takes every value.
// Usage: node serve_copy_row.js CLI REPORT DATABASE FROM TO SKIP
// FROM and TO are rows (0-based) of the first page; SKIP names objects left
// alone (comma-separated, e.g. the key). Prints the copied objects and
// their texts as JSON on one line, then "done".
'use strict';
const path = require('path');
const { startServer, openBrowser, expectState, kControls } = require('./serve_page');

const [cli, report, database, from, to, skip] = process.argv.slice(2);
const name = path.basename(report).replace(/\.[^.]*$/, '');
const skipped = new Set((skip || '').split(',').filter(s => s));

let server = null, browser = null;

function fail(message) {
  console.error('serve_copy_row: ' + message + (server ? '\n' + server.log : ''));
  if (browser) browser.close();
  if (server) server.stop();
  process.exit(1);
}

async function main() {
  const timer = setTimeout(() => fail('timed out'), 120000);
  server = await startServer(cli, [report, '--db', database]);
  browser = await openBrowser();
  browser.process.on('error', e => fail(e.message));
  const page = await browser.newPage();
  await page.navigate(`${server.base}/${name}`);
  await expectState(page, 'open', { first: '0' });

  // The editable controls of the source row: object name and shown text.
  const shown = await page.evaluate(`(${kControls})(${from}).map(function (e) {
      var m = /^(.*)_([0-9]+)$/.exec(e.name);
      var control = document.getElementById('lv-actions').getAttribute('data-control');
      var gob = m[1].indexOf(control + '_') == 0 ? m[1].substring(control.length + 1) : m[1];
      return [gob, e.value];
    })`);
  const copied = {};
  for (const [object, text] of shown) {
    if (skipped.has(object)) continue;
    await page.type(Number(to), object, text);
    if (page.dialogs.length) fail(`typing ${JSON.stringify(text)} into ${object}: ${page.dialogs.join('; ')}`);
    const now = await page.control(Number(to), object);
    if (now !== text) fail(`${object} shows ${JSON.stringify(now)} after ${JSON.stringify(text)} was typed`);
    copied[object] = text;
  }
  await page.click('Update');
  const s = await expectState(page, 'saved', {});
  if (s.result !== '1' || page.dialogs.length)
    fail(`the save answered ${s.result}: ${s.message} ${page.dialogs.join('; ')}`);
  if (page.errors.length) fail('script errors: ' + page.errors.join('; '));
  clearTimeout(timer);
  browser.close();
  server.stop();
  console.log(JSON.stringify(copied));
  console.log('done');
  process.exit(0);
}

main().catch(e => fail(e.stack || e.message));
