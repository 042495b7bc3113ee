#!/usr/bin/env bash
# Builds Zorvex for the browser into build/web/ (index.html, its script and
# style, zorvex.js, zorvex.wasm and zorvex.data): static files for any web
# server. `./web.sh --serve` then serves them on http://127.0.0.1:8000/.
#
#   build/release    the native build that makes the packs (as play.sh does)
#                    and the icons
#   build/web-deps   SDL2 and libxmp for WebAssembly, from Debian's source
#                    packages, built once and kept
#   build/web-build  the WebAssembly build of the game
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD

serve=0
case "${1:-}" in
  --serve) serve=1 ;;
  "") ;;
  *) echo "usage: $0 [--serve]" >&2; exit 2 ;;
esac

tools/install-deps.sh web
# Debian's emscripten runs its JavaScript tools with whatever `node` is first
# on the PATH; a node from elsewhere needs Debian's modules (acorn) on its path.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# The packs and the icons are made by native tools.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORVEX_TESTS=OFF \
  -DZORVEX_BENCH=OFF >/dev/null
cmake --build build/release --target zorvex_packs zorvex_package_files

# SDL2 and libxmp of the versions the desktop build uses, from Debian's
# source packages (from the archive the machine's own packages come from),
# built for WebAssembly once.
deps=$root/build/web-deps
prefix=$deps/prefix
if [ ! -f "$prefix/lib/libSDL2.a" ]; then
  tools/fetch-debian-source.sh "$deps/src" libsdl2
  rm -rf "$deps/sdl2-source" "$deps/sdl2-build" && mkdir -p "$deps/sdl2-source"
  tar -xf "$deps"/src/libsdl2_*.orig.tar.* -C "$deps/sdl2-source" --strip-components=1
  # No threads: the browser calls the audio callback on the page's own thread.
  emcmake cmake -S "$deps/sdl2-source" -B "$deps/sdl2-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_THREADS=OFF >/dev/null
  cmake --build "$deps/sdl2-build" -j2
  cmake --install "$deps/sdl2-build" >/dev/null
fi
if [ ! -f "$prefix/lib/libxmp.a" ]; then
  tools/fetch-debian-source.sh "$deps/src" libxmp
  rm -rf "$deps/libxmp-build" && mkdir -p "$deps/libxmp-build"
  tar -xf "$deps"/src/libxmp_*.orig.tar.* -C "$deps/libxmp-build" --strip-components=1
  # The game plays one 4-channel module: no depackers, no ProWizard.
  (cd "$deps/libxmp-build" &&
    emconfigure ./configure --host=wasm32-unknown-emscripten --prefix="$prefix" \
      --enable-static --disable-shared --disable-depackers --disable-prowizard CFLAGS=-O2 \
      >/dev/null &&
    emmake make -j2 >/dev/null && emmake make install >/dev/null)
fi

# The game for WebAssembly, and the page, into build/web.
PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig emcmake cmake -S . -B build/web-build -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DZORVEX_WEB_GAME_FOLDER="$root/build/release/game" \
  -DZORVEX_WEB_OUTPUT="$root/build/web" >/dev/null
cmake --build build/web-build -j2

echo "build/web: $(cd build/web && ls | tr '\n' ' ')"
if [ "$serve" -eq 1 ]; then
  echo "Serving build/web on http://127.0.0.1:8000/ (Ctrl+C ends)"
  exec python3 -m http.server 8000 --bind 127.0.0.1 --directory build/web
fi
