// The browser build's replay tool under node writes the golden frames: its PNG files (stb's, with
// its own deflate) hold the same pixels as the golden PNG files, and are compressed.
//   node replay_png.js REPLAY_JS GOLDEN_DIR
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {spawnSync} = require('child_process');
const {readRgb} = require('./pngfile');

const [replay, golden] = process.argv.slice(2);
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'qv-png-'));
let passes = 0, failures = 0;
const fail = (message) => { console.log('FAIL: ' + message); ++failures; };
for (const script of fs.readdirSync(golden).filter((f) => f.endsWith('.script')).sort()) {
  const name = script.slice(0, -'.script'.length);
  const out = path.join(tmp, name + '.png');
  const run = spawnSync('node', [replay, '--png', out], {input: fs.readFileSync(path.join(golden, script))});
  if (run.status !== 0) {
    fail(`${name}: status ${run.status}: ${String(run.stderr).slice(0, 300)}`);
    continue;
  }
  const written = readRgb(out), expected = readRgb(path.join(golden, name + '.png'));
  const size = fs.statSync(out).size;
  if (written.width !== expected.width || written.height !== expected.height || !written.rgb.equals(expected.rgb)) {
    fail(`${name}: the PNG file holds other pixels than the golden frame`);
  } else if (size * 10 > written.rgb.length) {
    fail(`${name}: the PNG file is not compressed: ${size} bytes for ${written.rgb.length} bytes of samples`);
  } else {
    ++passes;
  }
}
fs.rmSync(tmp, {recursive: true, force: true});
console.log(`${passes} passed, ${failures} failed`);
process.exit(failures ? 1 : 0);
