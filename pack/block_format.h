// The pack file and the compressed block as bytes and bits: one place for
// the numbers both sides must agree on. The decoder and the pack reader read
// by them, zpack's encoder and pack writer write by them, and the tests and
// fuzz targets build and take apart packs and blocks with them.
// docs/block-format.md describes the same format in prose and tables.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------- numbers

// Every multi-byte number of a pack or block is a 32-bit little-endian
// value, read and written byte by byte: block words lie at offsets that are
// not multiples of 4.
[[gnu::always_inline]] inline uint32_t readLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline void writeLe32(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// ---------------------------------------------------------------- pack member

// A pack is members back to back, each this header and then storedSize
// payload bytes. Equal sizes mark a stored member (the payload is the data);
// any other member's payload is one compressed block.
constexpr size_t kMemberHeaderSize = 8;

struct MemberHeader {
  uint32_t unpackedSize;  // bytes of the member's data
  uint32_t storedSize;    // payload bytes after the header
};

inline MemberHeader parseMemberHeader(const uint8_t* header) {
  return MemberHeader{readLe32(header), readLe32(header + 4)};
}

inline void writeMemberHeader(uint8_t* header, MemberHeader member) {
  writeLe32(header, member.unpackedSize);
  writeLe32(header + 4, member.storedSize);
}

inline bool isStoredMember(MemberHeader member) {
  return member.storedSize == member.unpackedSize;
}

// ---------------------------------------------------------------- block header

// "ZQ", the unpacked size, the check value (0: none), then the stream words.
constexpr uint8_t kBlockMagic0 = 0x5A;  // 'Z'
constexpr uint8_t kBlockMagic1 = 0x51;  // 'Q'
constexpr size_t kBlockSizeOffset = 2;
constexpr size_t kBlockCheckOffset = 6;
constexpr size_t kBlockHeaderSize = 10;
// The stream is whole 32-bit words, each read from bit 31 down.
constexpr size_t kStreamWordBytes = 4;

[[gnu::always_inline]] inline bool hasBlockMagic(const uint8_t* block) {
  return block[0] == kBlockMagic0 && block[1] == kBlockMagic1;
}

// ---------------------------------------------------------------- tokens

// Every token starts with one of four prefixes, read from the top bit down:
//
//   1    plain literal: literalWidth bits, plus literalBase, modulo 256
//   01   gamma g; g == 2: repeat match, gamma length, at lastOffset
//                 g >= 3: long match, offsetBits low bits of the distance,
//                 then gamma (length - LongMatchBonus (distance))
//   000  7-bit distance, 2-bit n; distance != 0: short match of n + 2 bytes
//                 distance 0, n 0: end marker
//                 distance 0, n 1..3: offset-width switch, n + 3 bits of width
//   001  4-bit code; 1: zero byte; 2..15: near copy of one byte from code - 1
//                 back; 0: one bit r; r 1: raw run, groups of 256 bytes of 8
//                 bits, each followed by a bit saying whether another comes;
//                 r 0: literal-mode switch, one bit x; x 1: 8-bit literals;
//                 x 0: 7-bit literals above an 8-bit base
constexpr uint32_t kLiteralPrefix = 0b1;
constexpr int kLiteralPrefixBits = 1;
constexpr uint32_t kMatchPrefix = 0b01;
constexpr int kMatchPrefixBits = 2;
constexpr uint32_t kShortPrefix = 0b000;
constexpr uint32_t kSmallPrefix = 0b001;
constexpr int kThreeBitPrefixBits = 3;

// Matches after 01: the first gamma number tells them apart and carries the
// distance's high part as g - kLongMatchGammaBase.
constexpr uint32_t kRepeatMatchGamma = 2;
constexpr uint32_t kLongMatchGammaBase = 3;

// After 000.
constexpr int kShortDistanceBits = 7;
constexpr uint32_t kMaxShortDistance = (1u << kShortDistanceBits) - 1;  // 127
constexpr int kShortLengthBits = 2;
constexpr uint32_t kShortMinLength = 2;   // so 2..5
constexpr int kOffsetWidthExtraBits = 3;  // the width has n + 3 bits

// After 001.
constexpr int kSmallCodeBits = 4;
constexpr uint32_t kZeroByteCode = 1;
constexpr uint32_t kNearCopyBias = 1;  // code 2..15 copies from code - 1 back
constexpr uint32_t kMaxNearDistance = (1u << kSmallCodeBits) - 1 - kNearCopyBias;  // 14
constexpr uint32_t kRawRunBytes = 256;  // bytes per group of a raw run
constexpr uint32_t kSevenBitLiteralWidth = 7;
constexpr uint32_t kEightBitLiteralWidth = 8;
constexpr int kLiteralBaseBits = 8;

// ---------------------------------------------------------------- state and limits

// Every block starts with these, whatever an earlier block switched to.
constexpr uint32_t kInitialOffsetBits = 8;
constexpr uint32_t kInitialLastOffset = 1;
// An offset-width switch outside these breaks the stream.
constexpr uint32_t kMinOffsetBits = 1;
constexpr uint32_t kMaxOffsetBits = 31;

// ---------------------------------------------------------------- distance bonus

// A long match's length is sent less a bonus that depends on its distance:
// distances below `below` get `bonus`, farther ones kFarDistanceBonus. Near
// distances take the largest bonus because a short match already serves
// lengths up to 5 there.
struct DistanceBonus {
  uint32_t below;
  uint32_t bonus;
};
constexpr std::array<DistanceBonus, 4> kDistanceBonuses{{
    {128, 4},
    {639, 0},
    {14335, 1},
    {65536, 2},
}};
constexpr uint32_t kFarDistanceBonus = 3;

// The farthest distance at which a long match of 2 bytes can be sent (its
// bonus is 0): 638.
constexpr uint32_t kMaxTwoByteLongMatchDistance = kDistanceBonuses[1].below - 1;

// Written out rather than looped: the decoder calls it for every long match.
constexpr uint32_t LongMatchBonus(uint64_t distance) {
  return distance < kDistanceBonuses[0].below   ? kDistanceBonuses[0].bonus
         : distance < kDistanceBonuses[1].below ? kDistanceBonuses[1].bonus
         : distance < kDistanceBonuses[2].below ? kDistanceBonuses[2].bonus
         : distance < kDistanceBonuses[3].below ? kDistanceBonuses[3].bonus
                                                : kFarDistanceBonus;
}
