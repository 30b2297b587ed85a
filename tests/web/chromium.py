"""Chromium driven through the DevTools protocol over a pipe (--remote-debugging-pipe): no port to
open, nothing but the standard library. One browser, headless unless asked, with a profile folder of
its own."""

import fcntl
import json
import os
import select
import shutil
import subprocess
import tempfile
import time


class ProtocolError(Exception):
    pass


class Chromium:
    def __init__(self, width, height, scale=1, extra_flags=(), headless=True):
        self.profile = tempfile.mkdtemp(prefix='qv-chromium-')
        # fds 3 and 4 of the browser: it reads commands from 3 and writes answers and events to 4.
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()
        flags = [
            shutil.which('chromium') or 'chromium',
            '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
            '--disable-background-networking', '--disable-component-update', '--disable-sync',
            '--disable-extensions', '--no-default-browser-check', '--mute-audio', '--hide-scrollbars',
            '--user-data-dir=' + self.profile, '--remote-debugging-pipe',
            '--window-size=%d,%d' % (width, height), '--force-device-scale-factor=%g' % scale,
        ] + (['--headless'] if headless else []) + list(extra_flags) + ['about:blank']

        def descriptors():
            # Out of the way first: either pipe may itself be 3 or 4.
            reading = fcntl.fcntl(to_browser_r, fcntl.F_DUPFD, 10)
            writing = fcntl.fcntl(from_browser_w, fcntl.F_DUPFD, 10)
            os.dup2(reading, 3)
            os.dup2(writing, 4)

        self.log = open(os.path.join(self.profile, 'stderr.log'), 'wb')
        self.process = subprocess.Popen(flags, stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log,
                                        preexec_fn=descriptors, close_fds=False)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._buffer = b''
        self._next_id = 0
        self.events = []
        self.session = None

    def close(self):
        if self.process.poll() is None:
            try:
                self.call('Browser.close', timeout=5, session=False)
                self.process.wait(timeout=5)
            except Exception:
                self.process.kill()
                self.process.wait()
        for fd in (self._to_browser, self._from_browser):
            try:
                os.close(fd)
            except OSError:
                pass
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def _send(self, message):
        data = json.dumps(message).encode() + b'\0'
        while data:
            data = data[os.write(self._to_browser, data):]

    def _receive(self, deadline):
        while b'\0' not in self._buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise ProtocolError('no answer from Chromium in time')
            ready, _, _ = select.select([self._from_browser], [], [], left)
            if ready:
                chunk = os.read(self._from_browser, 1 << 20)
                if not chunk:
                    raise ProtocolError('Chromium closed the pipe: ' + self.stderr_tail())
                self._buffer += chunk
        message, self._buffer = self._buffer.split(b'\0', 1)
        return json.loads(message)

    def stderr_tail(self):
        self.log.flush()
        with open(self.log.name, 'rb') as f:
            return f.read()[-600:].decode(errors='replace')

    def call(self, method, params=None, timeout=30, session=True):
        """Sends a command (to the attached page unless session is False) and returns its result;
        events that come meanwhile are kept in self.events."""
        self._next_id += 1
        message = {'id': self._next_id, 'method': method, 'params': params or {}}
        if session and self.session:
            message['sessionId'] = self.session
        self._send(message)
        deadline = time.monotonic() + timeout
        while True:
            answer = self._receive(deadline)
            if answer.get('id') == self._next_id:
                if 'error' in answer:
                    raise ProtocolError('%s: %s' % (method, answer['error'].get('message')))
                return answer.get('result', {})
            if 'method' in answer:
                self.events.append(answer)

    def pump(self, seconds):
        """Collects events for this long."""
        deadline = time.monotonic() + seconds
        try:
            while True:
                self.events.append(self._receive(deadline))
        except ProtocolError as e:
            if 'in time' not in str(e):
                raise

    def attach(self):
        """Attaches to the page the browser opened, with its console, log and network reported."""
        targets = self.call('Target.getTargets', session=False)['targetInfos']
        page = next(t for t in targets if t['type'] == 'page')
        self.target = page['targetId']
        self.session = self.call('Target.attachToTarget', {'targetId': page['targetId'], 'flatten': True},
                                 session=False)['sessionId']
        for domain in ('Page', 'Runtime', 'Log', 'Network'):
            self.call(domain + '.enable')

    def evaluate(self, expression, timeout=30):
        result = self.call('Runtime.evaluate', {'expression': expression, 'returnByValue': True,
                                                'awaitPromise': True}, timeout=timeout)
        if 'exceptionDetails' in result:
            raise ProtocolError('evaluating %s: %s' % (expression[:80], result['exceptionDetails']))
        return result['result'].get('value')

    def navigate(self, url):
        self.call('Page.navigate', {'url': url})
        self.wait_for('document.readyState === "complete"')

    def wait_for(self, expression, seconds=20):
        """Evaluates the expression until it is true; False if it never was."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.evaluate(expression):
                return True
            time.sleep(0.05)
        return False

    def errors(self):
        """What the page reported as errors so far: console errors, uncaught exceptions, log
        entries of level error (a blocked or failed load, a policy violation)."""
        found = []
        for e in self.events:
            method, params = e.get('method'), e.get('params', {})
            if method == 'Runtime.consoleAPICalled' and params.get('type') in ('error', 'assert'):
                found.append('console: ' + ' '.join(str(a.get('value', a.get('description', ''))) for a in params.get('args', [])))
            elif method == 'Runtime.exceptionThrown':
                details = params.get('exceptionDetails', {})
                found.append('exception: ' + str(details.get('exception', {}).get('description', details.get('text'))))
            elif method == 'Log.entryAdded' and params.get('entry', {}).get('level') == 'error':
                entry = params['entry']
                found.append('log: %s %s' % (entry.get('text'), entry.get('url', '')))
        return found

    def requested(self):
        """Every URL the page asked for."""
        return [e['params']['request']['url'] for e in self.events if e.get('method') == 'Network.requestWillBeSent']
