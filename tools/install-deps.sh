#!/usr/bin/env bash
# Installs the Debian packages a use of the project needs, when they are
# missing. Every script calls it with its own mode:
#   tools/install-deps.sh [play]     building and starting the game (play.sh)
#   tools/install-deps.sh package    building the Debian package (package.sh)
#   tools/install-deps.sh package-test  and checking it (tests/package/run.sh)
#   tools/install-deps.sh web        the WebAssembly build (web.sh)
#   tools/install-deps.sh web-test   and its browser test (tests/web/run.sh)
#   tools/install-deps.sh windows    the Windows cross-build and its tests
#   tools/install-deps.sh quick      build/ci and its tests (./test.sh quick)
#   tools/install-deps.sh test       everything ./test.sh needs: all of the above
# Several modes may be given at once. apt-get runs as root, through sudo
# otherwise, and only when something is missing; apt's output goes to
# build/install-deps.log, which an error names.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/apt-common.sh
. "$here/apt-common.sh"
apt_log=$(dirname "$here")/build/install-deps.log

# The packages of each mode, without those of the modes it builds on.
play=(cmake ninja-build pkg-config g++ make libsdl2-dev libxmp-dev zlib1g-dev libpng-dev)
package=(dpkg-dev file)
# SDL's message box under X11 draws with the core X fonts (xfonts-base).
package_test=(python3 lintian desktop-file-utils appstream man-db xvfb xauth xdotool imagemagick
              x11-utils xfonts-base)
# SDL2 and libxmp are built from Debian's source packages (fetch-debian-source.sh).
web=(emscripten python3 xz-utils)
web_test=(chromium)
windows=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools nsis wine wine64
         zip unzip xz-utils python3 xvfb xauth xdotool imagemagick)
quick=(googletest libgtest-dev libgmock-dev libbenchmark-dev libdeflate-dev python3 xvfb xauth
       xdotool imagemagick x11-utils xfonts-base)
# The sanitizer build and the fuzzers (build/san).
sanitize=(clang libclang-rt-14-dev)

wanted=()
want_npm=0
add_mode() {
  local mode
  case "$1" in
    play) wanted+=("${play[@]}") ;;
    package) add_mode play; wanted+=("${package[@]}") ;;
    package-test) add_mode package; wanted+=("${package_test[@]}") ;;
    web) add_mode play; wanted+=("${web[@]}") ;;
    web-test) add_mode web; wanted+=("${web_test[@]}"); want_npm=1 ;;
    windows) add_mode play; wanted+=("${windows[@]}") ;;
    quick) add_mode play; wanted+=("${quick[@]}") ;;
    test)
      for mode in quick package-test web-test windows; do add_mode "$mode"; done
      wanted+=("${sanitize[@]}")
      ;;
    *)
      echo "usage: $0 [play|package|package-test|web|web-test|windows|quick|test]..." >&2
      exit 2
      ;;
  esac
}
[ $# -eq 0 ] && set -- play
for mode in "$@"; do add_mode "$mode"; done

missing=()
for package in $(printf '%s\n' "${wanted[@]}" | sort -u); do
  deb_installed "$package" || missing+=("$package")
done
# Any node with npm will do for the browser test: the machine's own, or Debian's.
if [ "$want_npm" -eq 1 ] && ! command -v npm >/dev/null; then
  missing+=(nodejs npm)
fi
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing Debian packages: ${missing[*]}"
mkdir -p "$(dirname "$apt_log")"
: >"$apt_log"
if ! apt_root update || ! apt_root install -y --no-install-recommends "${missing[@]}"; then
  apt_failed "Installing ${missing[*]}"
  exit 1
fi
