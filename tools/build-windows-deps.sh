#!/usr/bin/env bash
# Builds the libraries the Windows executables link statically, for
# x86_64-w64-mingw32, from Debian's source packages of the versions the desktop
# build uses (zlib, libpng, SDL2, libxmp), with Debian's patches applied:
#   tools/build-windows-deps.sh DEPS_DIR
# Sources come through tools/fetch-debian-source.sh. A security update's sources
# are not on every mirror: then the newest older revision of the same upstream
# version that can be fetched is taken.
# DEPS_DIR/src keeps the downloaded sources, DEPS_DIR/prefix the installed
# libraries; a library already in the prefix is not built again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps=$(mkdir -p "$1" && cd "$1" && pwd)
prefix=$deps/prefix
toolchain=$root/tools/windows-toolchain.cmake
host=x86_64-w64-mingw32
export ZORVEX_WINDOWS_PREFIX=$prefix
mkdir -p "$deps/src" "$prefix"

# Unpacks source package $1 (the desktop's version of binary package $2) into
# DEPS_DIR/$3 with Debian's patches applied.
unpack_source() {
  local source=$1 binary=$2 dir=$deps/$3
  local wanted upstream dsc
  wanted=$(dpkg-query -W -f='${Version}' "$binary")
  upstream=${wanted#*:}
  upstream=${upstream%-*}
  dsc=$(ls "$deps/src/${source}_${upstream}"-*.dsc 2>/dev/null | sort -V | tail -1 || true)
  if [ -z "$dsc" ]; then
    "$root/tools/fetch-debian-source.sh" "$deps/src" "$source" >/dev/null 2>&1 || true
    dsc=$(ls "$deps/src/${source}_${upstream}"-*.dsc 2>/dev/null | sort -V | tail -1 || true)
  fi
  if [ -z "$dsc" ]; then
    local version
    for version in $(apt-cache showsrc "$source" | sed -n 's/^Version: //p' | sort -Vr | uniq); do
      local bare=${version#*:}
      [ "${bare%-*}" = "$upstream" ] || continue
      dpkg --compare-versions "$version" le "$wanted" || continue
      "$root/tools/fetch-debian-source.sh" "$deps/src" "$source=$version" >/dev/null 2>&1 && break
    done
    dsc=$(ls "$deps/src/${source}_${upstream}"-*.dsc 2>/dev/null | sort -V | tail -1 || true)
    [ -n "$dsc" ] || { echo "could not fetch the sources of $source $wanted" >&2; exit 1; }
  fi
  echo "Building $(basename "$dsc" .dsc) for $host"
  rm -rf "$dir"
  dpkg-source --no-check -x "$dsc" "$dir" >/dev/null
}

if [ ! -f "$prefix/lib/libz.a" ]; then
  unpack_source zlib zlib1g-dev zlib
  (cd "$deps/zlib" && CHOST=$host CFLAGS=-O2 ./configure --static --prefix="$prefix" >/dev/null &&
    make -j2 libz.a >/dev/null && make install >/dev/null)
fi

if [ ! -f "$prefix/lib/libpng.a" ]; then
  unpack_source libpng1.6 libpng-dev libpng
  cmake -S "$deps/libpng" -B "$deps/libpng-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
    -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF >/dev/null
  cmake --build "$deps/libpng-build" -j2 >/dev/null
  cmake --install "$deps/libpng-build" >/dev/null
fi

if [ ! -f "$prefix/lib/libSDL2.a" ]; then
  unpack_source libsdl2 libsdl2-dev sdl2
  cmake -S "$deps/sdl2" -B "$deps/sdl2-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
    -DSDL_TEST=OFF >/dev/null
  cmake --build "$deps/sdl2-build" -j2 >/dev/null
  cmake --install "$deps/sdl2-build" >/dev/null
fi

if [ ! -f "$prefix/lib/libxmp.a" ]; then
  unpack_source libxmp libxmp-dev libxmp
  # The game plays one 4-channel module: no depackers, no ProWizard.
  (cd "$deps/libxmp" &&
    ./configure --host=$host --prefix="$prefix" --enable-static --disable-shared \
      --disable-depackers --disable-prowizard CFLAGS=-O2 >/dev/null &&
    make -j2 >/dev/null && make install >/dev/null)
fi
echo "Windows libraries in $prefix"
