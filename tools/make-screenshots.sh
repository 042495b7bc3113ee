#!/usr/bin/env bash
# Makes docs/title.png and docs/play.png with zorvex-headless from a build
# folder (default build/ci). The play picture is the busiest play frame of a
# fixed bot run: most explosions, enemies and shots on screen.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/ci}
game=$(realpath "$build/game")
docs=$(realpath docs)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$game/zorvex-headless" "$game"/[1-4] "$game/midas11.dll" "$work/"
cd "$work"

./zorvex-headless --frames 120 --seed 1 --shot "120:$docs/title.png" >/dev/null

frames=30000
./zorvex-headless --frames $frames --seed 2 --bot 9 --trace trace.jsonl >/dev/null
busiest=$(python3 - <<'PY'
import json
best = (-1, 0)
with open("trace.jsonl") as f:
    for text in f:
        if '"screen":"play"' not in text:
            continue
        line = json.loads(text)
        lists = line["lists"]
        busy = (3 * len(lists["explosions"]) + 2 * len(lists["enemies"])
                + len(lists["enemyShots"]) + len(lists["playerShots"]) + 20 * len(lists["bonuses"]))
        best = max(best, (busy, line["frame"]))
print(best[1] + 1)  # the frame after shows what that frame drew
PY
)
./zorvex-headless --frames "$busiest" --seed 2 --bot 9 --shot "$busiest:$docs/play.png" >/dev/null
echo "docs/title.png, docs/play.png (frame $busiest of the bot run)"
