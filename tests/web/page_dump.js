// Loads pages in headless Chromium and prints what a reader meets on each,
// as JSON: every shown text with its box and computed look, every picture
// with whether it loaded, every control with its accessible name, the ids
// used more than once, the page's language and title, and every request
// the page made with its HTTP status.
// Usage: node page_dump.js FOLDER PAGE...
// A PAGE is "http:NAME" (the file NAME of FOLDER served over local HTTP,
// so that the page may load its side files), "file:NAME" (opened from the
// file) or a whole http:// address (another server's page).
// Prints one JSON array, one object a page: {"url", "errors", "dump",
// "requests": [{"url", "status"}], "access": {"controls": [{"role", "name",
// "html"}], "headers": [NAME...]}}.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const { launch } = require('./devtools');

const [folder, ...pages] = process.argv.slice(2);
const types = { '.html': 'text/html', '.xml': 'text/xml', '.xsl': 'text/xml', '.js': 'text/javascript',
                '.css': 'text/css', '.png': 'image/png', '.gif': 'image/gif', '.jpg': 'image/jpeg',
                '.bmp': 'image/bmp', '.svg': 'image/svg+xml' };

const server = http.createServer((request, response) => {
  const name = path.normalize(decodeURIComponent(request.url.split('?')[0])).replace(/^[/\\]+/, '');
  const file = path.join(folder, name);
  if (!file.startsWith(path.resolve(folder)) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
    response.writeHead(404);
    response.end();
    return;
  }
  response.writeHead(200, { 'Content-Type': types[path.extname(file).toLowerCase()] || 'application/octet-stream' });
  response.end(fs.readFileSync(file));
});

// What the page shows, read once it has loaded and its pictures are in.
const kDump = `(async function () {
  var images = Array.prototype.slice.call(document.querySelectorAll('img, input[type=image], [role=img]'));
  await Promise.all(images.map(function (i) {
    if (i.tagName != 'IMG' || i.complete) return null;
    return new Promise(function (r) { i.addEventListener('load', r); i.addEventListener('error', r); });
  }));
  function box(r) { return { x: r.left, y: r.top, w: r.width, h: r.height }; }
  function shown(e) { return e.getClientRects().length > 0 && getComputedStyle(e).visibility != 'hidden'; }
  var texts = [];
  var all = document.body.getElementsByTagName('*');
  for (var i = 0; i < all.length; ++i) {
    var e = all[i];
    if (/^(SCRIPT|STYLE|TEMPLATE|OPTION|TITLE)$/.test(e.tagName)) continue;
    var own = '', range = document.createRange(), first = null, last = null;
    for (var c = e.firstChild; c; c = c.nextSibling) {
      if (c.nodeType != 3 || !c.nodeValue.trim()) continue;
      own += c.nodeValue;
      if (!first) first = c;
      last = c;
    }
    own = own.replace(/\\s+/g, ' ').trim();
    if (!own) continue;
    range.setStart(first, 0);
    range.setEnd(last, last.nodeValue.length);
    var s = getComputedStyle(e);
    texts.push({ tag: e.tagName.toLowerCase(), id: e.id, cls: e.getAttribute('class') || '', text: own,
                 shown: shown(e), box: box(e.getBoundingClientRect()), textBox: box(range.getBoundingClientRect()),
                 align: s.textAlign, color: s.color, background: s.backgroundColor, weight: s.fontWeight,
                 family: s.fontFamily, size: s.fontSize, style: s.fontStyle, white: s.whiteSpace,
                 border: s.borderTopStyle + ' ' + s.borderTopWidth, lines: Math.round(range.getClientRects().length) });
  }
  // The alpha of a loaded picture's top left pixel as its file has it (null
  // where the page may not read the picture's pixels).
  function cornerAlpha(i) {
    if (i.tagName != 'IMG' || !i.complete || i.naturalWidth == 0) return null;
    try {
      var c = document.createElement('canvas');
      c.width = i.naturalWidth;
      c.height = i.naturalHeight;
      var g = c.getContext('2d');
      g.drawImage(i, 0, 0);
      return g.getImageData(0, 0, 1, 1).data[3];
    } catch (e) { return null; }
  }
  // A picture drawn as an element's background (a tiled one) names its
  // picture there and its text in its label.
  function backgroundOf(i) {
    var m = /url\\("?([^")]*)"?\\)/.exec(getComputedStyle(i).backgroundImage || '');
    return m ? m[1] : null;
  }
  var pictures = images.map(function (i) {
    var base = location.href.replace(/[^/]*$/, '');
    var url = backgroundOf(i);
    if (i.getAttribute('role') == 'img' && i.tagName != 'IMG')
      return { tag: i.tagName.toLowerCase(), src: url, attr: url && url.indexOf(base) == 0 ? url.substring(base.length) : url,
               alt: i.getAttribute('aria-label'), loaded: null, shown: shown(i), box: box(i.getBoundingClientRect()),
               natural: null, cornerAlpha: null, repeat: getComputedStyle(i).backgroundRepeat };
    return { tag: i.tagName.toLowerCase(), src: i.src, attr: i.getAttribute('src'), alt: i.getAttribute('alt'),
             loaded: i.tagName == 'IMG' ? i.complete && i.naturalWidth > 0 : null, shown: shown(i),
             box: box(i.getBoundingClientRect()),
             natural: i.tagName == 'IMG' ? [i.naturalWidth, i.naturalHeight] : null, cornerAlpha: cornerAlpha(i) };
  });
  // What a shape draws: a frame (all four sides of a border shown), a fill
  // (a background colour) or a stroke (a thin box, or one turned).
  function painted(c) { return c && c != 'transparent' && !/^rgba\\(.*, 0\\)$/.test(c); }
  function framed(s) {
    return ['Top', 'Right', 'Bottom', 'Left'].every(function (side) {
      var st = s['border' + side + 'Style'];
      return st != 'none' && st != 'hidden' && parseFloat(s['border' + side + 'Width']) > 0;
    });
  }
  function ownText(e) {
    for (var c = e.firstChild; c; c = c.nextSibling) if (c.nodeType == 3 && c.nodeValue.trim()) return true;
    return false;
  }
  var frames = [], strokes = [];
  for (var k = 0; k < all.length; ++k) {
    var f = all[k];
    if (/^(SCRIPT|STYLE|TEMPLATE|OPTION|INPUT|SELECT|TEXTAREA|BUTTON|TBODY|TR)$/.test(f.tagName) ||
        f.closest('button, select') || !shown(f) || ownText(f))
      continue;
    var fs = getComputedStyle(f), fb = box(f.getBoundingClientRect());
    if (framed(fs))
      frames.push({ tag: f.tagName.toLowerCase(), box: fb, style: fs.borderTopStyle, color: fs.borderTopColor,
                    background: fs.backgroundColor, radius: fs.borderTopLeftRadius });
    var thin = Math.min(fb.w, fb.h) <= 4 && Math.max(fb.w, fb.h) >= 10;
    if (thin || fs.transform != 'none') {
      var sides = ['Top', 'Bottom', 'Left', 'Right'].filter(function (side) {
        return fs['border' + side + 'Style'] != 'none' && parseFloat(fs['border' + side + 'Width']) > 0;
      });
      var drawn = sides.length ? { style: fs['border' + sides[0] + 'Style'], color: fs['border' + sides[0] + 'Color'] }
                  : painted(fs.backgroundColor) ? { style: 'solid', color: fs.backgroundColor } : null;
      if (drawn)
        strokes.push({ tag: f.tagName.toLowerCase(), box: fb, style: drawn.style, color: drawn.color,
                       transform: fs.transform });
    }
  }
  // Behind each text: the colour that shows through at its middle (the
  // topmost element there with a background colour) and the frames around
  // that point.
  function stackAt(x, y) {
    window.scrollTo(Math.max(0, x - 600), Math.max(0, y - 400));
    return document.elementsFromPoint(x - window.scrollX, y - window.scrollY);
  }
  texts.forEach(function (t) {
    if (!t.shown) return;
    var stack = stackAt(t.textBox.x + t.textBox.w / 2, t.textBox.y + t.textBox.h / 2);
    t.behind = null;
    t.frames = 0;
    for (var n = 0; n < stack.length; ++n) {
      var ss = getComputedStyle(stack[n]);
      if (t.behind == null && painted(ss.backgroundColor)) t.behind = ss.backgroundColor;
      if (framed(ss) && !/^(INPUT|SELECT|TEXTAREA|BUTTON)$/.test(stack[n].tagName)) ++t.frames;
    }
  });
  window.scrollTo(0, 0);
  var backgrounds = [];
  for (var j = 0; j < all.length; ++j) {
    var b = getComputedStyle(all[j]).backgroundImage;
    if (b && b != 'none') backgrounds.push(b);
  }
  function nameOf(e) {
    var n = e.getAttribute('aria-label') || '';
    var by = e.getAttribute('aria-labelledby');
    if (!n && by) n = by.split(/\\s+/).map(function (id) { var l = document.getElementById(id); return l ? l.textContent : ''; }).join(' ');
    if (!n && e.labels) n = Array.prototype.map.call(e.labels, function (l) { return l.textContent; }).join(' ');
    if (!n) n = e.getAttribute('title') || '';
    if (!n && (e.type == 'button' || e.type == 'submit')) n = e.value;
    if (!n && e.tagName == 'BUTTON') n = e.textContent;
    if (!n && e.type == 'image') n = e.getAttribute('alt') || '';
    return n.replace(/\\s+/g, ' ').trim();
  }
  var controls = Array.prototype.map.call(document.querySelectorAll('input, select, textarea, button'), function (e) {
    if (e.type == 'hidden') return null;
    var o = { tag: e.tagName.toLowerCase(), type: e.type, name: e.name, id: e.id, label: nameOf(e),
              value: e.value, shown: shown(e), box: box(e.getBoundingClientRect()),
              align: getComputedStyle(e).textAlign };
    var cs = getComputedStyle(e);
    o.look = { color: cs.color, background: cs.backgroundColor, weight: cs.fontWeight, style: cs.fontStyle,
               decoration: cs.textDecorationLine };
    if (e.tagName == 'SELECT') {
      o.options = Array.prototype.map.call(e.options, function (p) { return [p.value, p.text, p.selected]; });
      o.selectedText = e.selectedIndex >= 0 ? e.options[e.selectedIndex].text : null;
    }
    if (e.type == 'checkbox' || e.type == 'radio') o.checked = e.checked;
    return o;
  }).filter(function (o) { return o; });
  var seen = {}, repeated = [];
  Array.prototype.forEach.call(document.querySelectorAll('[id]'), function (e) {
    if (seen[e.id] && repeated.indexOf(e.id) < 0) repeated.push(e.id);
    seen[e.id] = true;
  });
  // The radio buttons with the element holding them (one row's buttons of
  // one column stand in one element, each maybe in a label of its own).
  var holders = [];
  var radios = Array.prototype.map.call(document.querySelectorAll('input[type=radio]'), function (e) {
    var holder = e.parentNode;
    while (holder.tagName == 'LABEL') holder = holder.parentNode;
    var at = holders.indexOf(holder);
    if (at < 0) { at = holders.length; holders.push(holder); }
    return { name: e.name, holder: at, html: e.outerHTML.substring(0, 160) };
  });
  var x = document.getElementById('lv-xhtml');
  return { lang: document.documentElement.getAttribute('lang'), title: document.title,
           doctype: document.doctype ? document.doctype.name : null, charset: document.characterSet,
           transform: x ? x.getAttribute('data-transform') : null, texts: texts, pictures: pictures,
           backgrounds: backgrounds, frames: frames, strokes: strokes, controls: controls, repeatedIds: repeated, radios: radios,
           imagesWithoutAlt: Array.prototype.filter.call(document.querySelectorAll('img'), function (i) {
             return !i.hasAttribute('alt');
           }).map(function (i) { return i.outerHTML.substring(0, 160); }),
           headerCells: document.querySelectorAll('th').length, labels: document.querySelectorAll('label').length };
})()`;

// The roles of the accessibility tree's form controls.
const kControlRoles = new Set(['button', 'checkbox', 'combobox', 'listbox', 'menulistpopup', 'radio', 'searchbox',
                               'slider', 'spinbutton', 'switch', 'textbox', 'PopUpButton', 'ToggleButton']);

// What the accessibility tree says: each control's role and name (with the
// start of its element's markup), and the names of the column headers.
async function accessTree() {
  const { nodes } = await browser.send('Accessibility.getFullAXTree');
  const access = { controls: [], headers: [] };
  for (const n of nodes) {
    if (n.ignored || !n.role) continue;
    const role = n.role.value;
    const name = n.name && typeof n.name.value === 'string' ? n.name.value.replace(/\s+/g, ' ').trim() : '';
    if (role === 'columnheader') access.headers.push(name);
    if (!kControlRoles.has(role)) continue;
    let html = null;
    if (!name && n.backendDOMNodeId) {
      const { object } = await browser.send('DOM.resolveNode', { backendNodeId: n.backendDOMNodeId });
      const said = await browser.send('Runtime.callFunctionOn', {
        objectId: object.objectId, returnByValue: true,
        functionDeclaration: 'function () { return this.outerHTML ? this.outerHTML.substring(0, 200) : null; }' });
      html = said.result.value;
    }
    access.controls.push({ role, name, html });
  }
  return access;
}

const results = [];
let current = null;
let loaded = null;

const browser = launch(m => {
  if (m.method === 'Runtime.exceptionThrown' && current) {
    const d = m.params.exceptionDetails;
    current.errors.push((d.exception && d.exception.description) || d.text);
  } else if (m.method === 'Runtime.consoleAPICalled' && m.params.type === 'error' && current) {
    current.errors.push(m.params.args.map(a => a.value).join(' '));
  } else if (m.method === 'Network.responseReceived' && current) {
    current.requests.push({ url: m.params.response.url, status: m.params.response.status });
  } else if (m.method === 'Network.loadingFailed' && current) {
    current.requests.push({ url: m.params.requestId, status: 0, error: m.params.errorText });
  } else if (m.method === 'Page.javascriptDialogOpening') {
    if (current) current.errors.push('dialog: ' + m.params.message);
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
  const timer = setTimeout(() => { console.error('page_dump: timed out'); finish(2); }, 240000);
  await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
  await browser.attach();
  await browser.send('Network.enable');
  await browser.send('DOM.enable');
  await browser.send('Emulation.setDeviceMetricsOverride', { width: 1600, height: 1200, deviceScaleFactor: 1, mobile: false });
  for (const page of pages) {
    let url = page;
    if (page.startsWith('http:') && !page.startsWith('http://'))
      url = `http://127.0.0.1:${server.address().port}/${page.substring(5)}`;
    else if (page.startsWith('file:'))
      url = 'file://' + path.resolve(folder, page.substring(5));
    current = { url, errors: [], requests: [], dump: null };
    const load = new Promise(resolve => { loaded = resolve; });
    await browser.send('Page.navigate', { url });
    await load;
    await new Promise(resolve => setTimeout(resolve, 150));
    const evaluated = await browser.send('Runtime.evaluate', { expression: kDump, returnByValue: true, awaitPromise: true });
    if (evaluated.exceptionDetails) current.errors.push(JSON.stringify(evaluated.exceptionDetails));
    current.dump = evaluated.result.value === undefined ? null : evaluated.result.value;
    current.access = await accessTree();
    results.push(current);
    current = null;
  }
  clearTimeout(timer);
  // Exits once the whole text is out (a pipe takes it a piece at a time).
  process.stdout.write(JSON.stringify(results) + '\n', () => finish(0));
}

browser.process.on('error', e => { console.error('page_dump: ' + e.message); process.exit(2); });
main().catch(e => { console.error('page_dump: ' + e.message); finish(2); });
