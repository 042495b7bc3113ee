// The block decoder's entry points: the decoding itself is the core of the
// best variant this processor runs (block_decoder_variants.h).
#include "pack/block_decoder.h"

#include "pack/block_decoder_variants.h"

namespace {

const BlockDecoderVariant& chosenVariant() {
  static const BlockDecoderVariant& chosen = blockDecoderVariants().back();
  return chosen;
}

}  // namespace

uint32_t blockCheckValue(const uint8_t* data, size_t n) {
  return chosenVariant().checkValue(data, n);
}

uint64_t maxBlockOutput(size_t blockLength) {
  if (blockLength < kBlockHeaderSize + 4) return 0;  // not one stream word
  // A token of b bits writes at most 2^(b/2) bytes: the longest come from a
  // match whose length is a gamma number of k data bits (2k bits, less than
  // 2^(k+1)) after at least 4 further bits. Every token has at least 2 bits,
  // so the tokens of s stream bits write at most 2^(s/2) bytes together.
  const uint64_t halfBits = (blockLength - kBlockHeaderSize) / 4 * 16;
  return halfBits >= 32 ? uint64_t{UINT32_MAX} : uint64_t{1} << halfBits;
}

uint32_t blockUnpackedSize(const uint8_t* block) {
  if (!block || !hasBlockMagic(block)) return 0;
  return readLe32(block + kBlockSizeOffset);
}

uint32_t decodeBlock(const uint8_t* block, uint8_t* destination) {
  return chosenVariant().decode(block, destination);
}

uint32_t decodeBlockBounded(const uint8_t* block, size_t blockLength, uint8_t* destination,
                            size_t destinationSize) {
  return chosenVariant().decodeBounded(block, blockLength, destination, destinationSize);
}
