// BlockDecoder: turns one compressed block back into the bytes it was made
// from. A block is "ZQ", the unpacked size and a check value (both 32-bit
// little-endian), then a stream of 32-bit little-endian words read from the
// most significant bit down (pack/block_format.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "pack/block_format.h"

// Decodes the block into destination, which must hold at least the block's
// unpacked size. Returns the number of bytes written, or 0 on failure (no
// magic, a null pointer, or a check value that does not match). The block is
// trusted to be well formed: use decodeBlockBounded for data from outside.
uint32_t decodeBlock(const uint8_t* block, uint8_t* destination);

// The same decoder kept within blockLength bytes of block and
// destinationSize bytes of destination, whatever the block holds. A stream
// that breaks the rules of the format (a distance of 0 or before the start of
// the output, more output than fits, a stream running past the block, an
// offset width outside 1..31, a plain literal before the literal mode is set,
// a gamma number beyond 32 bits) stops decoding and gives 0; the bytes
// written up to that point stay in destination. Copies may write up to 31
// bytes ahead of the output position (inside destinationSize) for speed;
// whatever remains of those when decoding ends is set back to 0, so a
// zeroed destination holds zeros wherever no token wrote. When the block's unpacked
// size exceeds destinationSize a nonzero check value cannot be verified and
// the result is 0.
uint32_t decodeBlockBounded(const uint8_t* block, size_t blockLength, uint8_t* destination,
                            size_t destinationSize);

// The most bytes that any block of blockLength bytes can decode to (gamma
// coded lengths let a few stream words stand for gigabytes, so the bound only
// bites for blocks of one stream word or none).
uint64_t maxBlockOutput(size_t blockLength);

// The block's unpacked size, or 0 for a null block or one without the magic.
uint32_t blockUnpackedSize(const uint8_t* block);

// The check value of n bytes: 32-bit little-endian words summed and mixed; a
// last partial word is taken as the word ending at the last byte. Fewer than
// four bytes give 0.
uint32_t blockCheckValue(const uint8_t* data, size_t n);
