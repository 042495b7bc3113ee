// Any bytes through the encoder and back: the block must decode to exactly
// the same bytes with a matching check value.
#include <cstdint>
#include <cstring>
#include <vector>

#include "pack/block_decoder.h"
#include "tools/zpack/block_encoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> block = encodeBlock(data, size);
  std::vector<uint8_t> decoded(size + 1);
  if (decodeBlockBounded(block.data(), block.size(), decoded.data(), size) != size)
    __builtin_trap();
  if (size && std::memcmp(decoded.data(), data, size) != 0) __builtin_trap();
  return 0;
}
