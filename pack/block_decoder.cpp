// The block decoder: one forward pass over the bit stream, straight into the
// destination, with no allocation and no tables.
#include "pack/block_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

uint32_t rotateLeft1(uint32_t w) {
  return w << 1 | w >> 31;
}

}  // namespace

uint32_t blockCheckValue(const uint8_t* data, size_t n) {
  uint32_t sum = 0;
  if (n < 4) return 0;
  auto mix = [&sum](uint32_t w) {
    sum += w;
    sum ^= rotateLeft1(w) + 1;
  };
  size_t position = 0;
  for (; position + 4 <= n; position += 4) mix(readLe32(data + position));
  if (position < n) mix(readLe32(data + n - 4));
  return sum;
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

namespace {

// The decoder. With the block's length known (lengthKnown), words are loaded
// ahead while fewer than 32 bits are held, which saves a test per field;
// without it a word is loaded only when a field needs its bits, so that a
// well-formed block is read exactly up to the word holding its end marker.
template <bool lengthKnown>
uint32_t decode(const uint8_t* block, size_t blockLength, uint8_t* destination,
                size_t destinationSize) {
  if (!block || !destination || blockLength < kBlockHeaderSize) return 0;
  if (!hasBlockMagic(block)) return 0;
  const uint32_t unpackedSize = readLe32(block + kBlockSizeOffset);
  const uint32_t checksum = readLe32(block + kBlockCheckOffset);

  // Bit reader. bits holds the unread stream bits left-aligned (the next bit
  // is bit 63); count of them are valid and the rest are 0. Words are loaded
  // only when a field needs more bits than are held, so a field never makes
  // the reader take a word the stream does not need; wordBytesLeft counts the
  // block bytes not yet loaded.
  const uint8_t* stream = block + kBlockHeaderSize;
  size_t wordBytesLeft = blockLength - kBlockHeaderSize;
  uint64_t bits = 0;
  int count = 0;

  uint8_t* out = destination;
  uint8_t* const limit = destination + std::min<size_t>(unpackedSize, destinationSize);
  uint32_t lastOffset = kInitialLastOffset;
  uint32_t offsetBits = kInitialOffsetBits;
  uint32_t literalWidth = 0;  // 0: no literal-mode switch seen yet
  uint32_t literalBase = 0;

// Every malformed stream leaves through here.
#define ZQ_FAIL() goto failed
// Makes sure n (1..32) bits are held.
#define ZQ_NEED(n)                                                   \
  if (count < static_cast<int>(n)) {                                 \
    if (wordBytesLeft < 4) ZQ_FAIL();                                \
    bits |= static_cast<uint64_t>(readLe32(stream)) << (32 - count); \
    stream += 4;                                                     \
    wordBytesLeft -= 4;                                              \
    count += 32;                                                     \
  }
// Takes n (1..32) bits, most significant first, into out.
#define ZQ_TAKE(n, value)                              \
  do {                                                 \
    ZQ_NEED(n);                                        \
    value = static_cast<uint32_t>(bits >> (64 - (n))); \
    bits <<= (n);                                      \
    count -= static_cast<int>(n);                      \
  } while (0)
// Interleaved gamma number: data bit, continue bit, ... from v = 1.
// Interleaved gamma number: data bit, continue bit, ... from v = 1. When the
// whole code lies in the held bits it is read at once: the continue bits sit
// at the even bit positions, the first 0 among them ends the code, and the
// data bits at the odd positions are gathered by halving steps.
#define ZQ_GAMMA(value)                                                              \
  do {                                                                               \
    const uint64_t stops_ = ~bits & 0x5555555555555555u;                             \
    const int pairs_ = stops_ ? (std::countl_zero(stops_) + 1) / 2 : 32;             \
    if (pairs_ <= 31 && 2 * pairs_ <= count) {                                       \
      uint64_t data_ = (bits >> 1) & 0x5555555555555555u;                            \
      data_ = (data_ | data_ >> 1) & 0x3333333333333333u;                            \
      data_ = (data_ | data_ >> 2) & 0x0F0F0F0F0F0F0F0Fu;                            \
      data_ = (data_ | data_ >> 4) & 0x00FF00FF00FF00FFu;                            \
      data_ = (data_ | data_ >> 8) & 0x0000FFFF0000FFFFu;                            \
      data_ = (data_ | data_ >> 16) & 0x00000000FFFFFFFFu;                           \
      value = static_cast<uint32_t>(uint64_t{1} << pairs_ | data_ >> (32 - pairs_)); \
      bits <<= 2 * pairs_;                                                           \
      count -= 2 * pairs_;                                                           \
    } else {                                                                         \
      uint32_t pair_;                                                                \
      value = 1;                                                                     \
      do {                                                                           \
        if (value >> 31) ZQ_FAIL();                                                  \
        ZQ_TAKE(2, pair_);                                                           \
        value = value * 2 + (pair_ >> 1);                                            \
      } while (pair_ & 1);                                                           \
    }                                                                                \
  } while (0)

  // Copies length bytes from distance back, byte by byte in meaning: a copy
  // longer than its distance repeats the last distance bytes.
  auto copyMatch = [&](uint64_t distance, uint64_t length) -> bool {
    const size_t written = static_cast<size_t>(out - destination);
    if (distance == 0 || distance > written) return false;
    if (length > static_cast<size_t>(limit - out)) return false;
    const uint8_t* from = out - distance;
    size_t left = static_cast<size_t>(length);
    if (distance >= left && left <= 8 && static_cast<size_t>(limit - out) >= 8) {
      // A short copy that does not overlap itself: one 8-byte load, then one
      // store; the bytes past its end are overrun as below.
      uint64_t chunk;
      std::memcpy(&chunk, from, 8);
      std::memcpy(out, &chunk, 8);
      out += left;
      return true;
    }
    if (distance >= 8 && static_cast<size_t>(limit - out) >= left + 8) {
      // Whole 8-byte steps, up to 7 bytes beyond the copy's end; the next
      // token overwrites them, and every exit clears what is left of them.
      uint8_t* const end = out + left;
      do {
        std::memcpy(out, from, 8);
        out += 8;
        from += 8;
      } while (out < end);
      out = end;
      return true;
    }
    if (distance >= 8) {
      // Each 8-byte step reads only bytes written before it.
      while (left >= 8) {
        std::memcpy(out, from, 8);
        out += 8;
        from += 8;
        left -= 8;
      }
    } else if (distance == 1) {
      std::memset(out, out[-1], left);
      out += left;
      left = 0;
    }
    while (left--) *out++ = *from++;
    return true;
  };

  for (;;) {
    // Every token starts with a prefix of up to 3 bits; a stream that ends
    // with fewer lacks its end marker.
    if constexpr (lengthKnown) {
      if (count < 32) {
        if (wordBytesLeft >= 4) {
          bits |= static_cast<uint64_t>(readLe32(stream)) << (32 - count);
          stream += 4;
          wordBytesLeft -= 4;
          count += 32;
        } else if (count < 3) {
          ZQ_FAIL();
        }
      }
    } else {
      ZQ_NEED(3);
    }
    const uint32_t prefix = static_cast<uint32_t>(bits >> 61);
    if (prefix >= 4) {  // 1: plain literal
      uint32_t value;
      bits <<= kLiteralPrefixBits;
      count -= kLiteralPrefixBits;
      if (literalWidth == 0 || out == limit) ZQ_FAIL();
      ZQ_TAKE(literalWidth, value);
      *out++ = static_cast<uint8_t>(value + literalBase);
      continue;
    }
    if (prefix >= 2) {  // 01: repeat match or long match
      bits <<= kMatchPrefixBits;
      count -= kMatchPrefixBits;
      uint32_t high;
      ZQ_GAMMA(high);
      if (high == kRepeatMatchGamma) {
        uint32_t length;
        ZQ_GAMMA(length);
        if (!copyMatch(lastOffset, length)) ZQ_FAIL();
        continue;
      }
      uint32_t low, coded;
      ZQ_TAKE(offsetBits, low);
      const uint64_t distance =
          (static_cast<uint64_t>(high - kLongMatchGammaBase) << offsetBits) + low;
      if (distance > UINT32_MAX) ZQ_FAIL();
      ZQ_GAMMA(coded);
      const uint32_t bonus = LongMatchBonus(distance);
      lastOffset = static_cast<uint32_t>(distance);
      if (!copyMatch(distance, static_cast<uint64_t>(coded) + bonus)) ZQ_FAIL();
      continue;
    }
    bits <<= kThreeBitPrefixBits;
    count -= kThreeBitPrefixBits;
    if (prefix == kShortPrefix) {  // 000: short match, end marker or offset-width switch
      uint32_t fields;             // 7 bits of distance, then 2 bits of n
      ZQ_TAKE(kShortDistanceBits + kShortLengthBits, fields);
      const uint32_t distance = fields >> kShortLengthBits;
      const uint32_t n = fields & ((1u << kShortLengthBits) - 1);
      if (distance != 0) {
        lastOffset = distance;
        if (!copyMatch(distance, n + kShortMinLength)) ZQ_FAIL();
        continue;
      }
      if (n == 0) break;
      uint32_t width;
      ZQ_TAKE(n + kOffsetWidthExtraBits, width);
      if (width < kMinOffsetBits || width > kMaxOffsetBits) ZQ_FAIL();
      offsetBits = width;
      continue;
    }
    // 001: zero byte, near copy, raw run or literal-mode switch
    uint32_t v;
    ZQ_TAKE(kSmallCodeBits, v);
    if (v == kZeroByteCode) {
      if (out == limit) ZQ_FAIL();
      *out++ = 0;
      continue;
    }
    if (v >= 2) {  // near copy: one byte from 1..14 back
      if (v - kNearCopyBias > static_cast<size_t>(out - destination) || out == limit) ZQ_FAIL();
      *out = out[-static_cast<ptrdiff_t>(v - kNearCopyBias)];
      ++out;
      continue;
    }
    uint32_t r;
    ZQ_TAKE(1, r);
    if (r) {
      uint32_t more;
      do {
        if (static_cast<size_t>(limit - out) < kRawRunBytes) ZQ_FAIL();
        for (size_t group = 0; group < kRawRunBytes / kStreamWordBytes; ++group) {
          uint32_t word;
          ZQ_TAKE(32, word);
          out[0] = static_cast<uint8_t>(word >> 24);
          out[1] = static_cast<uint8_t>(word >> 16);
          out[2] = static_cast<uint8_t>(word >> 8);
          out[3] = static_cast<uint8_t>(word);
          out += 4;
        }
        ZQ_TAKE(1, more);
      } while (more);
      continue;
    }
    uint32_t x;
    ZQ_TAKE(1, x);
    literalWidth = x ? kEightBitLiteralWidth : kSevenBitLiteralWidth;
    literalBase = 0;
    if (!x) ZQ_TAKE(kLiteralBaseBits, literalBase);
  }
#undef ZQ_GAMMA
#undef ZQ_TAKE
#undef ZQ_NEED
#undef ZQ_FAIL

  {
    std::memset(out, 0, std::min<size_t>(8, static_cast<size_t>(limit - out)));
    const uint32_t written = static_cast<uint32_t>(out - destination);
    if (checksum == 0) return written;
    if (unpackedSize > destinationSize) return 0;
    return blockCheckValue(destination, unpackedSize) == checksum ? written : 0;
  }
failed:
  std::memset(out, 0, std::min<size_t>(8, static_cast<size_t>(limit - out)));
  return 0;
}

}  // namespace

uint32_t decodeBlock(const uint8_t* block, uint8_t* destination) {
  if (!block || !destination) return 0;
  if (!hasBlockMagic(block)) return 0;
  // The length is not known: a well-formed block ends with its end marker.
  return decode<false>(block, SIZE_MAX, destination, readLe32(block + kBlockSizeOffset));
}

uint32_t decodeBlockBounded(const uint8_t* block, size_t blockLength, uint8_t* destination,
                            size_t destinationSize) {
  return decode<true>(block, blockLength, destination, destinationSize);
}
