// Any bytes as a block: the bounded decoder must stay inside both buffers.
// Where it succeeds, the stream ended properly inside the block, so the
// unbounded decodeBlock must give the same result and the same bytes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "pack/block_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kMaxDestination = 1 << 16;
  const uint32_t unpackedSize = size >= kBlockHeaderSize ? blockUnpackedSize(data) : 0;
  const size_t destinationSize = std::min<size_t>(unpackedSize, kMaxDestination);
  std::vector<uint8_t> bounded(destinationSize + 1);
  const uint32_t result = decodeBlockBounded(data, size, bounded.data(), destinationSize);
  if (result > destinationSize) __builtin_trap();

  if (result != 0 && unpackedSize <= kMaxDestination) {
    std::vector<uint8_t> unbounded(destinationSize + 1);
    if (decodeBlock(data, unbounded.data()) != result) __builtin_trap();
    if (std::memcmp(bounded.data(), unbounded.data(), destinationSize) != 0) __builtin_trap();
  }
  return 0;
}
