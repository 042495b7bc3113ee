#!/usr/bin/env bash
# Builds Zorvex twice and runs every test:
#   build/ci   g++, warnings as errors: unit, scenario, real-window tests
#   build/deb  the Debian package (package.sh), its checkers and its launcher
#   build/web  the WebAssembly build, tested in headless Chromium
#   build/windows  the Windows build (windows.sh), tested under Wine against build/ci
#   build/san  clang with AddressSanitizer and UndefinedBehaviorSanitizer: the
#              same tests again, plus the fuzzers and the soak run
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh test

cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVEX_WERROR=ON >/dev/null
cmake --build build/ci
(cd build/ci && ctest --output-on-failure -j2 --timeout 900)
tests/package/run.sh  # the Debian package: built as package.sh does, checked and started

# The web build (build/web) in headless Chromium.
tests/web/run.sh

# The Windows build (build/windows) under Wine, byte for byte against build/ci.
tests/windows/run.sh

CC=clang CXX=clang++ cmake -S . -B build/san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZORVEX_WERROR=ON -DZORVEX_SANITIZE=ON -DZORVEX_FUZZ=ON -DZORVEX_BENCH=OFF >/dev/null
cmake --build build/san
(cd build/san && ctest --output-on-failure -j2 --timeout 900 -LE window)
