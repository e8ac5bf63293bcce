// Served pages look like the printed report, on both forms: the orders
// example's amounts stand right-aligned in their boxes and the large ones
// are red, row by row, as print shows them; the badges example shows every
// picture it names (each answered by the server among the page's files)
// with a text for it, its manager's drop-down shows each row's manager
// selected by name (by its id where its drop-down report cannot be
// found), and a save from the XHTML form that touched nothing writes
// nothing, and one that changed another column of a row whose manager the
// focus passed through writes that column: no manager is set to null.
// Usage: node serve_look.js CLI EXAMPLES DATABASE READER WORK
'use strict';
const { spawnSync } = require('child_process');
const path = require('path');
const { startServer, openBrowser, expectState, kControls } = require('./serve_page');

const [cli, examples, database, readerJson, work] = process.argv.slice(2);
const reader = JSON.parse(readerJson);
const servers = [];
let browser = null;

function fail(message) {
  console.error('serve_look: ' + message + servers.map(s => '\n' + s.log).join(''));
  if (browser) browser.close();
  for (const s of servers) s.stop();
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

// The shown texts that look like amounts, each with its alignment, colour
// and where its text stands in its box.
const kAmounts = `(function () {
  var out = [];
  var all = document.getElementById('lv-report').getElementsByTagName('*');
  for (var i = 0; i < all.length; ++i) {
    var e = all[i], own = '';
    for (var c = e.firstChild; c; c = c.nextSibling) if (c.nodeType == 3) own += c.nodeValue;
    own = own.trim();
    if (!/^[0-9]{1,3}(,[0-9]{3})*[.][0-9]{2}$/.test(own) || !e.getClientRects().length) continue;
    var r = document.createRange();
    r.selectNodeContents(e);
    var t = r.getBoundingClientRect(), b = e.getBoundingClientRect(), s = getComputedStyle(e);
    out.push({ text: own, align: s.textAlign, color: s.color, weight: s.fontWeight,
               rightGap: b.right - t.right, leftGap: t.left - b.left });
  }
  return out;
})()`;

// Every picture of the page: its address, whether it loaded, what the
// server answered for it and its text.
const kPictures = `(async function () {
  var all = Array.prototype.slice.call(document.querySelectorAll('#lv-report img, #lv-report input[type=image]'));
  var out = [];
  for (var i = 0; i < all.length; ++i) {
    var p = all[i];
    if (p.tagName == 'IMG' && !p.complete) await new Promise(function (r) { p.onload = p.onerror = r; });
    var answer = await fetch(p.src);
    out.push({ src: p.getAttribute('src'), alt: p.getAttribute('alt'), status: answer.status,
               loaded: p.tagName == 'IMG' ? p.naturalWidth > 0 : null });
  }
  return out;
})()`;

// Each row's manager drop-down: the text of its selected option.
const kManagers = `(function () {
  return Array.prototype.filter.call(document.querySelectorAll('#lv-report select'), function (s) {
    return /manager_id/.test(s.name);
  }).map(function (s) {
    return { name: s.name, value: s.value, shown: s.selectedIndex >= 0 ? s.options[s.selectedIndex].text : null };
  });
})()`;

async function main() {
  const timer = setTimeout(() => fail('timed out'), 300000);
  const large = Number(query("SELECT COUNT(*) FROM orders WHERE amount > 10000 AND order_date >= '2024-01-01'")[0][0]);
  const orders = await startServer(cli, [path.join(examples, 'orders_by_employee.lxs'), '--db', database,
                                         '--arg', 'since=2024-01-01 00:00:00']);
  servers.push(orders);
  // The badges name their pictures from the project's folder.
  require('fs').writeFileSync(path.join(work, 'pictures.ini'),
                              `[Lorvantine]\nPictureFolders=${path.join(examples, 'pictures')}\n`);
  const badges = await startServer(cli, [path.join(examples, 'employee_badges.lxs'), '--db', database],
                                   { LORVANTINE_INI: path.join(work, 'pictures.ini') }, path.dirname(examples));
  servers.push(badges);
  // The same report where its drop-down report cannot be found: the
  // manager column shows its own values.
  const alone = path.join(work, 'alone');
  require('fs').mkdirSync(alone, { recursive: true });
  require('fs').copyFileSync(path.join(examples, 'employee_badges.lxs'), path.join(alone, 'employee_badges.lxs'));
  const lone = await startServer(cli, [path.join(alone, 'employee_badges.lxs'), '--db', database],
                                 { LORVANTINE_INI: path.join(work, 'pictures.ini') }, path.dirname(examples));
  servers.push(lone);
  browser = await openBrowser();
  for (const form of ['', '?form=xhtml']) {
    const what = form ? 'xhtml' : 'html';
    const page = await browser.newPage();
    await page.navigate(orders.base + '/orders_by_employee' + form);
    const amounts = await page.evaluate(kAmounts);
    check(`${what}: amounts shown`, amounts.length >= 20, amounts.length);
    for (const a of amounts)
      check(`${what}: ${a.text} right-aligned`, a.align === 'right' && a.rightGap < 6 && a.leftGap > a.rightGap, a);
    const red = amounts.filter(a => a.color === 'rgb(255, 0, 0)');
    check(`${what}: the large amounts red, the others not`, red.length === large, red.map(a => a.text));
    check(`${what}: no script errors`, page.errors.length === 0, page.errors);
    console.log(`${what}: ${amounts.length} amounts right-aligned, ${red.length} red`);
  }
  // Each row's manager: by name from the employee names report, or its id
  // where that report cannot be found.
  const managerOf = query("SELECT e.emp_id, COALESCE(m.first_name || ' ' || m.last_name, ''), " +
                          "COALESCE(e.manager_id, '') FROM employees e " +
                          'LEFT JOIN employees m ON m.emp_id = e.manager_id ORDER BY e.emp_id');
  const cases = [
    { server: badges, label: '', want: managerOf.map(r => r[1]) },
    { server: lone, label: ' without its drop-down report', want: managerOf.map(r => r[2]) },
  ];
  for (const c of cases) {
    for (const form of ['', '?form=xhtml']) {
      const what = (form ? 'xhtml' : 'html') + c.label;
      const page = await browser.newPage();
      await page.navigate(c.server.base + '/employee_badges' + form);
      const pictures = await page.evaluate(kPictures);
      check(`${what}: pictures shown`, pictures.length >= 20, pictures.length);
      for (const p of pictures) {
        check(`${what}: ${p.src} answered`, p.status === 200 && p.loaded !== false, p);
        check(`${what}: ${p.src} says what it shows`, typeof p.alt === 'string' && p.alt.trim() !== '', p);
      }
      const managers = await page.evaluate(kManagers);
      check(`${what}: a manager drop-down per row`, managers.length === c.want.length, managers);
      managers.forEach((m, i) => check(`${what}: row ${i} shows its manager`, m.shown === c.want[i], [m, c.want[i]]));
      console.log(`${what}: ${pictures.length} pictures answered, ${managers.length} managers shown`);
      if (form) {
        // A save that touched nothing writes nothing.
        const before = query('SELECT emp_id, COALESCE(manager_id, \'null\') FROM employees ORDER BY emp_id');
        await page.click('Update');
        await expectState(page, `${what}: save of nothing`, { result: /^(0|1)$/ });
        const after = query('SELECT emp_id, COALESCE(manager_id, \'null\') FROM employees ORDER BY emp_id');
        check(`${what}: the managers as they were`, JSON.stringify(after) === JSON.stringify(before), after);
        // A save of another column of a row whose manager the focus passed
        // through (the first row has none, the fifth has one) writes that
        // column and leaves every manager as it was.
        for (const row of [0, 4]) {
          const title = `Lead ${row}${c.label ? ' alone' : ''}`;
          await page.mouseClick(`(${kControls})(${row}, 'hire_date')[0]`);
          await page.key('Tab', 'Tab', 9, 8);
          const focused = await page.evaluate('document.activeElement.name');
          check(`${what}: row ${row}'s manager takes the focus`, /manager_id/.test(focused), focused);
          await page.key('Tab', 'Tab', 9);
          await page.type(row, 'title', title);
          // A page that refuses to post says why in a message box.
          let waited;
          await Promise.race([page.click('Update'), new Promise((resolve, reject) => {
            waited = setTimeout(() => reject(new Error(`${what}: row ${row} not saved: ${JSON.stringify(page.dialogs)}`)),
                                20000);
          })]);
          clearTimeout(waited);
          await expectState(page, `${what}: row ${row}'s title saved`, { result: '1' });
          const now = query('SELECT emp_id, COALESCE(manager_id, \'null\') FROM employees ORDER BY emp_id');
          check(`${what}: row ${row}'s title saved, the managers as they were`,
                JSON.stringify(now) === JSON.stringify(before) &&
                query(`SELECT title FROM employees ORDER BY emp_id LIMIT 1 OFFSET ${row}`)[0][0] === title, now);
        }
      }
    }
  }
  clearTimeout(timer);
  browser.close();
  for (const s of servers) s.stop();
  console.log('done');
  process.exit(0);
}

main().catch(e => fail(e.stack || String(e)));
