#!/usr/bin/env bash
# Builds Zorvex for 64-bit Windows into build/windows/:
#   zorvex-VERSION-windows-x64.zip  the folder Zorvex/ (zorvex.exe, the packs
#                                   1-4, the music marker midas11.dll, README.txt)
#   zorvex-VERSION-setup.exe        the per-user installer
#   zorvex-headless.exe             the headless runner, for tests only
#   zorvex-message.exe              the message box program, for tests only
#
#   build/release         the native build that makes the packs and the icon
#   build/windows-deps    zlib, libpng, SDL2 and libxmp for Windows, from
#                         Debian's source packages, built once and kept
#   build/windows-build   the cross build of the game
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD

# dpkg-dev (the package mode) unpacks the Debian source packages.
tools/install-deps.sh play package windows

# The packs, the marker and the icon are made by native tools.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORVEX_TESTS=OFF \
  -DZORVEX_BENCH=OFF >/dev/null
cmake --build build/release --target zorvex_packs icons/zorvex.ico
native=$root/build/release

tools/build-windows-deps.sh build/windows-deps
prefix=$root/build/windows-deps/prefix

# The same build type as the Linux builds whose traces and pictures the Windows
# runner must reproduce.
export ZORVEX_WINDOWS_PREFIX=$prefix
PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig cmake -S . -B build/windows-build -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/tools/windows-toolchain.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZORVEX_WINDOWS_ICON="$native/icons/zorvex.ico" >/dev/null
cmake --build build/windows-build -j2

version=$(sed -n 's/^project(Zorvex VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
out=$root/build/windows
stage=$root/build/windows-stage
rm -rf "$stage" && mkdir -p "$stage/Zorvex" "$out"
for exe in zorvex zorvex-headless; do
  x86_64-w64-mingw32-strip -o "$stage/$exe.exe" "build/windows-build/game/$exe.exe"
done
x86_64-w64-mingw32-strip -o "$stage/zorvex-message.exe" build/windows-build/bin/zorvex-message.exe
mv "$stage/zorvex.exe" "$stage/Zorvex/"
cp "$native"/game/1 "$native"/game/2 "$native"/game/3 "$native"/game/4 \
  "$native"/game/midas11.dll "$stage/Zorvex/"
sed 's/$/\r/' packaging/windows/README.txt >"$stage/Zorvex/README.txt"  # Notepad's line ends

# Each file under a temporary name first, renamed when complete.
zip_name=zorvex-$version-windows-x64.zip
rm -f "$out/$zip_name.part"
(cd "$stage" && zip -qrX "$out/$zip_name.part" Zorvex)
mv "$out/$zip_name.part" "$out/$zip_name"

setup_name=zorvex-$version-setup.exe
makensis -V2 -DVERSION="$version" -DSOURCE="$stage/Zorvex" -DICON="$native/icons/zorvex.ico" \
  -DOUTFILE="$out/$setup_name.part" packaging/windows/installer.nsi
mv "$out/$setup_name.part" "$out/$setup_name"

for exe in zorvex-headless zorvex-message; do
  cp "$stage/$exe.exe" "$out/$exe.exe.part"
  mv "$out/$exe.exe.part" "$out/$exe.exe"
done
rm -rf "$stage"
echo "build/windows: $(cd "$out" && ls | tr '\n' ' ')"
