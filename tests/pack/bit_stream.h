// Builds block streams by hand for tests: fields are appended most
// significant bit first and packed into 32-bit little-endian words.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "pack/block_format.h"

class BitStream {
 public:
  BitStream& bits(uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i) bits_.push_back(static_cast<uint8_t>((value >> i) & 1));
    return *this;
  }
  // Interleaved gamma code of v >= 2: data bit, continue bit, ...
  BitStream& gamma(uint64_t v) {
    for (int digit = std::bit_width(v) - 2; digit >= 0; --digit) {
      bits((v >> digit) & 1, 1);
      bits(digit > 0, 1);
    }
    return *this;
  }

  // Token helpers, named after the token they write.
  BitStream& literalMode8() { return bits(0b001, 3).bits(0, 4).bits(0, 1).bits(1, 1); }
  BitStream& literalMode7(uint8_t base) {
    return bits(0b001, 3).bits(0, 4).bits(0, 1).bits(0, 1).bits(base, 8);
  }
  BitStream& literal(uint32_t value, int width = 8) { return bits(1, 1).bits(value, width); }
  BitStream& zeroByte() { return bits(0b001, 3).bits(1, 4); }
  BitStream& nearCopy(uint32_t distance) { return bits(0b001, 3).bits(distance + 1, 4); }
  BitStream& shortMatch(uint32_t distance, uint32_t length) {
    return bits(0b000, 3).bits(distance, 7).bits(length - 2, 2);
  }
  BitStream& repeatMatch(uint32_t length) { return bits(0b01, 2).gamma(2).gamma(length); }
  // high = (distance >> offsetBits) + 3, low = the distance's low bits.
  BitStream& longMatch(uint64_t high, uint64_t low, int offsetBits, uint64_t codedLength) {
    return bits(0b01, 2).gamma(high).bits(low, offsetBits).gamma(codedLength);
  }
  BitStream& offsetWidth(uint32_t n, uint32_t k) {
    return bits(0b000, 3).bits(0, 7).bits(n, 2).bits(k, static_cast<int>(n) + 3);
  }
  BitStream& end() { return bits(0, 3).bits(0, 7).bits(0, 2); }

  // The stream padded with 0 bits to whole words.
  std::vector<uint8_t> words() const {
    std::vector<uint8_t> out;
    for (size_t w = 0; w * 32 < bits_.size(); ++w) {
      uint32_t word = 0;
      for (size_t i = 0; i < 32; ++i) {
        const size_t at = w * 32 + i;
        word = word << 1 | (at < bits_.size() ? bits_[at] : 0);
      }
      for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(word >> shift));
    }
    return out;
  }

  // A whole block: magic, unpacked size, check value, stream.
  std::vector<uint8_t> block(uint32_t unpackedSize, uint32_t checksum = 0) const {
    std::vector<uint8_t> out(kBlockHeaderSize);
    out[0] = kBlockMagic0;
    out[1] = kBlockMagic1;
    writeLe32(out.data() + kBlockSizeOffset, unpackedSize);
    writeLe32(out.data() + kBlockCheckOffset, checksum);
    const std::vector<uint8_t> stream = words();
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
  }

 private:
  std::vector<uint8_t> bits_;
};
