"""The browser build's replay tool under node writes the golden frames: its PNG files (stb's, with
its own deflate) hold the same pixels as the golden PNG files, and are compressed.
    replay_png.py REPLAY_JS GOLDEN_DIR
"""

import glob
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pngfile  # noqa: E402

replay, golden = sys.argv[1], sys.argv[2]
passes = failures = 0
with tempfile.TemporaryDirectory(prefix='qv-png-') as tmp:
    for script in sorted(glob.glob(os.path.join(golden, '*.script'))):
        name = os.path.basename(script)[:-len('.script')]
        out = os.path.join(tmp, name + '.png')
        with open(script, 'rb') as f:
            run = subprocess.run(['node', replay, '--png', out], stdin=f, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if run.returncode != 0:
            print('FAIL: %s: status %d: %s' % (name, run.returncode, run.stderr.decode(errors='replace')[:300]))
            failures += 1
            continue
        written = pngfile.read_rgb(out)
        if written != pngfile.read_rgb(os.path.join(golden, name + '.png')):
            print('FAIL: %s: the PNG file holds other pixels than the golden frame' % name)
            failures += 1
        elif os.path.getsize(out) * 10 > len(written[2]):
            print('FAIL: %s: the PNG file is not compressed: %d bytes for %d bytes of samples' % (
                name, os.path.getsize(out), len(written[2])))
            failures += 1
        else:
            passes += 1
print('%d passed, %d failed' % (passes, failures))
sys.exit(1 if failures else 0)
