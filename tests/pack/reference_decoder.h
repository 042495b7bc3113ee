// The block decoder as it stood before its speed work, kept unchanged as the
// reference that the differential test and the benchmark hold the decoder
// in pack/ against: same results, same bytes in the destination, on every
// input, at both entry points.
#pragma once

#include <cstddef>
#include <cstdint>

namespace reference {

uint32_t decodeBlock(const uint8_t* block, uint8_t* destination);
uint32_t decodeBlockBounded(const uint8_t* block, size_t blockLength, uint8_t* destination,
                            size_t destinationSize);
uint32_t blockCheckValue(const uint8_t* data, size_t n);

}  // namespace reference
