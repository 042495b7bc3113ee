#!/usr/bin/env bash
# The browser test of the web build: builds it (./web.sh) and runs
# browser_test.mjs in Debian's headless Chromium; the test serves build/web
# itself on a free port of 127.0.0.1 (and, for its failure cases, broken
# copies of it on others). Usage: tests/web/run.sh [SCREENSHOT.png], by default
# build/web-page.png (docs/web.png is made with `tests/web/run.sh docs/web.png`).
set -euo pipefail
shot=$(realpath -m "${1:-$(dirname "$0")/../../build/web-page.png}")
cd "$(dirname "$0")/../.."

tools/install-deps.sh web-test
./web.sh
# Everything the page transfers, as sent plain and gzip-compressed.
plain=$(cat build/web/* | wc -c)
packed=$(for file in build/web/*; do gzip -9c "$file"; done | wc -c)
echo "page transfer: $plain bytes, $packed bytes gzip-compressed"

(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)

node tests/web/browser_test.mjs "$PWD/build/web" "$shot"
