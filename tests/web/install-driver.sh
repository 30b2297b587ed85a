#!/usr/bin/env bash
# Installs the page tests' driver into DEST: puppeteer-core at the versions package-lock.json pins,
# exactly those (npm ci), from the npm registry. It downloads no browser: the tests drive Debian's
# Chromium and Firefox ESR. Done again only when the lock changed.
#   install-driver.sh DEST
set -euo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
command -v npm > /dev/null || { echo "install-driver: npm is missing (Debian package npm)" >&2; exit 1; }
mkdir -p "$1"
dest=$(cd "$1" && pwd)
# The lock is copied last, after a whole install: a copy that matches means the install is done.
if cmp -s "$src/package-lock.json" "$dest/installed.lock" && [ -d "$dest/node_modules/puppeteer-core" ]; then
    echo "puppeteer-core is installed in $dest"
    exit 0
fi
rm -f "$dest/installed.lock"
cp "$src/package.json" "$src/package-lock.json" "$dest/"
cd "$dest"
# No install scripts run, and none may fetch a browser.
PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
cp "$src/package-lock.json" "$dest/installed.lock"
echo "puppeteer-core $(node -p 'require("puppeteer-core/package.json").version') installed in $dest"
