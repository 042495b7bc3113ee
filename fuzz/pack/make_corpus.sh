#!/usr/bin/env bash
# Rebuilds the small seed corpora of the pack fuzzers with zpack.
#   fuzz/pack/make_corpus.sh path/to/zpack
set -euo pipefail
zpack=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

decoder=$here/corpus/fuzz_block_decoder
reader=$here/corpus/fuzz_pack_reader
roundtrip=$here/corpus/fuzz_block_roundtrip
rm -rf "$decoder" "$reader" "$roundtrip"
mkdir -p "$decoder" "$reader" "$roundtrip"

printf 'AAAAB' > aaaab
printf 'the ship fires a volley of shots at every enemy wave, the ship fires again\n' > text
head -c 300 /dev/zero > zeros
awk 'BEGIN { for (i = 0; i < 200; i++) printf "%c", (i * 7) % 256 }' > ramp
awk 'BEGIN { srand(7); for (i = 0; i < 600; i++) printf "%c", int(rand() * 256) }' > noise
printf 'BM\066\000\000\000\000\000\000\000\066\000\000\000\050\000' > header
cat header zeros ramp zeros > sprite
printf '' > empty

for f in aaaab text zeros ramp noise sprite empty; do
  "$zpack" encode "$f" "$f.zq"
  cp "$f.zq" "$decoder/$f"
  cp "$f" "$roundtrip/$f"
done
head -c 20 text.zq > "$decoder/cut-stream"
head -c 7 aaaab.zq > "$decoder/cut-header"

"$zpack" create "$reader/stored-and-compressed" noise text
"$zpack" create "$reader/three" sprite empty aaaab
"$zpack" create "$reader/empty-member" empty
printf '' > "$reader/empty-pack"
head -c 60 "$reader/stored-and-compressed" > "$reader/cut-payload"
{ cat "$reader/three"; printf '\001\002\003'; } > "$reader/cut-header"

# Found by fuzzing: a block whose end marker sits in its last word (the
# decoder once loaded one word past it).
printf 'WlEsAQAAAQAAAK8rwCIAAADA' | base64 -d > "$decoder/end-marker-in-last-word"
