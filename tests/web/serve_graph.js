// The graph of a served page in headless Chromium: "lorvantine serve" shows
// the salaries example's column graph, on the HTML and on the XHTML form, as
// an image among the page's files. The browser loads it (480 x 200 pixels)
// and, drawn into a canvas, it has one red column per department of the
// database; the server answers it as a PNG, and another page's address for
// it answers nothing.
// Usage: node serve_graph.js CLI EXAMPLES DATABASE READER
'use strict';
const { spawnSync } = require('child_process');
const path = require('path');
const { startServer, openBrowser } = require('./serve_page');

const [cli, examples, database, readerJson] = process.argv.slice(2);
const reader = JSON.parse(readerJson);
let server = null;
let browser = null;

function fail(message) {
  console.error('serve_graph: ' + message + (server ? '\n' + server.log : ''));
  if (browser) browser.close();
  if (server) server.stop();
  process.exit(1);
}

function query(sql) {
  const r = spawnSync(reader[0], [...reader.slice(1), sql], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error('reading the database failed: ' + r.stderr);
  return r.stdout.split('\n').filter(l => l !== '').map(l => l.split('|'));
}

// The graph image of the page once loaded: its address, size, the red
// columns across it and the type the server answered it with.
const kGraph = `(async function () {
  var img = Array.prototype.find.call(document.images, function (i) { return /[.]png$/.test(i.src); });
  if (!img) return null;
  if (!img.complete) await new Promise(function (r) { img.onload = img.onerror = r; });
  var c = document.createElement('canvas');
  c.width = img.naturalWidth;
  c.height = img.naturalHeight;
  var g = c.getContext('2d');
  g.drawImage(img, 0, 0);
  var d = g.getImageData(0, 0, c.width, c.height).data;
  var runs = 0, before = false;
  for (var x = 0; x < c.width; ++x) {
    var red = false;
    for (var y = 0; y < c.height && !red; ++y) {
      var i = (y * c.width + x) * 4;
      red = d[i] == 255 && d[i + 1] == 0 && d[i + 2] == 0;
    }
    if (red && !before) ++runs;
    before = red;
  }
  var r = await fetch(img.src);
  return { src: img.getAttribute('src'), width: img.naturalWidth, height: img.naturalHeight, columns: runs,
           type: r.headers.get('content-type'), shownWidth: img.getBoundingClientRect().width };
})()`;

async function main() {
  const timer = setTimeout(() => fail('timed out'), 300000);
  const departments = Number(query('SELECT COUNT(DISTINCT dept_id) FROM employees')[0][0]);
  server = await startServer(cli, [path.join(examples, 'salary_by_department.lxs'), '--db', database]);
  browser = await openBrowser();
  const seen = [];
  let page = null;
  for (const form of ['', '?form=xhtml']) {
    page = await browser.newPage();
    await page.navigate(server.base + '/salary_by_department' + form);
    const graph = await page.evaluate(kGraph);
    if (!graph) throw new Error(`${form || 'html'}: no graph image on the page`);
    console.log(`${form || 'html'}: ${JSON.stringify(graph)}`);
    if (graph.width !== 480 || graph.height !== 200 || graph.columns !== departments || graph.type !== 'image/png' ||
        !/\/salary_by_department\/p\/[0-9a-f]+\/files\/[^/]+[.]png$/.test(graph.src))
      throw new Error(`${form || 'html'}: the graph is ${JSON.stringify(graph)}, ${departments} departments`);
    if (page.errors.length) throw new Error('script errors: ' + page.errors.join('; '));
    seen.push(graph.src);
  }
  // An image belongs to its own page: another page's id finds nothing.
  const other = seen[0].replace(/\/p\/[0-9a-f]+\//, '/p/' + '0'.repeat(32) + '/');
  const status = await page.evaluate(`fetch(${JSON.stringify(other)}).then(function (r) { return r.status; })`);
  if (status === 200) throw new Error('a made-up page id answers ' + other);
  clearTimeout(timer);
  browser.close();
  server.stop();
  console.log('done');
  process.exit(0);
}

main().catch(e => fail(e.stack || String(e)));
