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

# Packs the reader once delivered wrongly, made by hand (base64 of the bytes):
#   claim-256mib-empty-stream  26 bytes claiming 256 MiB with a stream that is
#                              only an end marker (once 256 MiB of zeros)
#   claim-limit-empty-stream   the same at the member limit, 64 MiB: allocated,
#                              then refused because nothing is decoded
#   expands-to-limit           a 22-byte block that really makes 64 MiB
#   expands-past-limit         the same one byte longer: refused unread
#   end-marker-early           40 bytes claimed, 1 decoded
#   block-size-differs         the block says 65 bytes, the member 64
#   literal-changed            decodes in full, but its check value is that of
#                              other data (once delivered without a word)
while read -r name bytes; do
  printf '%s' "$bytes" | base64 -d > "$reader/$name"
done <<'SEEDS'
claim-256mib-empty-stream AAAAEBIAAABaUQAAABAAAAAAAAAAAAAAAAA=
claim-limit-empty-stream AAAABBIAAABaUQAAAAQAAAAAAAAAAAAAAAA=
expands-to-limit AAAABBYAAABaUQAAAAQAAAAA//+fIvD///8AAAAA
expands-past-limit AQAABBYAAABaUQEAAAQAAAAAqqqKIqiqqqoAAAAA
end-marker-early KAAAAA4AAABaUSgAAAAAAAAAAAAAIg==
block-size-differs QAAAABIAAABaUUEAAAAAAAAAAKiKIgAAAAA=
literal-changed BQAAABYAAABaUQUAAADYwDP5N+zdIADMJSsAAAAA
SEEDS
