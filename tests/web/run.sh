#!/usr/bin/env bash
# The browser test of the web build: builds it (./web.sh), serves it with
# `./web.sh --serve` on 127.0.0.1:8000 and runs browser_test.mjs in Debian's
# headless Chromium. Usage: tests/web/run.sh [SCREENSHOT.png], by default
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

if python3 -c 'import socket; socket.create_connection(("127.0.0.1", 8000), 1)' 2>/dev/null; then
  echo "Something already listens on 127.0.0.1:8000; stop it first." >&2
  exit 1
fi
setsid ./web.sh --serve >build/web-serve.log 2>&1 &
server=$!
trap 'kill -- -$server 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  python3 -c 'import socket; socket.create_connection(("127.0.0.1", 8000), 1)' 2>/dev/null && break
  sleep 0.2
done

node tests/web/browser_test.mjs http://127.0.0.1:8000/ "$shot"
