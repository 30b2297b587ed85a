"""The page in a real browser: headless Chromium, each run with a profile folder of its own, loads
dist/web from a static server on the loopback address and is driven with real input events through
the DevTools protocol. The canvas's pixels, read through the protocol, are compared with the native
replay tool's frames for the same input.
    page_test.py DIST_DIR NATIVE_REPLAY
"""

import base64
import functools
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium import Chromium  # noqa: E402
import pngfile  # noqa: E402

dist, replay = sys.argv[1], sys.argv[2]
tmp = tempfile.mkdtemp(prefix='qv-page-')
passes = failures = 0


def check(ok, message):
    global passes, failures
    if ok:
        passes += 1
    else:
        failures += 1
        print('FAIL: ' + message, flush=True)
    return ok


class Server(http.server.ThreadingHTTPServer):
    """dist/web on 127.0.0.1 at a free port, remembering every request and its status."""

    def __init__(self, root):
        self.requests = []
        server = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def log_request(self, code='-', size='-'):
                server.requests.append((self.path, int(code) if str(code).isdigit() else 0))

            def log_message(self, *args):
                pass

        super().__init__(('127.0.0.1', 0), functools.partial(Handler, directory=root))
        self.url = 'http://127.0.0.1:%d/' % self.server_address[1]
        threading.Thread(target=self.serve_forever, daemon=True).start()


READ_CANVAS = '''(() => {
  const c = document.getElementById('canvas');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let s = '';
  for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
  return [c.width, c.height, btoa(s)];
})()'''


def canvas(browser):
    """The canvas's pixels as (width, height, R G B bytes)."""
    width, height, data = browser.evaluate(READ_CANVAS)
    rgba = base64.b64decode(data)
    rgb = bytearray(len(rgba) // 4 * 3)
    rgb[0::3], rgb[1::3], rgb[2::3] = rgba[0::4], rgba[1::4], rgba[2::4]
    return width, height, bytes(rgb)


def frame(script):
    """The native replay tool's last frame for a script, as (width, height, R G B bytes)."""
    path = os.path.join(tmp, 'frame.png')
    subprocess.run([replay, '--png', path], input=script.encode(), check=True, stdout=subprocess.DEVNULL)
    return pngfile.read_rgb(path)


def differences(a, b):
    """How many pixels of two pictures differ, and where the first does; all of them when the sizes
    differ."""
    if a[:2] != b[:2]:
        return a[0] * a[1], 'sizes %dx%d and %dx%d' % (a[0], a[1], b[0], b[1])
    if a[2] == b[2]:
        return 0, ''
    count, first = 0, None
    for i in range(0, len(a[2]), 3):
        if a[2][i:i + 3] != b[2][i:i + 3]:
            count += 1
            if first is None:
                first = 'first at (%d, %d): %s instead of %s' % (
                    i // 3 % a[0], i // 3 // a[0], a[2][i:i + 3].hex(), b[2][i:i + 3].hex())
    return count, first


def same_as(browser, expected, what):
    got = canvas(browser)
    count, where = differences(got, expected)
    return check(count == 0, '%s: %d pixels differ from the native replay tool\'s frame, %s' % (what, count, where))


def orange_pixels(picture):
    data = picture[2]
    return sum(1 for i in range(0, len(data), 3) if data[i:i + 3] == b'\xff\x77\x00')


def device_size(browser):
    """The viewport in the device's pixels, as the page is to size its canvas."""
    return tuple(browser.evaluate('[Math.round(innerWidth * devicePixelRatio), Math.round(innerHeight * devicePixelRatio)]'))


def wait_first_frame(browser, what):
    """Until the canvas has the viewport's device pixels and a frame on it (its corner is black, not
    the form's colour nor a canvas's default transparent black)."""
    ok = browser.wait_for('''(() => {
      const c = document.getElementById('canvas');
      if (c.width !== Math.round(innerWidth * devicePixelRatio) || c.height !== Math.round(innerHeight * devicePixelRatio)) return false;
      const p = c.getContext('2d').getImageData(0, 0, 1, 1).data;
      return p[0] === 0 && p[1] === 0 && p[2] === 0 && p[3] === 255;
    })()''')
    return check(ok, '%s: no frame on a canvas of the viewport\'s device pixels: %s' % (what, browser.evaluate(
        '[innerWidth, innerHeight, devicePixelRatio, document.getElementById("canvas").width, document.getElementById("canvas").height]')))


def wait_change(browser, before, seconds=3):
    """Waits for the canvas to differ from `before`; returns the new picture (or the last read)."""
    deadline = time.monotonic() + seconds
    while True:
        now = canvas(browser)
        if now != before or time.monotonic() > deadline:
            return now
        time.sleep(0.05)


def still(browser, what):
    """The picture stands still: two reads apart are the same."""
    a = canvas(browser)
    time.sleep(0.3)
    b = canvas(browser)
    check(a == b, what + ': the picture moved')
    return b


def mouse(browser, kind, x, y, button='none', buttons=0):
    params = {'type': kind, 'x': x, 'y': y, 'button': button, 'buttons': buttons}
    if kind != 'mouseMoved':
        params['clickCount'] = 1
    browser.call('Input.dispatchMouseEvent', params)


def touch(browser, kind, x=None, y=None):
    points = [] if kind == 'touchEnd' else [{'x': x, 'y': y}]
    browser.call('Input.dispatchTouchEvent', {'type': kind, 'touchPoints': points})


def key(browser, code, key_value, vk, text=None):
    for kind in ('keyDown', 'keyUp'):
        params = {'type': kind, 'code': code, 'key': key_value, 'windowsVirtualKeyCode': vk, 'nativeVirtualKeyCode': vk}
        if text and kind == 'keyDown':
            params['text'] = text
        browser.call('Input.dispatchKeyEvent', params)


def clean_run(browser, server, what):
    """No errors reported, and nothing loaded but the page's own files (data: is the wasm inside
    the program's script)."""
    check(browser.errors() == [], '%s: the page reported errors: %s' % (what, [e[:300] for e in browser.errors()]))
    outside = [u[:120] for u in browser.requested() if not u.startswith(server.url) and not u.startswith('data:')]
    check(outside == [], '%s: the page asked for files elsewhere: %s' % (what, outside))
    failed = [r for r in server.requests if r[1] != 200]
    check(failed == [], '%s: requests that failed: %s' % (what, failed))


def screen(size):
    return 'screen %d %d\n' % size


def browse_and_steer(server):
    """Two viewport sizes (the second by resizing the window), then the controls, then the end."""
    browser = Chromium(800, 600)
    try:
        browser.attach()
        browser.navigate(server.url + 'index.html')
        check(browser.evaluate('document.title') == 'Quorvelantis', 'the page\'s title is %r' % browser.evaluate('document.title'))
        if not wait_first_frame(browser, 'first viewport'):
            return
        size = device_size(browser)
        first = frame(screen(size) + 'tick 1\n')
        same_as(browser, first, 'first frame at %dx%d' % size)
        still(browser, 'pointer never moved')

        # A new size of the window is a new screen: the picture is composed afresh at it.
        window = browser.call('Browser.getWindowForTarget', {'targetId': browser.target}, session=False)['windowId']
        browser.call('Browser.setWindowBounds', {'windowId': window, 'bounds': {'width': 1100, 'height': 700}}, session=False)
        check(browser.wait_for('document.getElementById("canvas").width === Math.round(innerWidth * devicePixelRatio) && innerWidth === 1100'),
              'the canvas did not follow the window to 1100 pixels: %s' % browser.evaluate('[innerWidth, document.getElementById("canvas").width]'))
        if not wait_first_frame(browser, 'resized viewport'):
            return
        size = device_size(browser)
        w, h = size
        cx, cy = w // 2, h // 2
        first = frame(screen(size) + 'tick 1\n')
        same_as(browser, first, 'first frame after resizing to %dx%d' % size)
        check(orange_pixels(first) > 0, 'the first frame has no orange family')

        # Digit3 by its place on the keyboard, whatever it types: the orange family goes and comes.
        key(browser, 'Digit3', '3', 51, '3')
        hidden = wait_change(browser, canvas(browser))
        check(orange_pixels(hidden) == 0, 'Digit3 left %d orange pixels' % orange_pixels(hidden))
        same_as(browser, frame(screen(size) + 'tick 1\nkey 51\ntick 1\n'), 'after Digit3')
        key(browser, 'Digit3', '"', 51, '"')  # an AZERTY keyboard's 3
        wait_change(browser, hidden)
        same_as(browser, first, 'after Digit3 typing " (AZERTY)')
        key(browser, 'Numpad3', '3', 99, '3')
        time.sleep(0.3)
        same_as(browser, first, 'after Numpad3')

        # A left-button drag to the bottom row zooms in; the pointer at the exact centre stands still.
        mouse(browser, 'mouseMoved', cx, cy)
        mouse(browser, 'mousePressed', cx, cy, 'left', 1)
        mouse(browser, 'mouseMoved', cx, h - 1, 'left', 1)
        mouse(browser, 'mouseReleased', cx, h - 1, 'left', 0)
        history = screen(size) + 'tick 1\nmove %d %d\ndrag %d %d\ntick 1\n' % (cx, cy, cx, h - 1)
        zoomed = wait_change(browser, first)
        check(zoomed != first, 'the drag did not change the picture')
        same_as(browser, frame(history), 'after a drag to the bottom row')
        still(browser, 'after the drag')

        # The pointer off the centre turns the picture; back at the centre it stands still again, at
        # one of the frames the replay tool draws for the same moves.
        mouse(browser, 'mouseMoved', cx + 100, cy)
        left = time.monotonic()
        time.sleep(0.3)
        a = canvas(browser)
        time.sleep(0.2)
        check(canvas(browser) != a, 'the pointer off the centre did not turn the picture')
        mouse(browser, 'mouseMoved', cx, cy)
        back = time.monotonic()
        time.sleep(0.2)
        stopped = still(browser, 'pointer back at the centre')
        # Tried nearest first to the count the time between the moves gives at 60 frames a second.
        guess = round((back - left) * 60)
        found = None
        for k in sorted(range(1, 400), key=lambda k: abs(k - guess)):
            if frame(history + 'move %d %d\ntick %d\nmove %d %d\ntick 1\n' % (cx + 100, cy, k, cx, cy)) == (w, h, stopped[2]):
                found = k
                break
        check(found is not None, 'the turned picture is none of the frames the replay tool draws after the same moves')
        if found:
            print('the picture stopped %d frames after the pointer left the centre' % found)

        # Esc ends it: the last picture dimmed, a line across the middle, and nothing runs any more.
        key(browser, 'Escape', 'Escape', 27)
        ended = browser.wait_for('document.title === "Quorvelantis (ended)"')
        check(ended, 'Esc did not end the animation: the title is %r' % browser.evaluate('document.title'))
        last = canvas(browser)
        band = range(cy - h // 10, cy + h // 10)
        dim_ok, text = True, 0
        for y in range(h):
            row = slice(3 * w * y, 3 * w * (y + 1))
            got, was = last[2][row], stopped[2][row]
            if y in band:
                text += sum(1 for i in range(0, len(got), 3) if min(got[i:i + 3]) >= 200)
            elif any(abs(g - round(v * 0.4)) > 1 for g, v in zip(got, was)):
                dim_ok = False
        check(dim_ok, 'the ended picture is not the last frame dimmed to 40 %')
        check(text > 50, 'no line of text across the ended picture (%d bright pixels)' % text)
        mouse(browser, 'mouseMoved', cx + 200, cy + 100)
        key(browser, 'Digit1', '1', 49, '1')
        time.sleep(0.3)
        check(canvas(browser) == last, 'the ended page still changed its picture')
        clean_run(browser, server, 'browsing and steering')
    finally:
        browser.close()


# Counts the rectangles the program puts on its canvas.
COUNT_PUTS = '''window.qvPuts = 0;
const put = CanvasRenderingContext2D.prototype.putImageData;
CanvasRenderingContext2D.prototype.putImageData = function () { ++window.qvPuts; return put.apply(this, arguments); };'''


def device_pixels(server):
    """At two device pixels to one CSS pixel the canvas has the device's pixels, and the pointer
    is read in them. Hidden, the page rests."""
    browser = Chromium(640, 480, scale=2)
    try:
        browser.attach()
        browser.call('Page.addScriptToEvaluateOnNewDocument', {'source': COUNT_PUTS})
        browser.navigate(server.url + 'index.html')
        check(browser.evaluate('devicePixelRatio') == 2, 'devicePixelRatio is %r' % browser.evaluate('devicePixelRatio'))
        if not wait_first_frame(browser, 'devicePixelRatio 2'):
            return
        size = device_size(browser)
        css = tuple(browser.evaluate('[innerWidth, innerHeight]'))
        check(size == (2 * css[0], 2 * css[1]), 'the canvas is %dx%d for a viewport of %dx%d CSS pixels' % (size + css))
        same_as(browser, frame(screen(size) + 'tick 1\n'), 'first frame at devicePixelRatio 2, %dx%d' % size)
        w, h = size
        cx, cy = w // 2, h // 2
        # CSS pixel (x, y) is device pixel (2x, 2y): the pointer at the centre stands still, and a
        # drag 20 CSS pixels down sets the zoom from the row 40 device pixels down.
        mouse(browser, 'mouseMoved', cx / 2, cy / 2)
        mouse(browser, 'mousePressed', cx / 2, cy / 2, 'left', 1)
        mouse(browser, 'mouseMoved', cx / 2, cy / 2 + 20, 'left', 1)
        mouse(browser, 'mouseReleased', cx / 2, cy / 2 + 20, 'left', 0)
        time.sleep(0.3)
        same_as(browser, frame(screen(size) + 'tick 1\nmove %d %d\ndrag %d %d\ntick 1\n' % (cx, cy, cx, cy + 40)),
                'a drag at devicePixelRatio 2')

        # Only what changed is put on the canvas: a picture standing still puts nothing.
        puts = browser.evaluate('qvPuts')
        time.sleep(0.3)
        check(browser.evaluate('qvPuts') == puts, 'a still picture was put on the canvas again')

        # A finger: a one-finger drag zooms from the row it reaches, in device pixels too.
        touch(browser, 'touchStart', cx / 2, cy / 2)
        touch(browser, 'touchMove', cx / 2, cy / 2 + 30)
        touch(browser, 'touchEnd')
        time.sleep(0.3)
        same_as(browser, frame(screen(size) + 'tick 1\nmove %d %d\ndrag %d %d\ntick 1\ndrag %d %d\ntick 1\n'
                               % (cx, cy, cx, cy + 40, cx, cy + 60)), 'a one-finger drag at devicePixelRatio 2')
        # A tap puts the pointer where the finger lifts: off the centre, the picture turns.
        still_before = canvas(browser)
        touch(browser, 'touchStart', cx / 2 + 30, cy / 2)
        touch(browser, 'touchEnd')
        check(wait_change(browser, still_before) != still_before, 'a tap off the centre did not turn the picture')

        # Hidden behind another tab, the turning page rests: nothing is put on its canvas until it
        # is shown again, and then the turning goes on.
        other = browser.call('Target.createTarget', {'url': 'about:blank'}, session=False)['targetId']
        check(browser.wait_for('document.visibilityState === "hidden"'), 'the page is not hidden behind another tab')
        time.sleep(0.2)
        puts = browser.evaluate('qvPuts')
        hidden = canvas(browser)
        time.sleep(0.5)
        check(browser.evaluate('qvPuts') == puts, 'the hidden page went on putting frames on its canvas')
        browser.call('Target.activateTarget', {'targetId': browser.target}, session=False)
        browser.call('Target.closeTarget', {'targetId': other}, session=False)
        check(browser.wait_for('document.visibilityState === "visible"'), 'the page did not come back')
        check(wait_change(browser, hidden) != hidden, 'shown again, the page did not turn on')

        # The page's full-screen control asks the browser for full screen, and the canvas follows.
        place = browser.evaluate('''(() => { const b = document.getElementById('fullscreen');
            const r = b.getBoundingClientRect(); return [b.hidden, r.left + r.width / 2, r.top + r.height / 2]; })()''')
        check(place[0] is False, 'the page offers no full-screen control')
        mouse(browser, 'mouseMoved', place[1], place[2])
        mouse(browser, 'mousePressed', place[1], place[2], 'left', 1)
        mouse(browser, 'mouseReleased', place[1], place[2], 'left', 0)
        check(browser.wait_for('document.fullscreenElement === document.documentElement'), 'the control did not go full screen')
        check(browser.wait_for('document.getElementById("fullscreen").hidden'), 'the control stayed in full screen')
        check(browser.wait_for('document.getElementById("canvas").width === Math.round(innerWidth * devicePixelRatio) && '
                               'document.getElementById("canvas").height === Math.round(innerHeight * devicePixelRatio)'),
              'in full screen the canvas is not the viewport\'s device pixels')
        clean_run(browser, server, 'devicePixelRatio 2')
    finally:
        browser.close()


def from_disk():
    """Opened as a file, with no server: the program's wasm is inside its script."""
    browser = Chromium(640, 480)
    try:
        browser.attach()
        browser.navigate('file://' + os.path.abspath(os.path.join(dist, 'index.html')))
        if wait_first_frame(browser, 'opened from disk'):
            same_as(browser, frame(screen(device_size(browser)) + 'tick 1\n'), 'first frame opened from disk')
        check(browser.errors() == [], 'opened from disk, the page reported errors: %s' % [e[:300] for e in browser.errors()])
    finally:
        browser.close()


def without_webassembly(server):
    """A browser without WebAssembly gets one visible line saying so, not a blank page."""
    browser = Chromium(640, 480)
    try:
        browser.attach()
        # Chromium always has it: taken away before the page's scripts run.
        browser.call('Page.addScriptToEvaluateOnNewDocument', {'source': 'delete window.WebAssembly;'})
        browser.navigate(server.url + 'index.html')
        line = browser.evaluate('''(() => { const m = document.getElementById('message');
            const r = m.getBoundingClientRect();
            return [m.hidden, r.width > 0 && r.height > 0, m.textContent]; })()''')
        check(line[0] is False and line[1] and 'WebAssembly' in line[2], 'without WebAssembly the page shows %r' % (line,))
        clean_run(browser, server, 'without WebAssembly')
    finally:
        browser.close()


server = Server(dist)
try:
    for run in (lambda: browse_and_steer(server), lambda: device_pixels(server), from_disk, lambda: without_webassembly(server)):
        server.requests.clear()
        run()
finally:
    server.shutdown()
    shutil.rmtree(tmp, ignore_errors=True)
print('%d passed, %d failed' % (passes, failures))
sys.exit(1 if failures else 0)
