// The badges example's drawn objects on its served XHTML page, where print
// draws them: the card (a round rectangle), the avatar (an ellipse) under
// its white initials, the photo (an OLE object in a blob column) and the
// signature (ink) as their framed boxes; each group box the size print
// gives it with its caption in its top border, and every object inside a
// box above it and clear of its border (a click there reaches the object,
// not the box); each input box where print draws its column, row by row.
// Usage: node serve_objects.js CLI EXAMPLES DATABASE READER WORK
'use strict';
const fs = require('fs');
const path = require('path');
const { startServer, openBrowser } = require('./serve_page');

const [cli, examples, database, , work] = process.argv.slice(2);
let server = null;
let browser = null;

function fail(message) {
  console.error('serve_objects: ' + message + (server ? '\n' + server.log : ''));
  if (browser) browser.close();
  if (server) server.stop();
  process.exit(1);
}

function check(what, ok, detail) {
  if (!ok) throw new Error(what + (detail !== undefined ? ': ' + JSON.stringify(detail) : ''));
}

// The detail band's objects of the report as print places them: name,
// kind and box (report units are pixels here).
function detailObjects(source) {
  const out = [];
  const re = /^(\w+)\(band=detail (?:name=(\w+) |id=(\d+) )[^\n]*?x="(\d+)" y="(\d+)" height="(\d+)" width="(\d+)"/gm;
  const columns = [...source.matchAll(/column=\(type=[^ ]+ (?:key=yes |update=yes )*name=(\w+)/g)].map(m => m[1]);
  for (const m of source.matchAll(re)) {
    const line = source.substring(m.index, source.indexOf('\n', m.index));
    const border = / border="(\d+)"/.exec(line.substring(line.indexOf(' x="')));
    out.push({ kind: m[1], name: m[2] || columns[Number(m[3]) - 1],
               x: Number(m[4]), y: Number(m[5]), h: Number(m[6]), w: Number(m[7]),
               border: border ? Number(border[1]) : 0 });
  }
  return out;
}

// For each wanted object of a row: its element's box within the row's band,
// computed look, and what a point at its middle hits; for each group box
// its caption's box and border widths.
const kObjects = `function (row, names) {
  var band = document.getElementById('webLX_detail_' + row);
  if (!band) return null;
  var b = band.getBoundingClientRect();
  function rel(r) { return { x: r.left - b.left, y: r.top - b.top, w: r.width, h: r.height }; }
  var out = {};
  names.forEach(function (name) {
    var e = document.getElementById('webLX_' + name + '_' + row) ||
            document.getElementById('webLX_' + name + '_0_' + row) ||
            band.querySelector('[name="webLX_' + name + '_' + row + '"]');
    if (!e) { out[name] = null; return; }
    e.scrollIntoView({ block: 'center' });
    var r = e.getBoundingClientRect(), s = getComputedStyle(e);
    b = band.getBoundingClientRect();
    var hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    var o = { tag: e.tagName.toLowerCase(), box: rel(r), radius: s.borderTopLeftRadius,
              border: s.borderTopStyle, borderWidth: parseFloat(s.borderTopWidth),
              background: s.backgroundColor, color: s.color, shown: s.display != 'none' && s.visibility != 'hidden',
              hitsItself: !!hit && (hit === e || e.contains(hit)),
              hit: hit ? hit.tagName.toLowerCase() + '#' + hit.id : null };
    var legend = e.tagName == 'FIELDSET' ? e.querySelector('legend') : null;
    if (legend) {
      var range = document.createRange();
      range.selectNodeContents(legend);
      o.caption = { text: legend.textContent, box: rel(range.getBoundingClientRect()) };
    }
    out[name] = o;
  });
  return out;
}`;

function near(a, b, slack) { return Math.abs(a - b) <= (slack === undefined ? 1 : slack); }
function sameBox(got, want) {
  return near(got.x, want.x) && near(got.y, want.y) && near(got.w, want.w) && near(got.h, want.h);
}
function inside(inner, outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}
function overlaps(a, b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
// Where print draws an object with its border: a box 1 pixel round it,
// lowered and raised 2, none on the object's own box.
function printedBox(o) {
  const by = { 2: 1, 5: 2, 6: 2 }[o.border] || 0;
  return { x: o.x - by, y: o.y - by, w: o.w + 2 * by, h: o.h + 2 * by };
}
function sameEdges(got, want) {
  return near(got.x, want.x) && near(got.y, want.y) && near(got.x + got.w, want.x + want.w) &&
         near(got.y + got.h, want.y + want.h);
}
// Colour numbers of the report are blue-green-red.
function rgb(n) { return `rgb(${n & 255}, ${(n >> 8) & 255}, ${(n >> 16) & 255})`; }

async function main() {
  const timer = setTimeout(() => fail('timed out'), 240000);
  const report = path.join(examples, 'employee_badges.lxs');
  const source = fs.readFileSync(report, 'utf8');
  const objects = detailObjects(source);
  const byName = Object.fromEntries(objects.map(o => [o.name, o]));
  fs.writeFileSync(path.join(work, 'pictures.ini'), `[Lorvantine]\nPictureFolders=${path.join(examples, 'pictures')}\n`);
  server = await startServer(cli, [report, '--db', database], { LORVANTINE_INI: path.join(work, 'pictures.ini') },
                             path.dirname(examples));
  browser = await openBrowser();
  const page = await browser.newPage();
  await page.navigate(server.base + '/employee_badges?form=xhtml');
  const boxes = objects.filter(o => o.kind === 'groupbox');
  // What print draws inside each group box: the texts and controls.
  const contained = objects.filter(o => o.kind === 'text' || o.kind === 'column' || o.kind === 'compute')
                           .filter(o => boxes.some(g => inside(o, g)));
  check('the example has group boxes with objects in them', boxes.length === 2 && contained.length >= 10, contained);
  // The first row and one the page's template makes.
  for (const row of [0, 1]) {
    const got = await page.evaluate(`(${kObjects})(${row}, ${JSON.stringify(objects.map(o => o.name))})`);
    check(`row ${row}: its band`, got !== null);
    // The drawn objects: each there, at print's place, as print draws it.
    const drawn = [
      { name: 'r_card', look: o => o.radius === '8px' && o.border === 'solid' &&
                                   o.background === rgb(16316664) },
      { name: 'e_avatar', look: o => o.radius === '50%' && o.background === rgb(13148744) },
      { name: 'o_photo', look: o => o.border !== 'none' && o.borderWidth >= 1 },
      { name: 'o_signature', look: o => o.border !== 'none' && o.borderWidth >= 1 },
    ];
    for (const d of drawn) {
      const o = got[d.name];
      check(`row ${row}: ${d.name} drawn`, o !== null && o.shown, o);
      check(`row ${row}: ${d.name} where print draws it`, sameBox(o.box, byName[d.name]), [o.box, byName[d.name]]);
      check(`row ${row}: ${d.name} drawn as print draws it`, d.look(o), o);
    }
    // The white initials stand on the avatar, over it.
    const initials = got.c_initials;
    const middle = { x: initials.box.x + initials.box.w / 2, y: initials.box.y + initials.box.h / 2, w: 0, h: 0 };
    check(`row ${row}: the initials white on the avatar`,
          initials.color === 'rgb(255, 255, 255)' && inside(middle, got.e_avatar.box) && initials.hitsItself,
          [initials, got.e_avatar.box]);
    for (const g of boxes) {
      const o = got[g.name];
      check(`row ${row}: ${g.name} drawn`, o !== null && o.shown && o.border !== 'none', o);
      check(`row ${row}: ${g.name} the size print gives it`, sameBox(o.box, g), [o.box, g]);
      // The caption in the top border, a little in from the left edge.
      const c = o.caption;
      check(`row ${row}: ${g.name}'s caption in its top border`,
            c && c.text.trim() !== '' && c.box.y <= o.box.y + o.borderWidth && c.box.y + c.box.h >= o.box.y + o.borderWidth &&
            c.box.x >= o.box.x + 4 && c.box.x <= o.box.x + 16, [c, o.box]);
      const innerEdge = { x: o.box.x + o.borderWidth, y: c.box.y + c.box.h / 2 + o.borderWidth,
                          w: o.box.w - 2 * o.borderWidth, h: 0 };
      innerEdge.h = o.box.y + o.box.h - o.borderWidth - innerEdge.y;
      for (const t of objects.filter(t => t.kind === 'text' || t.kind === 'column' || t.kind === 'compute')) {
        const e = got[t.name];
        if (!e || !e.shown) continue;
        if (inside(t, g)) {
          // Inside: clear of the border and over the box.
          check(`row ${row}: ${t.name} inside ${g.name}'s border`, inside(e.box, innerEdge), [e.box, innerEdge]);
          check(`row ${row}: ${t.name} over ${g.name}`, e.hitsItself, e);
        } else {
          check(`row ${row}: ${t.name} clear of ${g.name}`, !overlaps(e.box, o.box), [e.box, o.box]);
        }
      }
    }
    // Each input box (text, drop-down) exactly where print draws its
    // column, border included: the browser's padding and border add nothing.
    const inputs = objects.filter(o => o.kind === 'column' && got[o.name] &&
                                       ['input', 'select', 'textarea'].includes(got[o.name].tag) &&
                                       [0, 2, 5, 6].includes(o.border));
    check(`row ${row}: the input boxes`, inputs.length >= 6, inputs.map(o => o.name));
    for (const o of inputs) {
      const e = got[o.name];
      check(`row ${row}: ${o.name} (${e.tag}, border ${o.border}) where print draws it`,
            sameEdges(e.box, printedBox(o)), [e.box, printedBox(o)]);
    }
    console.log(`row ${row}: ${drawn.length} drawn objects, ${boxes.length} group boxes and ${inputs.length} input boxes where print has them`);
  }
  check('no script errors', page.errors.length === 0, page.errors);
  clearTimeout(timer);
  browser.close();
  server.stop();
  console.log('done');
  process.exit(0);
}

main().catch(e => fail(e.stack || String(e)));
