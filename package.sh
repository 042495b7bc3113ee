#!/usr/bin/env bash
# Builds the Debian package build/package/zorvex_<version>_<arch>.deb from a
# release build (build/deb) with Debian's hardening flags.
#   sudo apt install ./build/package/zorvex_*.deb
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh package

# Debian's build flags, with every hardening feature (immediate binding too).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { echo "$(dpkg-buildflags --get "$1") $(dpkg-buildflags --get CPPFLAGS)"; }
cmake -S . -B build/deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORVEX_TESTS=OFF -DZORVEX_BENCH=OFF \
  -DCMAKE_C_FLAGS="$(flags CFLAGS)" -DCMAKE_CXX_FLAGS="$(flags CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build build/deb

# A fresh folder, so it holds this one package and nothing older.
rm -rf build/package
if ! (cd build/deb && cpack -G DEB -B "$PWD/../package" >cpack.log 2>&1); then
  cat build/deb/cpack.log >&2
  exit 1
fi
rm -rf build/package/_CPack_Packages
ls build/package/*.deb
