// The page in a real browser, Chromium or Firefox ESR (Debian's), each run with a profile of its
// own, driven through puppeteer-core with real input events: dist/web from a static server on the
// loopback address, and from disk. The canvas's pixels are compared with the native replay tool's
// frames for the same input.
//   node page_test.js chrome|firefox DIST_DIR NATIVE_REPLAY
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const {spawnSync} = require('child_process');
const puppeteer = require('puppeteer-core');
const {readRgb} = require('./pngfile');

const [browserName, dist, replay] = process.argv.slice(2);
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-page-'));
let passes = 0, failures = 0;

function check(ok, message) {
  if (ok) ++passes;
  else {
    ++failures;
    console.log(`FAIL (${browserName}): ${message}`);
  }
  return ok;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// dist/web on 127.0.0.1 at a free port, remembering every request and its status; close() ends it
// and every connection to it, as a network gone away.
async function serve(root) {
  const types = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.png': 'image/png',
    '.webmanifest': 'application/manifest+json'};
  const requests = [];
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(root, name);
    let status = 200, body;
    try {
      body = fs.readFileSync(file);
    } catch (e) {
      status = 404;
      body = 'not found';
    }
    requests.push([req.url, status]);
    res.writeHead(status, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
    res.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    requests,
    close: () => new Promise((resolve) => { server.close(resolve); server.closeAllConnections(); }),
  };
}

// A browser of its own with a viewport of the given CSS size and device pixels to one.
async function launch(width, height, scale = 1) {
  const chrome = browserName === 'chrome';
  const browser = await puppeteer.launch({
    browser: browserName,
    executablePath: chrome ? '/usr/bin/chromium' : '/usr/bin/firefox-esr',
    headless: true,
    // Chromium as root runs only without its sandbox; this machine's closed network refuses the
    // connections of its background services, which are turned off.
    args: chrome ? ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-extensions', '--mute-audio', '--hide-scrollbars'] : [],
    defaultViewport: {width, height, deviceScaleFactor: scale},
  });
  const page = (await browser.pages())[0] || await browser.newPage();
  // Firefox gives the page it opened with its own window's size: the viewport is set on it too.
  await page.setViewport({width, height, deviceScaleFactor: scale});
  const errors = [], warnings = [], asked = [];
  page.on('console', (m) => {
    if (m.type() === 'error' || m.type() === 'assert') errors.push('console: ' + m.text());
    if (m.type() === 'warn' || m.type() === 'warning') warnings.push(m.text());
  });
  page.on('pageerror', (e) => errors.push('exception: ' + (e && e.message)));
  page.on('requestfailed', (r) => errors.push('failed: ' + r.url()));
  page.on('request', (r) => asked.push(r.url()));
  return {browser, page, errors, warnings, asked};
}

const READ_CANVAS = `(() => {
  const c = document.getElementById('canvas');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let s = '';
  for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
  return [c.width, c.height, btoa(s)];
})()`;

// The canvas's pixels as {width, height, rgb}.
async function canvas(page) {
  const [width, height, data] = await page.evaluate(READ_CANVAS);
  const rgba = Buffer.from(data, 'base64');
  const rgb = Buffer.alloc(rgba.length / 4 * 3);
  for (let i = 0, o = 0; i < rgba.length; i += 4, o += 3) rgba.copy(rgb, o, i, i + 3);
  return {width, height, rgb};
}

// The native replay tool's last frame for a script.
function frame(script) {
  const file = path.join(tmp, 'frame.png');
  const run = spawnSync(replay, ['--png', file], {input: script});
  if (run.status !== 0) throw new Error('the replay tool failed: ' + run.stderr);
  return readRgb(file);
}

const same = (a, b) => a.width === b.width && a.height === b.height && a.rgb.equals(b.rgb);

function differences(a, b) {
  if (a.width !== b.width || a.height !== b.height) return `sizes ${a.width}x${a.height} and ${b.width}x${b.height}`;
  let count = 0, first = '';
  for (let i = 0; i < a.rgb.length; i += 3) {
    if (a.rgb.compare(b.rgb, i, i + 3, i, i + 3) !== 0) {
      if (!count++) first = `first at (${i / 3 % a.width}, ${Math.floor(i / 3 / a.width)})`;
    }
  }
  return `${count} pixels, ${first}`;
}

async function sameAs(page, expected, what) {
  const got = await canvas(page);
  return check(same(got, expected), `${what}: differs from the native replay tool's frame: ${differences(got, expected)}`);
}

function orangePixels(picture) {
  let n = 0;
  for (let i = 0; i < picture.rgb.length; i += 3) {
    if (picture.rgb[i] === 0xff && picture.rgb[i + 1] === 0x77 && picture.rgb[i + 2] === 0x00) ++n;
  }
  return n;
}

// Evaluates the expression until it is true; false if it never was.
async function waitFor(page, expression, ms = 20000) {
  const deadline = Date.now() + ms;
  while (Date.now() < deadline) {
    if (await page.evaluate(expression)) return true;
    await sleep(50);
  }
  return false;
}

const deviceSize = (page) => page.evaluate('[Math.round(innerWidth * devicePixelRatio), Math.round(innerHeight * devicePixelRatio)]');
const screen = ([w, h]) => `screen ${w} ${h}\n`;

// Until the canvas has the viewport's device pixels and a frame on it (its corner opaque black, not
// a canvas's default transparent black).
async function waitFirstFrame(page, what) {
  const ok = await waitFor(page, `(() => {
    const c = document.getElementById('canvas');
    if (c.width !== Math.round(innerWidth * devicePixelRatio) || c.height !== Math.round(innerHeight * devicePixelRatio)) return false;
    const p = c.getContext('2d').getImageData(0, 0, 1, 1).data;
    return p[0] === 0 && p[1] === 0 && p[2] === 0 && p[3] === 255;
  })()`);
  return check(ok, `${what}: no frame on a canvas of the viewport's device pixels: ` +
    await page.evaluate('JSON.stringify([innerWidth, innerHeight, devicePixelRatio, document.getElementById("canvas").width, document.getElementById("canvas").height])'));
}

// Waits for the canvas to differ from `before`; returns the new picture (or the last read).
async function waitChange(page, before, ms = 3000) {
  const deadline = Date.now() + ms;
  for (;;) {
    const now = await canvas(page);
    if (!same(now, before) || Date.now() > deadline) return now;
    await sleep(50);
  }
}

// The picture stands still: two reads apart are the same.
async function still(page, what) {
  const a = await canvas(page);
  await sleep(300);
  const b = await canvas(page);
  check(same(a, b), `${what}: the picture moved`);
  return b;
}

// No errors reported, nothing asked for but the page's own files (data: is the wasm inside the
// program's script), and every request answered.
function cleanRun(run, server, what) {
  check(run.errors.length === 0, `${what}: the page reported errors: ${JSON.stringify(run.errors.map((e) => e.slice(0, 300)))}`);
  const outside = run.asked.filter((u) => !u.startsWith(server.url) && !u.startsWith('data:'));
  check(outside.length === 0, `${what}: the page asked for files elsewhere: ${outside.map((u) => u.slice(0, 120))}`);
  const failed = server.requests.filter((r) => r[1] !== 200);
  check(failed.length === 0, `${what}: requests that failed: ${JSON.stringify(failed)}`);
}

// The offered controls, the hint and the full-screen button: [shown, opacity] each.
const OFFERED = `['hint', 'fullscreen'].map((id) => { const e = document.getElementById(id);
  return [!e.hidden && getComputedStyle(e).display !== 'none', Number(getComputedStyle(e).opacity)]; })`;

// Two viewport sizes, the controls and the hint, then the end.
async function browseAndSteer(server) {
  const run = await launch(800, 600);
  const {page} = run;
  try {
    await page.goto(server.url + 'index.html');
    check(await page.title() === 'Quorvelantis', `the page's title is ${await page.title()}`);
    if (!await waitFirstFrame(page, 'first viewport')) return;
    let size = await deviceSize(page);
    await sameAs(page, frame(screen(size) + 'tick 1\n'), `first frame at ${size}`);
    await still(page, 'pointer never moved');

    // The hint and the button show at the start, and fade while the pointer rests.
    let offered = await page.evaluate(OFFERED);
    check(offered.every(([shown, opacity]) => shown && opacity > 0.5), `at the start the hint and the button are not both shown: ${JSON.stringify(offered)}`);
    check(await waitFor(page, `${OFFERED}.every(([shown, opacity]) => shown && opacity === 0)`, 6000),
      `the hint and the button did not fade while the pointer rested: ${JSON.stringify(await page.evaluate(OFFERED))}`);
    check(/1.5/.test(await page.$eval('#hint', (e) => e.textContent)) && /Esc/.test(await page.$eval('#hint', (e) => e.textContent)),
      'the hint names neither the keys 1 to 5 nor Esc');

    // A new size of the window is a new screen: the picture is composed afresh at it.
    await page.setViewport({width: 1100, height: 700});
    check(await waitFor(page, 'document.getElementById("canvas").width === Math.round(innerWidth * devicePixelRatio) && innerWidth === 1100'),
      `the canvas did not follow the viewport to 1100 pixels: ${await page.evaluate('[innerWidth, document.getElementById("canvas").width]')}`);
    if (!await waitFirstFrame(page, 'resized viewport')) return;
    size = await deviceSize(page);
    const [w, h] = size, cx = w >> 1, cy = h >> 1;
    const first = frame(screen(size) + 'tick 1\n');
    await sameAs(page, first, `first frame after resizing to ${size}`);
    check(orangePixels(first) > 0, 'the first frame has no orange family');

    // Digit3 by its place on the keyboard, whatever it types: the orange family goes and comes.
    await page.keyboard.press('Digit3');
    const hidden = await waitChange(page, await canvas(page));
    check(orangePixels(hidden) === 0, `Digit3 left ${orangePixels(hidden)} orange pixels`);
    await sameAs(page, frame(screen(size) + 'tick 1\nkey 51\ntick 1\n'), 'after Digit3');
    await page.keyboard.press('#'); // the same key with Shift on a US layout, '#' where it types it
    await waitChange(page, hidden);
    await sameAs(page, first, 'after the Digit3 key typing #');
    await page.keyboard.press('Numpad3');
    await sleep(300);
    await sameAs(page, first, 'after Numpad3');

    // A left-button drag to the bottom row zooms in; the pointer at the exact centre stands still.
    // The move brings the hint and the button back.
    await page.mouse.move(cx, cy);
    check(await waitFor(page, `${OFFERED}.every(([shown, opacity]) => shown && opacity > 0.5)`, 3000),
      `a pointer move did not bring the hint and the button back: ${JSON.stringify(await page.evaluate(OFFERED))}`);
    await page.mouse.down();
    await page.mouse.move(cx, h - 1);
    await page.mouse.up();
    const history = screen(size) + `tick 1\nmove ${cx} ${cy}\ndrag ${cx} ${h - 1}\ntick 1\n`;
    const zoomed = await waitChange(page, first);
    check(!same(zoomed, first), 'the drag did not change the picture');
    await sameAs(page, frame(history), 'after a drag to the bottom row');
    await still(page, 'after the drag');

    // The pointer off the centre turns the picture; back at the centre it stands still again, at
    // one of the frames the replay tool draws for the same moves.
    await page.mouse.move(cx + 100, cy);
    const left = Date.now();
    await sleep(300);
    const a = await canvas(page);
    await sleep(200);
    check(!same(await canvas(page), a), 'the pointer off the centre did not turn the picture');
    await page.mouse.move(cx, cy);
    const back = Date.now();
    await sleep(200);
    const stopped = await still(page, 'pointer back at the centre');
    // Tried nearest first to the count the time between the moves gives at 60 frames a second.
    const guess = Math.round((back - left) / 1000 * 60);
    const counts = Array.from({length: 399}, (_, i) => i + 1).sort((p, q) => Math.abs(p - guess) - Math.abs(q - guess));
    const found = counts.find((k) => same(frame(history + `move ${cx + 100} ${cy}\ntick ${k}\nmove ${cx} ${cy}\ntick 1\n`), stopped));
    if (check(found !== undefined, 'the turned picture is none of the frames the replay tool draws after the same moves')) {
      console.log(`${browserName}: the picture stopped ${found} frames after the pointer left the centre`);
    }

    // Esc ends it: the last picture dimmed, a line across the middle, nothing offered any more and
    // nothing running.
    await page.keyboard.press('Escape');
    check(await waitFor(page, 'document.title === "Quorvelantis (ended)"'), `Esc did not end the animation: the title is ${await page.title()}`);
    const last = await canvas(page);
    let dimOk = true, text = 0;
    for (let y = 0; y < h; ++y) {
      for (let x = 0; x < w; ++x) {
        const i = 3 * (y * w + x);
        if (y >= cy - Math.floor(h / 10) && y < cy + Math.floor(h / 10)) {
          if (Math.min(last.rgb[i], last.rgb[i + 1], last.rgb[i + 2]) >= 200) ++text;
        } else {
          for (let c = 0; c < 3; ++c) if (Math.abs(last.rgb[i + c] - Math.round(stopped.rgb[i + c] * 0.4)) > 1) dimOk = false;
        }
      }
    }
    check(dimOk, 'the ended picture is not the last frame dimmed to 40 %');
    check(text > 50, `no line of text across the ended picture (${text} bright pixels)`);
    await page.mouse.move(cx + 200, cy + 100);
    await page.keyboard.press('Digit1');
    await sleep(300);
    check(same(await canvas(page), last), 'the ended page still changed its picture');
    offered = await page.evaluate(OFFERED);
    check(offered.every(([shown]) => !shown), `after the end the page still offers the hint or the button: ${JSON.stringify(offered)}`);
    cleanRun(run, server, 'browsing and steering');
  } finally {
    await run.browser.close();
  }
}

// Counts the rectangles the program puts on its canvas.
const COUNT_PUTS = `window.qvPuts = 0;
const put = CanvasRenderingContext2D.prototype.putImageData;
CanvasRenderingContext2D.prototype.putImageData = function () { ++window.qvPuts; return put.apply(this, arguments); };`;

// At two device pixels to one CSS pixel the canvas has the device's pixels, and the pointer and a
// finger are read in them. Hidden, the page rests. Full screen on the page's control.
async function devicePixels(server) {
  const run = await launch(640, 480, 2);
  const {page, browser} = run;
  try {
    await page.evaluateOnNewDocument(COUNT_PUTS);
    await page.goto(server.url + 'index.html');
    check(await page.evaluate('devicePixelRatio') === 2, `devicePixelRatio is ${await page.evaluate('devicePixelRatio')}`);
    if (!await waitFirstFrame(page, 'devicePixelRatio 2')) return;
    const size = await deviceSize(page);
    const css = await page.evaluate('[innerWidth, innerHeight]');
    check(size[0] === 2 * css[0] && size[1] === 2 * css[1], `the canvas is ${size} for a viewport of ${css} CSS pixels`);
    await sameAs(page, frame(screen(size) + 'tick 1\n'), `first frame at devicePixelRatio 2, ${size}`);
    const [w, h] = size, cx = w >> 1, cy = h >> 1;
    // CSS pixel (x, y) is device pixel (2x, 2y): the pointer at the centre stands still, and a drag
    // 20 CSS pixels down sets the zoom from the row 40 device pixels down.
    await page.mouse.move(cx / 2, cy / 2);
    await page.mouse.down();
    await page.mouse.move(cx / 2, cy / 2 + 20);
    await page.mouse.up();
    await sleep(300);
    const dragged = screen(size) + `tick 1\nmove ${cx} ${cy}\ndrag ${cx} ${cy + 40}\ntick 1\n`;
    await sameAs(page, frame(dragged), 'a drag at devicePixelRatio 2');

    // Only what changed is put on the canvas: a picture standing still puts nothing.
    let puts = await page.evaluate('qvPuts');
    await sleep(300);
    check(await page.evaluate('qvPuts') === puts, 'a still picture was put on the canvas again');

    // A finger: a one-finger drag zooms from the row it reaches, in device pixels too.
    await page.touchscreen.touchStart(cx / 2, cy / 2);
    await page.touchscreen.touchMove(cx / 2, cy / 2 + 30);
    await page.touchscreen.touchEnd();
    await sleep(300);
    await sameAs(page, frame(dragged + `drag ${cx} ${cy + 60}\ntick 1\n`), 'a one-finger drag at devicePixelRatio 2');
    // A tap puts the pointer where the finger lifts: off the centre, the picture turns.
    const before = await canvas(page);
    await page.touchscreen.tap(cx / 2 + 30, cy / 2);
    check(!same(await waitChange(page, before), before), 'a tap off the centre did not turn the picture');

    // Hidden behind another tab, the turning page rests: nothing is put on its canvas until it is
    // shown again, and then the turning goes on.
    const other = await browser.newPage();
    await other.bringToFront();
    check(await waitFor(page, 'document.visibilityState === "hidden"'), 'the page is not hidden behind another tab');
    await sleep(200);
    puts = await page.evaluate('qvPuts');
    const whileHidden = await canvas(page);
    await sleep(500);
    check(await page.evaluate('qvPuts') === puts, 'the hidden page went on putting frames on its canvas');
    await other.close();
    await page.bringToFront();
    check(await waitFor(page, 'document.visibilityState === "visible"'), 'the page did not come back');
    check(!same(await waitChange(page, whileHidden), whileHidden), 'shown again, the page did not turn on');

    // The page's full-screen control asks the browser for full screen, and the canvas follows.
    const place = await page.evaluate(`(() => { const b = document.getElementById('fullscreen');
      const r = b.getBoundingClientRect(); return [b.hidden, r.left + r.width / 2, r.top + r.height / 2]; })()`);
    check(place[0] === false, 'the page offers no full-screen control');
    await page.mouse.click(place[1], place[2]);
    if (browserName === 'firefox') {
      // Firefox grants full screen to a person's click, never to a driven one: here the control can
      // only be seen to ask, and to take the refusal quietly.
      const refused = () => run.warnings.some((w) => w.startsWith('Full screen refused'));
      for (const deadline = Date.now() + 5000; !refused() && Date.now() < deadline;) await sleep(50);
      check(refused(), `the control did not ask Firefox for full screen: ${JSON.stringify(run.warnings)}`);
      cleanRun(run, server, 'devicePixelRatio 2');
      return;
    }
    check(await waitFor(page, 'document.fullscreenElement === document.documentElement'), 'the control did not go full screen');
    check(await waitFor(page, 'document.getElementById("fullscreen").hidden'), 'the control stayed in full screen');
    check(await waitFor(page, 'document.getElementById("canvas").width === Math.round(innerWidth * devicePixelRatio) && ' +
      'document.getElementById("canvas").height === Math.round(innerHeight * devicePixelRatio)'),
      'in full screen the canvas is not the viewport\'s device pixels');
    cleanRun(run, server, 'devicePixelRatio 2');
  } finally {
    await browser.close();
  }
}

// Installable and offline: over http the app's manifest and the worker are taken, the worker keeps
// the page's files, and with the server gone a reload still runs the animation from them.
async function installedAndOffline(server) {
  const run = await launch(640, 480);
  const {page} = run;
  try {
    await page.goto(server.url + 'index.html');
    if (!await waitFirstFrame(page, 'over http')) return;
    const worker = await page.evaluate(`navigator.serviceWorker.ready.then((r) => r.active.scriptURL)`);
    check(worker === server.url + 'sw.js', `the service worker is ${worker}`);
    check(await waitFor(page, 'navigator.serviceWorker.controller !== null'), 'the service worker does not control the page');
    if (browserName === 'chrome') {
      // Chromium reads the manifest as it would to install the app, under the page's policy.
      const session = await page.createCDPSession();
      const manifest = await session.send('Page.getAppManifest');
      check(manifest.url === server.url + 'manifest.webmanifest' && manifest.errors.length === 0,
        `Chromium took the manifest ${manifest.url} with errors ${JSON.stringify(manifest.errors)}`);
    }
    cleanRun(run, server, 'over http');

    const size = await deviceSize(page);
    await server.close();
    const before = run.errors.length;
    await page.reload();
    if (await waitFirstFrame(page, 'reloaded offline')) await sameAs(page, frame(screen(size) + 'tick 1\n'), 'first frame reloaded offline');
    check(run.errors.length === before, `reloaded offline, the page reported errors: ${JSON.stringify(run.errors.slice(before))}`);
  } finally {
    await run.browser.close();
  }
}

// Opened as a file, with no server: the program's wasm is inside its script, and no worker is
// asked for.
async function fromDisk() {
  const run = await launch(640, 480);
  const {page} = run;
  try {
    await page.goto('file://' + path.resolve(dist, 'index.html'));
    if (await waitFirstFrame(page, 'opened from disk')) {
      await sameAs(page, frame(screen(await deviceSize(page)) + 'tick 1\n'), 'first frame opened from disk');
    }
    check(await page.evaluate('!navigator.serviceWorker || navigator.serviceWorker.controller === null'), 'opened from disk, a worker controls the page');
    check(run.errors.length === 0, `opened from disk, the page reported errors: ${JSON.stringify(run.errors)}`);
  } finally {
    await run.browser.close();
  }
}

// A browser without WebAssembly gets one visible line saying so, not a blank page.
async function withoutWebAssembly(server) {
  const run = await launch(640, 480);
  const {page} = run;
  try {
    // Both browsers have it: taken away before the page's scripts run.
    await page.evaluateOnNewDocument('delete window.WebAssembly;');
    await page.goto(server.url + 'index.html');
    const line = await page.evaluate(`(() => { const m = document.getElementById('message');
      const r = m.getBoundingClientRect(); return [m.hidden, r.width > 0 && r.height > 0, m.textContent]; })()`);
    check(line[0] === false && line[1] && line[2].includes('WebAssembly'), `without WebAssembly the page shows ${JSON.stringify(line)}`);
    cleanRun(run, server, 'without WebAssembly');
  } finally {
    await run.browser.close();
  }
}

// The app's manifest as the page's folder holds it: full screen, black, and its icons at 192 and 512
// in files of those sizes with alpha (their pictures are write-icon's, which the icon tests judge).
function manifest() {
  const m = JSON.parse(fs.readFileSync(path.join(dist, 'manifest.webmanifest'), 'utf8'));
  check(m.display === 'fullscreen' && m.background_color === '#000000' && m.theme_color === '#000000' && m.name === 'Quorvelantis',
    `the manifest says ${JSON.stringify(m)}`);
  const sizes = m.icons.map((i) => i.sizes).sort();
  check(JSON.stringify(sizes) === '["192x192","512x512"]', `the manifest's icons are ${sizes}`);
  for (const icon of m.icons) {
    const data = fs.readFileSync(path.join(dist, icon.src));
    const n = Number(icon.sizes.split('x')[0]);
    check(data.readUInt32BE(16) === n && data.readUInt32BE(20) === n && data[25] === 6, `${icon.src} is not ${n} x ${n} with alpha`);
  }
}

(async () => {
  manifest();
  for (const test of [browseAndSteer, devicePixels, installedAndOffline, fromDisk, withoutWebAssembly]) {
    const server = await serve(dist);
    try {
      await test(server);
    } catch (e) {
      check(false, `${test.name}: ${e.stack}`);
    } finally {
      await server.close();
    }
  }
  fs.rmSync(tmp, {recursive: true, force: true});
  console.log(`${passes} passed, ${failures} failed`);
  process.exit(failures ? 1 : 0);
})();
