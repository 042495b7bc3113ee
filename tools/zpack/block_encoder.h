// The block encoder of the pack tool: turns bytes into one compressed block
// that decodeBlock turns back into the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Compresses size bytes of data into one block, check value included (the
// check value of fewer than 4 bytes is 0, which the block stores as "no check
// value"). Works for any size up to 4 GiB - 1 bytes, 0 included.
std::vector<uint8_t> encodeBlock(const uint8_t* data, size_t size);
