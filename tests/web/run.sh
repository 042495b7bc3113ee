#!/usr/bin/env bash
# The browser test of the web build: builds it (./web.sh) and runs
# browser_test.mjs in Debian's headless Chromium; the test serves build/web
# itself on a free port of 127.0.0.1 (and, for its failure cases, broken
# copies of it on others). Usage: tests/web/run.sh [SCREENSHOT.png], by default
# build/web-page.png (docs/web.png is made with `tests/web/run.sh docs/web.png`).
set -euo pipefail
shot=$(realpath -m "${1:-$(dirname "$0")/../../build/web-page.png}")
cd "$(dirname "$0")/../.."
root=$PWD

missing=()
for package in chromium; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
# Any node with npm will do (the machine's own, or Debian's).
command -v npm >/dev/null || missing+=(nodejs npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing Debian packages: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then apt=(apt-get); else apt=(sudo apt-get); fi
  "${apt[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi

./web.sh
# Everything the page transfers, as sent plain and gzip-compressed.
plain=$(cat build/web/* | wc -c)
packed=$(for file in build/web/*; do gzip -9c "$file"; done | wc -c)
echo "page transfer: $plain bytes, $packed bytes gzip-compressed"

(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)

node tests/web/browser_test.mjs "$root/build/web" "$shot"
