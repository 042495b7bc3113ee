#!/usr/bin/env bash
# Installs the Debian packages that building (and, with "test", testing) needs,
# when they are missing. apt-get as root, through sudo otherwise.
set -euo pipefail

build_packages=(cmake ninja-build pkg-config g++ libsdl2-dev libxmp-dev zlib1g-dev libpng-dev)
test_packages=(clang libclang-rt-14-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
               xvfb xauth xdotool imagemagick x11-utils python3)

wanted=("${build_packages[@]}")
if [ "${1:-}" = test ]; then
  wanted+=("${test_packages[@]}")
fi

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing Debian packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  apt=(apt-get)
else
  apt=(sudo apt-get)
fi
"${apt[@]}" update -qq
DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
