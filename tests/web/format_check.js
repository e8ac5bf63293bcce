// Runs the display-format table and the parse table in headless Chromium
// against the client script library that a page includes.
// Usage: node format_check.js PAGE FORMAT_TABLE PARSE_TABLE
// The page includes the library; the tables are read here and handed to
// the page, which formats each case with LX_FormatNumber, LX_FormatDate or
// LX_FormatString (colour included) and parses each typed text. Prints one
// JSON object: {"errors": [...], "formats": N, "parses": M, "failures": [...]}.
'use strict';
const fs = require('fs');
const path = require('path');
const { launch } = require('./devtools');

const [page, formatTable, parseTable] = process.argv.slice(2);
const result = { errors: [], formats: 0, parses: 0, failures: [] };
let loaded = null;

const browser = launch(m => {
  if (m.method === 'Runtime.exceptionThrown') {
    const d = m.params.exceptionDetails;
    result.errors.push((d.exception && d.exception.description) || d.text);
  } else if (m.method === 'Runtime.consoleAPICalled' && m.params.type === 'error') {
    result.errors.push(m.params.args.map(a => a.value).join(' '));
  } else if (m.method === 'Page.loadEventFired' && loaded) {
    loaded();
  }
});

// Runs in the page: every case of both tables, answering the counts and the
// cases whose text or value differs.
function runTables(formatLines, parseLines) {
  const out = { formats: 0, parses: 0, failures: [] };
  const pad = (v, n) => String(v).padStart(n, '0');
  function valueOf(text) {
    if (text === 'null') return null;
    let m = /^(\d+)-(\d+)-(\d+) (\d+):(\d+):(\d+)(?:\.(\d+))?$/.exec(text);
    const micros = t => Number(((t || '') + '000000').slice(0, 6));
    if (m) return new LX_DatetimeClass(+m[1] - 1900, +m[2] - 1, +m[3], +m[4], +m[5], +m[6], micros(m[7]));
    if ((m = /^(\d+)-(\d+)-(\d+)$/.exec(text))) return new LX_DateClass(+m[1] - 1900, +m[2] - 1, +m[3]);
    m = /^(\d+):(\d+):(\d+)(?:\.(\d+))?$/.exec(text);
    return new LX_TimeClass(+m[1], +m[2], +m[3], micros(m[4]));
  }
  const dateText = v => (v.year + 1900) + '-' + pad(v.month + 1, 2) + '-' + pad(v.day, 2);
  const timeText = v => pad(v.hour, 2) + ':' + pad(v.min, 2) + ':' + pad(v.sec, 2) + '.' + pad(v.msec, 6);
  function setting(name, value) {
    if (name === 'decimal') {
      window.LX_decimalChar = value;
      window.LX_thousandsChar = value === ',' ? '.' : ',';
    } else if (name === 'shortdate') {
      window.LX_shortDateFormat = value;
    } else if (name === 'longdate') {
      window.LX_longDateFormat = value;
    } else if (name === 'time') {
      window.LX_timeFormat = value;
    } else if (name === 'now') {
      const now = valueOf(value);
      window.LX_currentDatetime = () => now;
    } else {
      throw new Error('unknown setting ' + name);
    }
  }
  // The colour an element shows, as the browser computes it.
  function computed(element) {
    document.body.appendChild(element);
    const colour = getComputedStyle(element).color;
    element.remove();
    return colour;
  }
  const functions = { number: LX_FormatNumber, date: LX_FormatDate, string: LX_FormatString };
  const classes = { number: LX_NumberFormatClass, date: LX_DateFormatClass, string: LX_StringFormatClass };
  formatLines.forEach((line, index) => {
    if (line === '' || line[0] === '#') return;
    const f = line.split('\t');
    const where = 'format table line ' + (index + 1) + ': ' + line;
    if (f[0] === 'set') return setting(f[1], f[2]);
    if (f[0] === 'invalid') {
      if (new classes[f[1]](f[2]).bValid) out.failures.push(where + ' -> the script accepts the format');
      return;
    }
    out.formats++;
    const value = f[2] === 'null' ? null : f[0] === 'number' ? Number(f[2]) : f[0] === 'date' ? valueOf(f[2]) : f[2];
    const element = document.createElement('span');
    let text;
    try {
      text = functions[f[0]].call({ bStylePositioning: true }, f[1], value, element);
    } catch (e) {
      text = 'exception ' + e;
    }
    if (text !== f[3]) out.failures.push(where + ' -> ' + JSON.stringify(text));
    if (f[4] !== '-') {
      const want = document.createElement('span');
      const bgr = parseInt(f[4], 16);
      want.style.color = 'rgb(' + (bgr & 255) + ', ' + ((bgr >> 8) & 255) + ', ' + ((bgr >> 16) & 255) + ')';
      if (computed(element) !== computed(want))
        out.failures.push(where + ' -> colour ' + computed(element));
    }
  });
  setting('decimal', '.');
  setting('shortdate', 'm/d/yyyy');
  setting('time', 'h:mm:ss AM/PM');
  const parsers = {
    date: LX_DateParse, time: LX_TimeParse, datetime: LX_DatetimeParse, number: LX_FloatParse, int: LX_IntParse,
    string: LX_StringParse, isnumber: t => LX_IsNumber(t, false), isnonnegative: t => LX_IsNonNegativeNumber(t, false),
    isdate: t => LX_IsDate(t, false), isstring: LX_IsString, expr: t => String((0, eval)(t)),
  };
  parseLines.forEach((line, index) => {
    if (line === '' || line[0] === '#') return;
    const f = line.split('\t');
    const where = 'parse table line ' + (index + 1) + ': ' + line;
    if (f[0] === 'set') return setting(f[1], f[2]);
    out.parses++;
    window.gMask = f[1];
    let shown;
    try {
      const v = parsers[f[0]](f[2]);
      shown = v === null ? 'null'
            : f[0] === 'date' ? dateText(v)
            : f[0] === 'time' ? timeText(v)
            : f[0] === 'datetime' ? dateText(v) + ' ' + timeText(v)
            : String(v);
    } catch (e) {
      shown = 'exception ' + e;
    }
    window.gMask = '';
    if (shown !== f[3]) out.failures.push(where + ' -> ' + shown);
  });
  return out;
}

function finish(code) {
  browser.close();
  process.exit(code);
}

async function main() {
  const timer = setTimeout(() => { console.error('format_check: timed out'); finish(2); }, 60000);
  const lines = file => fs.readFileSync(file, 'utf8').split('\n').map(l => l.replace(/\r$/, ''));
  await browser.attach();
  const load = new Promise(resolve => { loaded = resolve; });
  await browser.send('Page.navigate', { url: 'file://' + path.resolve(page) });
  await load;
  const expression = '(' + runTables.toString() + ')(' + JSON.stringify(lines(formatTable)) + ', ' +
                     JSON.stringify(lines(parseTable)) + ')';
  const evaluated = await browser.send('Runtime.evaluate', { expression, returnByValue: true });
  if (evaluated.exceptionDetails) {
    const d = evaluated.exceptionDetails;
    result.errors.push((d.exception && d.exception.description) || d.text);
  } else {
    Object.assign(result, evaluated.result.value, { errors: result.errors });
  }
  clearTimeout(timer);
  process.stdout.write(JSON.stringify(result) + '\n');
  finish(0);
}

browser.process.on('error', e => { console.error('format_check: ' + e.message); process.exit(2); });
main().catch(e => { console.error('format_check: ' + e.message); finish(2); });
