// The drop-down calendar of a date column on a served page, in headless
// Chromium as a person uses it. On an HTML 4.0 page (and on the XHTML
// page) the calendar's frame
// (named after the control) is there and hidden; a click into the date
// shows the value's month in it, a click on a day puts that day into the
// control and closes the frame, a Tab away closes it too, and the picked
// day is saved. HTML 3.2 has no frames: its page has none, and a click into
// the date shows nothing and raises no script error.
// Usage: node serve_calendar.js CLI REPORT SQLITE3 WORK
// REPORT is the HTML 3.2 form; the HTML 4.0 form is written beside it in
// WORK. Prints "done" at the end.
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { startServer, openBrowser, expectState, kControls } = require('./serve_page');

const [cli, report, sqlite3, work] = process.argv.slice(2);
let server = null, browser = null;

function fail(message) {
  console.error('serve_calendar: ' + message + (server ? '\n' + server.log : ''));
  if (browser) browser.close();
  if (server) server.stop();
  process.exit(1);
}

function query(db, sql) {
  return execFileSync(sqlite3, [db, sql], { encoding: 'utf8' }).trim();
}

// The calendar frame of the page: whether it is there and shown, the month
// and year its title row shows, and the page's iframes.
const kFrame = `(function () {
    var name = document.getElementById('lv-actions').getAttribute('data-control');
    var f = document.getElementById(name + '_calFrame');
    var frames = document.getElementsByTagName('iframe').length;
    if (!f) return { there: false, frames: frames };
    var doc = f.contentDocument, title = '';
    if (doc && doc.body) {
      var cells = doc.querySelectorAll('td[align="center"] font');
      for (var i = 0; i < cells.length; i++)
        if (/^[A-Z][a-z]+ [0-9]{4}$/.test(cells[i].textContent)) title = cells[i].textContent;
    }
    return { there: true, frames: frames, tag: f.tagName, shown: getComputedStyle(f).display != 'none',
             title: title };
  })()`;

// Clicks the link of a day in the shown calendar frame.
async function clickDay(page, day) {
  const box = await page.evaluate(`(function () {
      var name = document.getElementById('lv-actions').getAttribute('data-control');
      var f = document.getElementById(name + '_calFrame'), at = f.getBoundingClientRect();
      var link = Array.prototype.filter.call(f.contentDocument.querySelectorAll('a'),
                                             function (a) { return a.textContent == '${day}'; })[0];
      if (!link) return null;
      var r = link.getBoundingClientRect();
      return { x: at.left + r.left + r.width / 2, y: at.top + r.top + r.height / 2 };
    })()`);
  if (!box) fail(`no day ${day} in the calendar`);
  for (const type of ['mouseMoved', 'mousePressed', 'mouseReleased'])
    await page.send('Input.dispatchMouseEvent', { type, x: box.x, y: box.y, button: 'left', clickCount: 1 });
}

const settle = () => new Promise(resolve => setTimeout(resolve, 200));

async function main() {
  const timer = setTimeout(() => fail('timed out'), 120000);
  fs.mkdirSync(work, { recursive: true });
  const db = path.join(work, 'tasks.db');
  if (fs.existsSync(db)) fs.unlinkSync(db);
  query(db, "CREATE TABLE tasks(id INTEGER PRIMARY KEY, title TEXT, due DATE);" +
            "INSERT INTO tasks VALUES (1, 'Plan', '2024-01-31'), (2, 'Build', '2024-02-29');");
  const html40 = path.join(work, 'calendar40.lxs');
  fs.writeFileSync(html40, fs.readFileSync(report, 'utf8') + 'htmlgen(htmlversion="4.0")\n');
  const html32 = path.join(work, 'calendar32.lxs');
  fs.copyFileSync(report, html32);
  server = await startServer(cli, [html40, html32, '--db', 'sqlite:' + db]);
  browser = await openBrowser();
  browser.process.on('error', e => fail(e.message));

  // The frame, hidden until a date control has the focus: on the HTML 4.0
  // page and on the XHTML page (of the same report without HTML settings).
  const forms = [['HTML 4.0', 'calendar40', 15], ['XHTML', 'calendar32?form=xhtml', 20]];
  for (const [form, address, day] of forms) {
    const page = await browser.newPage();
    await page.navigate(`${server.base}/${address}`);
    let frame = await page.evaluate(kFrame);
    if (!frame.there || frame.frames !== 1 || frame.tag !== 'IFRAME' || frame.shown)
      fail(`the ${form} page's calendar frame: ` + JSON.stringify(frame));
    await page.mouseClick(`(${kControls})(0, 'due')[0]`);
    await settle();
    frame = await page.evaluate(kFrame);
    if (!frame.shown || frame.title !== 'January 2024') fail(`${form}: after a click into the date: ` + JSON.stringify(frame));
    await clickDay(page, day);
    await settle();
    frame = await page.evaluate(kFrame);
    const picked = await page.control(0, 'due');
    if (frame.shown || picked !== `2024-01-${day}`) fail(`${form}: after a click on the ${day}th: ${picked} ${JSON.stringify(frame)}`);
    // Another row's date shows its own month; Tab leaves it and the frame.
    await page.mouseClick(`(${kControls})(1, 'due')[0]`);
    await settle();
    frame = await page.evaluate(kFrame);
    if (!frame.shown || frame.title !== 'February 2024') fail(`${form}: the second row's calendar: ` + JSON.stringify(frame));
    await page.key('Tab', 'Tab', 9);
    await settle();
    frame = await page.evaluate(kFrame);
    if (frame.shown || (await page.control(1, 'due')) !== '2024-02-29') fail(`${form}: after Tab: ` + JSON.stringify(frame));
    await page.click('Update');
    const saved = await expectState(page, `${form} saved`, {});
    if (saved.result !== '1') fail(`${form}: the save answered ${saved.result}: ${saved.message}`);
    const rows = query(db, 'SELECT id, due FROM tasks ORDER BY id');
    if (!new RegExp(`^1\\|2024-01-${day}`).test(rows) || !/\n2\|2024-02-29/.test(rows))
      fail(`${form}: the table after the save:\n` + rows);
    if (page.errors.length || page.dialogs.length) fail(`${form}: ` + page.errors.concat(page.dialogs).join('; '));
    console.log(`${form}: the frame shows the value's month, a picked day is typed and saved`);
  }

  // HTML 3.2: no frame, and the date control stays a plain edit control.
  const plain = await browser.newPage();
  await plain.navigate(`${server.base}/calendar32`);
  let frame = await plain.evaluate(kFrame);
  if (frame.there || frame.frames !== 0) fail('the HTML 3.2 page has a frame: ' + JSON.stringify(frame));
  await plain.type(0, 'due', '2024-03-01');
  frame = await plain.evaluate(kFrame);
  const typed = await plain.control(0, 'due');
  if (frame.frames !== 0 || typed !== '2024-03-01') fail(`HTML 3.2 after typing: ${typed} ${JSON.stringify(frame)}`);
  if (plain.errors.length || plain.dialogs.length) fail('HTML 3.2: ' + plain.errors.concat(plain.dialogs).join('; '));
  console.log('HTML 3.2: no frame; the date is typed as text');

  clearTimeout(timer);
  browser.close();
  server.stop();
  console.log('done');
  process.exit(0);
}

main().catch(e => fail(e.stack || e.message));
