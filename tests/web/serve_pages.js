// Two people on one "lorvantine serve": two headless Chromium pages edit
// the example employee list over the sample database. Each page keeps the
// rows it was made with: a save over rows another page changed or deleted
// in between is a conflict that writes nothing, one page's failed save
// never blocks another's, the list's dates and salaries are typed as
// shown, posts naming rows or columns a page does not
// have or offer are refused, and a page ends only by its own idle time,
// keeping what was typed. On the second and third page of a report the
// typed values compute their rows' fields again, and a report with child
// reports shows each parent row's own children there. The orders report
// takes its retrieval argument from the command line, the address or a
// form; a report that saves nothing offers no edit controls. The database
// is read back after each step.
// Usage: node serve_pages.js CLI EXAMPLES DATABASE READER
// READER: a JSON array, the command that prints a query's rows with "|"
// between values (the query is its last argument).
'use strict';
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { startServer, openBrowser, expectState, kControls, forge } = require('./serve_page');

const [cli, examples, database, readerJson] = process.argv.slice(2);
const reader = JSON.parse(readerJson);
const report = path.join(examples, 'employee_list.lxs');
const servers = [];
let browser = null;

function fail(message) {
  console.error('serve_pages: ' + message + servers.map(s => '\n' + s.log).join(''));
  if (browser) browser.close();
  for (const s of servers) s.stop();
  process.exit(1);
}

function check(what, ok, detail) {
  if (!ok) throw new Error(what + (detail !== undefined ? ': ' + JSON.stringify(detail) : ''));
}

// The rows a query gives, each as its values.
function query(sql) {
  const r = spawnSync(reader[0], [...reader.slice(1), sql], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error('reading the database failed: ' + r.stderr);
  return r.stdout.split('\n').filter(l => l !== '').map(l => l.split('|'));
}

function employee(id) {
  const rows = query(`SELECT title, salary FROM employees WHERE emp_id = ${id}`);
  return rows.length ? { title: rows[0][0], salary: Number(rows[0][1]) } : null;
}

async function open(server, pathAndQuery) {
  const page = await browser.newPage();
  await page.navigate(server.base + pathAndQuery);
  return page;
}

// Row 0 is Quinn Adeyemi (403), row 1 Jonas Berg (302), row 2 Ines
// Carvalho (301), row 4 Noah Fischer (306), row 5 Farid Haddad (203): the
// list is sorted by last name.
async function twoPeople(server) {
  const a = await open(server, '/employee_list'), b = await open(server, '/employee_list');
  await expectState(a, 'A opens', { rows: '19', firstRow: /^0:Support agent\|2022-11-28\|/ });
  await expectState(b, 'B opens', { rows: '19', firstRow: /^0:Support agent\|/ });

  // Both change the same row: the first save wins, the second is a
  // conflict and writes nothing.
  await a.type(0, 1, 'Lead agent');
  await a.click('Update');
  await expectState(a, 'A saves', { result: '1', message: /Saved\./ });
  await b.type(0, 1, 'Chief agent');
  await b.click('Update');
  await expectState(b, 'B saves over it', {
    result: '-1', outcome: 'failed',
    message: /Nothing was saved: the database refused the changes[\s\S]*Row changed between retrieve and update/ });
  check('403 keeps the first save', employee(403).title === 'Lead agent', employee(403));

  // B's failed save is B's alone: A saves another row meanwhile.
  await a.type(2, 1, 'Head of engineering');
  await a.click('Update');
  await expectState(a, 'A saves again', { result: '1' });
  check('301 saved', employee(301).title === 'Head of engineering', employee(301));

  // B retrieves and sees the rows as they are now.
  await b.click('Retrieve');
  await expectState(b, 'B retrieves', { result: '19', message: /19 rows retrieved/, firstRow: /^0:Lead agent\|/ });

  // A deletes Fischer; B, not knowing, edits him: a conflict, and no other
  // row takes the change.
  await a.click('DeleteRow', 4);
  await expectState(a, 'A deletes', { result: '1', rows: '18', message: /save to delete it/ });
  await a.click('Update');
  await expectState(a, 'A saves the delete', { result: '1', rows: '18' });
  check('306 deleted', employee(306) === null);
  await b.type(4, 1, 'Stale change');
  await b.click('Update');
  await expectState(b, 'B saves over the deleted row', { result: '-1', message: /Row changed between retrieve and update/ });
  check('no row took the stale change', query("SELECT emp_id FROM employees WHERE title = 'Stale change'").length === 0);
  check('203 untouched', employee(203).title === 'Account executive', employee(203));

  // Posts naming rows or columns the page does not have or offer, under
  // the page's own signature: refused, nothing written.
  await b.click('Retrieve');
  const c = await open(server, '/employee_list');
  const cases = [
    ["((ModifyRow 0 ((1 0 '999')) ((4 0 'hacked'))))", /No row has the key emp_id = 999 any more/],
    ["((ModifyRow 0 ((1 0 '102')) ((1 0 '999'))))", /does not offer the column emp_id/],
    ["((ModifyRow 0 ((1 0 '102')) ((2 0 'hacked'))))", /does not offer the column first_name/],
  ];
  for (const [clientPart, why] of cases) {
    const r = await forge(c, clientPart);
    check('refused: ' + clientPart, r.status === 400 && r.result === '-5' && why.test(r.message), r);
    await c.navigate(server.base + '/employee_list');
  }
  check('nothing hacked', query("SELECT emp_id FROM employees WHERE title = 'hacked' OR first_name = 'hacked' " +
                                'OR emp_id = 999').length === 0);
  check('102 untouched', employee(102).title === 'Office manager', employee(102));

  // Many page loads by others do not end a page in use.
  for (let i = 0; i < 70; ++i) {
    const r = await c.evaluate(`fetch('/employee_list').then(r => r.status)`);
    check('page load ' + i, r === 200, r);
  }
  await b.type(1, 1, 'Principal engineer');
  await b.click('Update');
  await expectState(b, 'B saves after 70 page loads', { result: '1' });
  check('302 saved', employee(302).title === 'Principal engineer', employee(302));
  for (const p of [a, b, c]) check('no script errors', p.errors.length === 0, p.errors);
}

// The example list edited as a person would: a date typed and Tab, through
// the salary shown in its edit form and unchanged, and on; a salary of
// five whole digits under the edit format "0.00"; both saved.
async function editTheList(server) {
  // Farid Haddad (203), in the list's order by last name.
  const row = Number(query("SELECT count(*) FROM employees WHERE last_name < 'Haddad'")[0][0]);
  const p = await open(server, '/employee_list');
  const focused = () => p.evaluate('document.activeElement && document.activeElement.name');
  await p.mouseClick(`(${kControls})(${row})[1]`);
  await p.evaluate('document.activeElement.select(), true');
  await p.send('Input.insertText', { text: '2019-01-07' });
  await p.key('Tab', 'Tab', 9);
  check('the Tab after the date reaches the salary', (await focused()) === 'salary_' + row, await focused());
  await p.key('Tab', 'Tab', 9);
  await new Promise(resolve => setTimeout(resolve, 200));
  check('the unchanged salary lets the focus go', (await focused()) !== 'salary_' + row, await focused());
  check('the date is kept', (await p.control(row, 'hire_date')) === '2019-01-07', await p.control(row, 'hire_date'));
  await p.type(row, 3, '61250');
  check('no message boxes', p.dialogs.length === 0, p.dialogs);
  await p.click('Update');
  const saved = await expectState(p, 'date and salary saved', { result: '1' });
  check('the row shows them', /^[0-9]+:[^|]*\|2019-01-07\|61,250\.00\|/.test(saved.shown[row]), saved.shown[row]);
  const rows = query('SELECT hire_date, salary FROM employees WHERE emp_id = 203');
  check('203 written', rows[0][0] === '2019-01-07' && Number(rows[0][1]) === 61250, rows);
  check('no message boxes', p.dialogs.length === 0, p.dialogs);
}

// A report without an update table: both forms show its rows without edit
// controls and offer no save; a data link to another host is written as
// it is. In an edit control of a report that saves, a value's line break
// stays a line break of the value, never markup.
async function readOnlyAndLineBreaks(server) {
  for (const form of ['', '?form=xhtml']) {
    const p = await open(server, '/serve_departments' + form);
    const found = await p.evaluate(`(function () {
      var report = document.getElementById('lv-report');
      var links = Array.prototype.filter.call(report.querySelectorAll('a'),
                                              function (a) { return /host/.test(a.getAttribute('href') || ''); });
      return { inputs: report.querySelectorAll('input[type=text], textarea, select').length,
               save: !!document.querySelector('#lv-actions button[data-action=Update]'),
               href: links.length ? links[0].getAttribute('href') : null, text: report.innerText };
    })()`);
    check('no edit controls ' + form, found.inputs === 0 && !found.save, found);
    check('the link as written ' + form, found.href === '//host.example/10', found);
    check('the places shown ' + form, /Administration\s+Boston/.test(found.text), found.text);
  }
  const newline = /psql/.test(reader[0]) ? 'chr(10)' : 'char(10)';
  query(`UPDATE employees SET title = 'Line one' || ${newline} || 'line two' WHERE emp_id = 101`);
  const row = Number(query("SELECT count(*) FROM employees WHERE last_name < 'Moreau'")[0][0]);
  const p = await open(server, '/employee_list');
  const value = await p.evaluate(`(${kControls})(${row}, 'title')[0].getAttribute('value')`);
  check('a line break in an edit control\'s value', value === 'Line one\nline two', value);
}

// A page that idles past its time: a save says so in words and keeps the
// typed value, and saving again writes it; unless the row was changed
// meanwhile, which the save says and keeps the other change.
async function idlePage(server) {
  const a = await open(server, '/employee_list');
  await a.type(0, 1, 'Lost in the break');
  await new Promise(resolve => setTimeout(resolve, 16000));
  query("UPDATE employees SET title = 'Changed meanwhile' WHERE emp_id = 403");
  await a.click('Update');
  await expectState(a, 'save after the page ended, its row changed', {
    result: '', outcome: 'expired-refused',
    message: /could not be kept: The row with the key emp_id = 403 was changed by someone else/,
    firstRow: /^0:Changed meanwhile\|/ });
  check('the other change kept', employee(403).title === 'Changed meanwhile', employee(403));

  await a.type(0, 1, 'Typed before the break');
  await new Promise(resolve => setTimeout(resolve, 16000));
  await a.click('Update');
  await expectState(a, 'save after the page ended', {
    result: '', outcome: 'expired', message: /This page had ended after 15 seconds without use[\s\S]*press "Save" again/,
    firstRow: /^0:Typed before the break\|/ });
  check('nothing written yet', employee(403).title === 'Changed meanwhile', employee(403));
  await a.click('Update');
  await expectState(a, 'saved again', { result: '1' });
  check('written', employee(403).title === 'Typed before the break', employee(403));
}

// A report with a retrieval argument: taken from the command line, from
// the address, or asked for in a form; typed, so a text that is no date
// is refused.
async function retrievalArguments(server, givenSince) {
  const count = since => query(`SELECT count(*) FROM orders WHERE order_date >= '${since}'`)[0][0];
  const p = await open(server, '/orders_by_employee');
  if (givenSince) {
    await expectState(p, 'since from the command line', { rows: count(givenSince) });
    await p.navigate(server.base + '/orders_by_employee?since=2024-01-01');
    await expectState(p, 'since from the address', { rows: count('2024-01-01') });
    return;
  }
  const asked = await p.evaluate(`document.getElementById('lv-arguments').textContent.replace(/\\s+/g, ' ')`);
  check('the form asks for since', /since \(datetime\)/i.test(asked), asked);
  await p.navigating(async () => {
    await p.mouseClick(`document.querySelector('#lv-arguments input[name="since"]')`);
    await p.send('Input.insertText', { text: '2024-04-01' });
    await p.mouseClick(`document.querySelector('#lv-arguments button')`);
  });
  await expectState(p, 'since typed into the form', { rows: count('2024-04-01') });
  await p.click('Retrieve');
  await expectState(p, 'retrieved with the same since', { result: count('2024-04-01'), rows: count('2024-04-01') });
  await p.navigate(server.base + "/orders_by_employee?since=2024-01-01' OR '1'='1");
  const refused = await p.evaluate(`document.body.textContent`);
  check('a text that is no date is refused', /is not a valid datetime/i.test(refused), refused);
  await p.navigate(server.base + '/orders_by_employee?until=2024-01-01');
  const unknown = await p.evaluate(`document.body.textContent`);
  check('an argument the report does not declare', /declares no retrieval argument 'until'/.test(unknown), unknown);
}

// The departments' budgets, two a page, on both forms: on the second and
// the third page (whose only row is the report's last) a budget typed there
// computes that row's monthly share again and no other, and is saved.
async function budgetPages(server) {
  for (const form of ['', '?form=xhtml']) {
    const p = await open(server, '/serve_budgets' + form);
    const departments = query('SELECT dept_id FROM departments ORDER BY dept_id').map(r => r[0]);
    const monthly = rows => p.evaluate(`[${rows}].map(function (r) {
      var e = (${kControls})(r, 'monthly')[0]; return e ? e.value : null; }).join('|')`);
    for (const rows of [[2, 3], [4]]) {
      await p.click('PageNext');
      await expectState(p, 'budgets from row ' + rows[0] + form, { first: String(rows[0]) });
      const last = rows[rows.length - 1];
      const before = await monthly(rows);
      const budget = String(1200 * (last + 1));
      await p.type(last, 'budget', budget);
      const after = await monthly(rows);
      const want = before.split('|').slice(0, -1).concat([(Number(budget) / 12).toFixed(2)]).join('|');
      check('the monthly share of row ' + last + ' computed again' + form, after === want, { before, after, want });
      await p.click('Update');
      await expectState(p, 'budget of row ' + last + ' saved' + form, { result: '1', first: String(rows[0]) });
      const saved = query(`SELECT budget FROM departments WHERE dept_id = ${departments[last]}`)[0][0];
      check('budget of ' + departments[last] + ' written' + form, Number(saved) === Number(budget), saved);
    }
    check('no script errors on the budget pages' + form, p.errors.length === 0, p.errors);
  }
}

// A report with each department's staff below it, two departments a page,
// on its XHTML form: on the first, second and third page each department
// shows its own staff, and every element of the report has an id of its own
// (a department's staff are named by the department's row). (A report with
// child reports is shown as its print preview: nothing to type into.)
async function staffPages(server) {
  const p = await open(server, '/serve_staff?form=xhtml');
  const departments = query('SELECT dept_id FROM departments ORDER BY dept_id').map(r => r[0]);
  const shown = () => p.evaluate(`(function () {
    var box = document.getElementById('lv-xhtml'), seen = {}, repeated = [], staff = {};
    Array.prototype.forEach.call(box.querySelectorAll('[id]'), function (e) {
      if (seen[e.id]) repeated.push(e.id);
      seen[e.id] = true;
      var m = /^serve_staff_list_([0-9]+)_lorvantine$/.exec(e.id);
      if (m) staff[m[1]] = e.textContent.replace(/\\s+/g, ' ').trim();
    });
    return { repeated: repeated, staff: staff };
  })()`);
  for (const rows of [[0, 1], [2, 3], [4]]) {
    if (rows[0] > 0) await p.click('PageNext');
    await expectState(p, 'staff from row ' + rows[0], { first: String(rows[0]), transform: /^(browser|server)$/ });
    const s = await shown();
    check('ids of their own on the page from row ' + rows[0], s.repeated.length === 0, s.repeated);
    check('the staff of the shown departments only', Object.keys(s.staff).join(',') === rows.join(','), s.staff);
    for (const row of rows) {
      const people = query(`SELECT title, salary FROM employees WHERE dept_id = ${departments[row]} ORDER BY emp_id`);
      const text = s.staff[row];
      check('department ' + departments[row] + ' shows its staff',
            people.length > 0 && people.every(t => text.includes(t[0]) && text.includes(Number(t[1]).toFixed(2))),
            { people, shown: text });
    }
  }
  check('no script errors on the staff pages', p.errors.length === 0, p.errors);
}

async function main() {
  const timer = setTimeout(() => fail('timed out'), 300000);
  browser = await openBrowser();
  browser.process.on('error', e => fail(e.message));
  const orders = path.join(examples, 'orders_by_employee.lxs');
  const departments = path.join(__dirname, 'serve_departments.lxs');
  const staff = path.join(__dirname, 'serve_staff.lxs');
  const budgets = path.join(__dirname, 'serve_budgets.lxs');
  const server = await startServer(cli, [report, orders, departments, staff, budgets, '--db', database,
                                         '--arg', 'since=2024-05-01 00:00:00']);
  servers.push(server);
  await staffPages(server);
  await budgetPages(server);
  await twoPeople(server);
  await editTheList(server);
  await retrievalArguments(server, '2024-05-01');
  await readOnlyAndLineBreaks(server);
  server.stop();

  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lv-serve-'));
  fs.writeFileSync(path.join(dir, 'lorvantine.ini'), '[web]\nPageIdleSeconds=15\n');
  const idle = await startServer(cli, [report, orders, '--db', database],
                                 { LORVANTINE_INI: path.join(dir, 'lorvantine.ini') });
  servers.push(idle);
  await idlePage(idle);
  await retrievalArguments(idle, null);
  idle.stop();
  fs.rmSync(dir, { recursive: true, force: true });

  clearTimeout(timer);
  browser.close();
  console.log('done');
  process.exit(0);
}

main().catch(e => fail(e.stack || e.message));
