#!/usr/bin/env bash
# Builds Zorvex and runs its tests.
#   ./test.sh         everything, in nine build trees:
#     build/ci         g++, warnings as errors: unit, scenario, soak and
#                      real-window tests
#     build/deb        the Debian package's release build (package.sh; the
#                      package goes to build/package), its checkers and its
#                      launcher
#     build/release    the native build that makes the packs for the web build
#     build/web-deps   SDL2 and libxmp for WebAssembly, built once and kept
#     build/web-build  the WebAssembly build (the page goes to build/web),
#                      tested in headless Chromium
#     build/windows-deps  zlib, libpng, SDL2 and libxmp for Windows, built once
#     build/windows-build the Windows build (windows.sh; the zip, installer and
#                      headless runner go to build/windows), tested under Wine
#                      against build/ci
#     build/san        clang with AddressSanitizer and UndefinedBehaviorSanitizer:
#                      the same tests again, plus the fuzzers and the soak run
#   ./test.sh quick   build/ci and its unit and scenario tests only: the edit loop
set -euo pipefail
cd "$(dirname "$0")"

case "${1:-}" in
  "") quick=0 ;;
  quick) quick=1 ;;
  *) echo "usage: $0 [quick]" >&2; exit 2 ;;
esac

build_ci() {
  cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVEX_WERROR=ON >/dev/null
  cmake --build build/ci
}

if [ "$quick" -eq 1 ]; then
  tools/install-deps.sh quick
  build_ci
  (cd build/ci && ctest --output-on-failure -j2 --timeout 900 -L '^(unit|scenario)$')
  exit 0
fi

tools/install-deps.sh test
build_ci
(cd build/ci && ctest --output-on-failure -j2 --timeout 900)
tests/package/run.sh  # the Debian package: built as package.sh does, checked and started

# The web build (build/release, build/web-deps, build/web-build) in headless Chromium.
tests/web/run.sh

# The Windows build (build/windows-deps, build/windows-build) under Wine, byte
# for byte against build/ci.
tests/windows/run.sh

CC=clang CXX=clang++ cmake -S . -B build/san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZORVEX_WERROR=ON -DZORVEX_SANITIZE=ON -DZORVEX_FUZZ=ON -DZORVEX_BENCH=OFF >/dev/null
cmake --build build/san
(cd build/san && ctest --output-on-failure -j2 --timeout 900 -LE window)
