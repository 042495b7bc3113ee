#!/usr/bin/env bash
# Installs the Debian packages that building needs, when they are missing:
#   tools/install-deps.sh            building the game (play.sh)
#   tools/install-deps.sh package    and building the Debian package (package.sh)
#   tools/install-deps.sh test       and every test, the package's included (test.sh)
# apt-get as root, through sudo otherwise. apt's own output goes to
# build/install-deps.log, which an error names.
set -euo pipefail

build_packages=(cmake ninja-build pkg-config g++ libsdl2-dev libxmp-dev zlib1g-dev libpng-dev)
package_packages=(dpkg-dev file)
test_packages=(clang libclang-rt-14-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
               xvfb xauth xdotool imagemagick x11-utils xfonts-base python3
               lintian desktop-file-utils appstream)

wanted=("${build_packages[@]}")
case "${1:-}" in
  package) wanted+=("${package_packages[@]}") ;;
  test) wanted+=("${package_packages[@]}" "${test_packages[@]}") ;;
esac

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing Debian packages: ${missing[*]}"
apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
if [ "$(id -u)" -ne 0 ]; then
  apt=(sudo "${apt[@]}")  # sudo asks for a password on the terminal, not through the log
fi
log="$(cd "$(dirname "$0")/.." && pwd)/build/install-deps.log"
mkdir -p "$(dirname "$log")"
: >"$log"
if ! "${apt[@]}" update >>"$log" 2>&1 ||
   ! "${apt[@]}" install -y --no-install-recommends "${missing[@]}" </dev/null >>"$log" 2>&1; then
  echo "Installing ${missing[*]} failed; apt's output is in $log" >&2
  exit 1
fi
