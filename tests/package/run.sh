#!/usr/bin/env bash
# Builds the Debian package exactly as package.sh does, then tests it
# (tests/package/test_package.py): contents, lintian and the other checkers,
# and the launcher in a scratch root under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/install-deps.sh package-test
./package.sh
cd tests/package
PYTHONDONTWRITEBYTECODE=1 python3 -m unittest -v test_package
