// Drives "lorvantine serve" through headless Chromium: starts the server on
// a free port, opens the report's page and, like a user, pages, edits a
// value, appends and fills a row, deletes a row and saves after each; then
// stops the server. Prints one line per step and ends with "done".
// Usage: node serve_drive.js CLI REPORT DATABASE [FORM]
// Both forms of the pages are edited through the report's own controls
// (serve_page.js). FORM "xhtml" drives the XHTML form of the pages
// (?form=xhtml), whose report the browser (or else the server) transforms
// from its style sheet and data.
'use strict';
const path = require('path');
const { startServer, openBrowser, expectState, kControls } = require('./serve_page');

const [cli, report, database, form] = process.argv.slice(2);
const name = path.basename(report).replace(/\.[^.]*$/, '');

let server = null, browser = null;

function fail(message) {
  console.error('serve_drive: ' + message + (server ? '\n' + server.log : ''));
  if (browser) browser.close();
  if (server) server.stop();
  process.exit(1);
}

async function main() {
  const timer = setTimeout(() => fail('timed out'), 90000);
  server = await startServer(cli, [report, '--db', database]);
  browser = await openBrowser();
  browser.process.on('error', e => fail(e.message));
  const page = await browser.newPage();

  await page.navigate(`${server.base}/${name}` + (form === 'xhtml' ? '?form=xhtml' : ''));
  await expectState(page, 'open', { first: '0', rows: '25', firstRow: '0:1|item 1|1.5', report: /item 10/ });
  if (form === 'xhtml') {
    const s = await page.state();
    if (s.transform !== 'browser' && s.transform !== 'server') fail('the report was not transformed: ' + s.transform);
    console.log('transformed by the ' + s.transform);
  }

  await page.click('PageNext');
  await expectState(page, 'next', { first: '10', result: '0', firstRow: '10:11|item 11|11.5', report: /item 20/ });

  // A typed price computes its row's "twice" again, on this page too.
  await page.type(11, 3, '7.25');
  const twice = await page.evaluate(
    `(${kControls})(11, 'twice').concat((${kControls})(10, 'twice')).map(e => e.value).join('|')`);
  if (twice !== '14.5|23') fail('the computed field after a typed price: ' + twice + ', expected 14.5|23');
  await page.type(11, 2, "Zed O'Hara ~ \"q\"");
  await page.click('Update');
  await expectState(page, 'edit saved', { result: '1', first: '10', firstRow: '10:11|item 11|11.5' });
  await expectState(page, 'edit shown', { report: /Zed O'Hara ~ "q"/ });

  await page.click('AppendRow');
  await expectState(page, 'append', { result: '26', first: '20', rows: '26', lastRow: /^25:/ });
  await page.type(25, 1, '100');
  await page.type(25, 2, 'New row');
  await page.type(25, 3, '9.99');
  await page.click('Update');
  await expectState(page, 'append saved', { result: '1', rows: '26', lastRow: '25:100|New row|9.99' });

  await page.click('DeleteRow', 20);
  await expectState(page, 'delete', { result: '1', rows: '25', firstRow: '20:22|item 22|22.5' });
  await page.click('Update');
  await expectState(page, 'delete saved', { result: '1', rows: '25' });

  await page.click('PageFirst');
  await expectState(page, 'first', { first: '0', firstRow: '0:1|item 1|1.5' });
  await page.click('PageLast');
  await expectState(page, 'last', { first: '20', lastRow: '24:100|New row|9.99' });

  if (form === 'xhtml') await expectState(page, 'still xhtml', { transform: /^(browser|server)$/, report: /New row/ });
  if (page.errors.length) fail('script errors: ' + page.errors.join('; '));
  const lines = server.log.trim().split('\n');
  if (!lines.every(l => /^(GET|POST) \/\S* \d{3} \d+ [0-9.]+ms$/.test(l))) fail('log lines: ' + server.log);
  clearTimeout(timer);
  browser.close();
  server.stop();
  console.log('done');
  process.exit(0);
}

main().catch(e => fail(e.stack || e.message));
