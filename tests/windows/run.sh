#!/usr/bin/env bash
# The Windows build under Wine: ./windows.sh builds build/windows/, then
# test_windows.py compares its headless runner with the Linux build of this run
# (build/ci, made first by test.sh) and checks the zip's game in a window, the
# installer, the import tables and the hostile folders. One Wine prefix per
# run under build/windows-test, on one Xvfb screen.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
[ -x build/ci/game/zorvex-headless ] || { echo "build/ci/game has no zorvex-headless: build it first" >&2; exit 1; }

./windows.sh

# The Windows SDL has its own drivers: none named for Linux may reach it.
unset SDL_VIDEODRIVER SDL_AUDIODRIVER
export WINEPREFIX=$root/build/windows-test/prefix WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko installer dialogs in a fresh prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf build/windows-test && mkdir -p build/windows-test
status=0
xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" bash -c '
  wineboot -i >/dev/null 2>&1
  ZORVEX_GAME_DIR="$1/build/ci/game" ZORVEX_WINDOWS_DIR="$1/build/windows" \
    python3 -m unittest -v "$1/tests/windows/test_windows.py"
  status=$?
  wineserver -k
  exit $status' bash "$root" || status=$?
exit $status
