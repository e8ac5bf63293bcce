// A headless Chromium for the tests' page drivers, driven over its debugging
// pipe (file descriptors 3 and 4) in a profile folder of its own: commands
// with their answers, events to a handler, one page target to attach to.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

// Starts the browser (extraArgs: more switches, such as
// --host-resolver-rules); onEvent receives every event message. send()
// answers a promise of the command's result; close() ends the browser and
// removes its profile.
function launch(onEvent, extraArgs) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lv-chromium-'));
  const binary = fs.existsSync('/usr/bin/chromium-headless-shell') ? '/usr/bin/chromium-headless-shell' : 'chromium';
  const chrome = spawn(binary, ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
                                '--remote-debugging-pipe', `--user-data-dir=${profile}`, ...(extraArgs || []),
                                'about:blank'],
                       { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'], detached: true });
  const toChrome = chrome.stdio[3];
  const fromChrome = chrome.stdio[4];
  const pending = new Map();
  let nextId = 1;
  let buffer = '';
  const browser = {
    process: chrome,
    sessionId: null,
    send(method, params = {}, session = browser.sessionId) {
      const id = nextId++;
      const message = { id, method, params };
      if (session) message.sessionId = session;
      toChrome.write(JSON.stringify(message) + '\0');
      return new Promise((resolve, reject) => pending.set(id, { resolve, reject }));
    },
    // Attaches to the first page and enables its runtime and page events.
    async attach() {
      const { targetInfos } = await browser.send('Target.getTargets', {}, null);
      const page = targetInfos.find(t => t.type === 'page');
      ({ sessionId: browser.sessionId } =
         await browser.send('Target.attachToTarget', { targetId: page.targetId, flatten: true }, null));
      await browser.send('Runtime.enable');
      await browser.send('Page.enable');
    },
    close() {
      // The browser and its helper processes form a process group of their
      // own: killing the group stops every writer into the profile, which is
      // then removed (retried for a moment while the processes go).
      try { process.kill(-chrome.pid, 'SIGKILL'); } catch (e) {
        try { chrome.kill('SIGKILL'); } catch (e2) {}
      }
      const wait = new Int32Array(new SharedArrayBuffer(4));
      for (let attempt = 0; attempt < 50 && fs.existsSync(profile); ++attempt) {
        try { fs.rmSync(profile, { recursive: true, force: true }); } catch (e) {}
        if (fs.existsSync(profile)) Atomics.wait(wait, 0, 0, 100);
      }
    },
  };
  fromChrome.on('data', chunk => {
    buffer += chunk.toString('utf8');
    let end;
    while ((end = buffer.indexOf('\0')) >= 0) {
      const m = JSON.parse(buffer.slice(0, end));
      buffer = buffer.slice(end + 1);
      if (m.id !== undefined && pending.has(m.id)) {
        const p = pending.get(m.id);
        pending.delete(m.id);
        if (m.error) p.reject(new Error(m.error.message)); else p.resolve(m.result);
      } else if (m.method) {
        onEvent(m);
      }
    }
  });
  return browser;
}

module.exports = { launch };
