#!/usr/bin/env bash
# Builds Zorvex and starts it from its game folder (build/release/game).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh play
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORVEX_TESTS=OFF -DZORVEX_BENCH=OFF >/dev/null
cmake --build build/release --target game_folder
cd build/release/game
exec ./zorvex
