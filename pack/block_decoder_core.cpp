// The block decoder's core: one forward pass over the bit stream, straight
// into the destination, with no allocation and no tables. The build compiles
// this file once for each instruction set it offers, each copy in a namespace
// of its own (ZORVEX_DECODER_VARIANT; see block_decoder_variants.h).
#include <algorithm>
#include <bit>
#include <cstring>

#include "pack/block_decoder_variants.h"

namespace {

uint32_t rotateLeft1(uint32_t w) {
  return w << 1 | w >> 31;
}

void mixWord(uint32_t& sum, uint32_t w) {
  sum += w;
  sum ^= rotateLeft1(w) + 1;
}

// Running check value: the words from `from` on are mixed in while they lie
// wholly below `end`; returns the position of the first word not mixed. Each
// word costs an add and an exclusive or in a chain that nothing shortens;
// four words a step keep the loop's own work off that chain.
const uint8_t* mixWords(uint32_t& sum, const uint8_t* from, const uint8_t* end) {
  for (; end - from >= 16; from += 16) {
    const uint32_t w0 = readLe32(from), w1 = readLe32(from + 4), w2 = readLe32(from + 8),
                   w3 = readLe32(from + 12);
    mixWord(sum, w0);
    mixWord(sum, w1);
    mixWord(sum, w2);
    mixWord(sum, w3);
  }
  for (; end - from >= 4; from += 4) mixWord(sum, readLe32(from));
  return from;
}

// Copies may store up to this many bytes past their end (wide steps that
// run over); the next token overwrites them, and the decoder clears what is
// left of them when it stops.
constexpr size_t kOverrun = 32;
// The check value is taken in the same pass, over the output a little behind
// the output position, while those bytes are still in the cache.
constexpr size_t kCheckStep = 256;
// The end marker's bits, the least a well-formed stream holds after any
// token boundary, and the least gamma number.
constexpr int kEndMarkerBits = kThreeBitPrefixBits + kShortDistanceBits + kShortLengthBits;
constexpr int kMinGammaBits = 2;
// A short match's fields: 7 bits of distance, then 2 bits of n.
constexpr int kShortFieldBits = kShortDistanceBits + kShortLengthBits;
static_assert(kZeroByteCode == kNearCopyBias);  // the zero byte is a copy from 0 back

void copy8(uint8_t* to, const uint8_t* from) {
  uint64_t chunk;
  std::memcpy(&chunk, from, 8);
  std::memcpy(to, &chunk, 8);
}

void copy16(uint8_t* to, const uint8_t* from) {
  uint8_t chunk[16];
  std::memcpy(chunk, from, 16);
  std::memcpy(to, chunk, 16);
}

// Stores v's bytes from the most significant down: the order in which a
// raw run's stream bits become bytes. On a little-endian machine that is
// one store of the bytes swapped (the masks below make one instruction).
void store64BigEndian(uint8_t* to, uint64_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    v = v >> 32 | v << 32;
    v = (v & 0xFFFF0000FFFF0000u) >> 16 | (v & 0x0000FFFF0000FFFFu) << 16;
    v = (v & 0xFF00FF00FF00FF00u) >> 8 | (v & 0x00FF00FF00FF00FFu) << 8;
    std::memcpy(to, &v, 8);
  } else {
    for (int i = 0; i < 8; ++i) to[i] = static_cast<uint8_t>(v >> (56 - 8 * i));
  }
}

// The first `distance` (1 to 7) bytes at from, repeated over 8 bytes in
// memory order. The 8 bytes at from are read at once (those past the pattern
// lie inside the destination and count for nothing), and the pattern is
// doubled in the register until it fills it.
uint64_t repeatedPattern(const uint8_t* from, size_t distance) {
  if constexpr (std::endian::native == std::endian::little) {
    uint64_t pattern;
    std::memcpy(&pattern, from, 8);
    const unsigned width = 8 * static_cast<unsigned>(distance);  // 8 to 56 bits
    pattern &= (uint64_t{1} << width) - 1;
    pattern |= pattern << width;
    pattern |= 2 * width < 64 ? pattern << (2 * width) : 0;
    pattern |= 4 * width < 64 ? pattern << (4 * width) : 0;
    return pattern;
  } else {
    uint8_t bytes[8];
    for (size_t i = 0; i < 8; ++i) bytes[i] = from[i % distance];
    uint64_t pattern;
    std::memcpy(&pattern, bytes, 8);
    return pattern;
  }
}

// LongMatchBonus without branches (a long match's distance is as good as
// random): the nearest band's bonus, or the next band's plus the steps of the
// bands the distance reaches.
constexpr uint32_t longMatchBonusBranchFree(uint64_t distance) {
  constexpr auto& b = kDistanceBonuses;
  uint32_t bonus = distance < b[0].below ? b[0].bonus : b[1].bonus;
  bonus += (distance >= b[1].below) * (b[2].bonus - b[1].bonus);
  bonus += (distance >= b[2].below) * (b[3].bonus - b[2].bonus);
  bonus += (distance >= b[3].below) * (kFarDistanceBonus - b[3].bonus);
  return bonus;
}
constexpr bool bonusesAgreeAtEveryBandEdge() {
  for (const DistanceBonus& band : kDistanceBonuses) {
    for (uint64_t distance : {uint64_t{band.below} - 1, uint64_t{band.below}}) {
      if (longMatchBonusBranchFree(distance) != LongMatchBonus(distance)) return false;
    }
  }
  return longMatchBonusBranchFree(1) == LongMatchBonus(1) &&
         longMatchBonusBranchFree(UINT32_MAX) == LongMatchBonus(UINT32_MAX);
}
static_assert(bonusesAgreeAtEveryBandEdge());

// A copy that ends less than kOverrun bytes before the limit: nothing is
// stored past its end. (The last token of a block often is a long copy.)
[[gnu::noinline]] uint8_t* copyNearLimit(uint8_t* out, size_t distance, size_t length) {
  const uint8_t* from = out - distance;
  uint8_t* const end = out + length;
  if (distance == 1) {
    std::memset(out, out[-1], length);
    return end;
  }
  if (distance >= 8) {
    for (; end - out >= 8; out += 8, from += 8) copy8(out, from);
  }
  while (out < end) *out++ = *from++;
  return out;
}

// Copies length bytes from distance back (both checked: the distance reaches
// no further back than the destination, the length fits before limit), with
// the results of a copy byte by byte: a copy longer than its distance repeats
// the last distance bytes. Away from the limit it goes in the widest steps
// the distance allows and may run over by up to kOverrun - 1 bytes. Returns
// the new output position.
[[gnu::always_inline]] inline uint8_t* copyMatch(uint8_t* out, size_t distance, size_t length,
                                                 const uint8_t* limit) {
  uint8_t* const end = out + length;
  if (static_cast<size_t>(limit - end) < kOverrun) return copyNearLimit(out, distance, length);
  const uint8_t* from = out - distance;
  if (distance >= 16) {
    // Each step reads only bytes written before it. Most matches are short:
    // two steps without a test, then a loop for the rest.
    copy16(out, from);
    copy16(out + 16, from + 16);
    if (length > 32) {
      out += 32;
      from += 32;
      do {
        copy16(out, from);
        out += 16;
        from += 16;
      } while (out < end);
    }
  } else if (distance >= 8 || distance >= length) {
    do {
      copy8(out, from);
      out += 8;
      from += 8;
    } while (out < end);
  } else {
    // A distance below 8 repeats a pattern of `distance` bytes. It is made
    // once, 8 bytes long, and stored again and again, each time moved on by
    // the most whole patterns that fit in 8 bytes; the copy reads nothing it
    // has just stored, which would make the processor wait.
    const uint64_t pattern = repeatedPattern(from, distance);
    const size_t advance = distance >= 5 ? distance : distance >= 3 ? 2 * distance : 8;
    for (; out < end; out += advance) std::memcpy(out, &pattern, 8);
  }
  return end;
}

// The decoder. With the block's length known (lengthKnown), words are loaded
// ahead while fewer than 32 bits are held, which saves a test per field;
// without it a word is loaded only when a field needs its bits, so that a
// well-formed block is read exactly up to the word holding its end marker.
template <bool lengthKnown>
uint32_t decodeStream(const uint8_t* block, size_t blockLength, uint8_t* destination,
                      size_t destinationSize) {
  if (!block || !destination || blockLength < kBlockHeaderSize) return 0;
  if (!hasBlockMagic(block)) return 0;
  const uint32_t unpackedSize = readLe32(block + kBlockSizeOffset);
  const uint32_t checksum = readLe32(block + kBlockCheckOffset);

  // Bit reader. bits holds the unread stream bits left-aligned (the next bit
  // is bit 63); count of them are valid and the rest are 0. wordBytesLeft
  // counts the block bytes not yet loaded.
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

  // The check value so far covers the words below checked; it is carried on
  // whenever the output has run kCheckStep bytes ahead (never, when there is
  // nothing to check: a check value of 0, or a block larger than the
  // destination, which fails whatever it holds).
  const bool checking = checksum != 0 && unpackedSize <= destinationSize;
  uint32_t sum = 0;
  const uint8_t* checked = destination;
  // Where the output must reach for the next step (never, without a check).
  uintptr_t checkAt =
      checking ? reinterpret_cast<uintptr_t>(destination) + kCheckStep : UINTPTR_MAX;

// Every malformed stream leaves through here.
#define ZQ_FAIL() goto failed
// Loads the next word when fewer than n (1..32) bits are held. With the
// block's length known only words inside the block are loaded; without it
// the caller makes sure that a well-formed stream still holds n bits from
// here, so that the word is there.
#define ZQ_TOPUP(n)                                                            \
  do {                                                                         \
    if (count < static_cast<int>(n) && (!lengthKnown || wordBytesLeft >= 4)) { \
      bits |= static_cast<uint64_t>(readLe32(stream)) << (32 - count);         \
      stream += 4;                                                             \
      if constexpr (lengthKnown) wordBytesLeft -= 4;                           \
      count += 32;                                                             \
    }                                                                          \
  } while (0)
// Makes sure n (1..32) bits are held.
#define ZQ_NEED(n)                        \
  do {                                    \
    if constexpr (lengthKnown) {          \
      if (count < static_cast<int>(n)) {  \
        if (wordBytesLeft < 4) ZQ_FAIL(); \
        ZQ_TOPUP(n);                      \
      }                                   \
    } else {                              \
      ZQ_TOPUP(n);                        \
    }                                     \
  } while (0)
// Takes n (1..32) bits, most significant first, into value.
#define ZQ_TAKE(n, value)                              \
  do {                                                 \
    ZQ_NEED(n);                                        \
    value = static_cast<uint32_t>(bits >> (64 - (n))); \
    bits <<= (n);                                      \
    count -= static_cast<int>(n);                      \
  } while (0)
// Interleaved gamma number: data bit, continue bit, ... from v = 1. When the
// whole code lies in the held bits it is read at once: the continue bits sit
// at the even bit positions, the first 0 among them ends the code (the one
// of pair k lies 2k - 1 bits below the top, so the code is one bit longer
// than that distance), and the data bits at the odd positions are gathered
// by halving steps.
#define ZQ_GAMMA(value)                                                              \
  do {                                                                               \
    const uint64_t stops_ = ~bits & 0x5555555555555555u;                             \
    const int length_ = std::countl_zero(stops_ | 1) + 1; /* 64: no stop held */     \
    if (length_ <= 16 && length_ <= count) {                                         \
      /* Most codes are short: their data bits lie in the top 16 bits. */            \
      uint32_t data_ = static_cast<uint32_t>(bits >> 49) & 0x5555u;                  \
      data_ = (data_ | data_ >> 1) & 0x3333u;                                        \
      data_ = (data_ | data_ >> 2) & 0x0F0Fu;                                        \
      data_ = (data_ | data_ >> 4) & 0x00FFu;                                        \
      const int pairs_ = length_ / 2;                                                \
      value = 1u << pairs_ | data_ >> (8 - pairs_);                                  \
      bits <<= length_;                                                              \
      count -= length_;                                                              \
    } else if (length_ <= 62 && length_ <= count) {                                  \
      uint64_t data_ = (bits >> 1) & 0x5555555555555555u;                            \
      data_ = (data_ | data_ >> 1) & 0x3333333333333333u;                            \
      data_ = (data_ | data_ >> 2) & 0x0F0F0F0F0F0F0F0Fu;                            \
      data_ = (data_ | data_ >> 4) & 0x00FF00FF00FF00FFu;                            \
      data_ = (data_ | data_ >> 8) & 0x0000FFFF0000FFFFu;                            \
      data_ = (data_ | data_ >> 16) & 0x00000000FFFFFFFFu;                           \
      const int pairs_ = length_ / 2;                                                \
      value = static_cast<uint32_t>(uint64_t{1} << pairs_ | data_ >> (32 - pairs_)); \
      bits <<= length_;                                                              \
      count -= length_;                                                              \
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

// Copies length bytes from distance back, byte by byte in meaning.
#define ZQ_COPY(distance, length)                                                              \
  do {                                                                                         \
    const uint64_t distance_ = (distance), length_ = (length);                                 \
    if (distance_ - 1 >= static_cast<size_t>(out - destination)) ZQ_FAIL();                    \
    if (length_ > static_cast<size_t>(limit - out)) ZQ_FAIL();                                 \
    out = copyMatch(out, static_cast<size_t>(distance_), static_cast<size_t>(length_), limit); \
  } while (0)

  for (;;) {
    if (reinterpret_cast<uintptr_t>(out) >= checkAt) {
      checked = mixWords(sum, checked, out);
      checkAt = reinterpret_cast<uintptr_t>(out) + kCheckStep;
    }
    // Every token starts with a prefix of up to 3 bits; a stream that ends
    // with fewer lacks its end marker. Without the block's length, a word
    // may be loaded while fewer than 12 bits are held: a well-formed stream
    // has at least the end marker's 12 bits left.
    if constexpr (lengthKnown) {
      ZQ_TOPUP(32);
      if (count < 3) ZQ_FAIL();
    } else {
      ZQ_TOPUP(kEndMarkerBits);
    }
    if (bits >> 63) {  // 1: plain literals, taken in a run while they last
      if (literalWidth == 0) ZQ_FAIL();
      const int taken = static_cast<int>(literalWidth) + kLiteralPrefixBits;
      const int dropped = 64 - static_cast<int>(literalWidth);
      const uint8_t base = static_cast<uint8_t>(literalBase);
      for (;;) {
        // Without the block's length: a well-formed stream holds this
        // literal and the end marker at least.
        if constexpr (!lengthKnown) ZQ_TOPUP(taken + kEndMarkerBits);
        if (count >= 3 * taken && static_cast<size_t>(limit - out) >= kOverrun) {
          // Three literals' worth of bits at once, without a branch: all
          // three bytes are stored, and the output moves on past those
          // that the stream really holds as literals (the first, and each
          // next one while the run goes on).
          const uint64_t second = bits << taken;
          const uint64_t third = second << taken;
          out[0] = static_cast<uint8_t>((bits << 1 >> dropped) + base);
          out[1] = static_cast<uint8_t>((second << 1 >> dropped) + base);
          out[2] = static_cast<uint8_t>((third << 1 >> dropped) + base);
          const int more = static_cast<int>(second >> 63);
          const int literals = 1 + more + (more & static_cast<int>(third >> 63));
          out += literals;
          bits <<= taken * literals;
          count -= taken * literals;
          if (literals < 3) break;  // the run has ended
        } else {
          if (out == limit) ZQ_FAIL();
          if (count < taken) {
            if constexpr (lengthKnown) ZQ_FAIL();  // the top-up has already taken all
            ZQ_TOPUP(taken);
          }
          *out++ = static_cast<uint8_t>((bits << 1 >> dropped) + base);
          bits <<= taken;
          count -= taken;
        }
        if (!(bits >> 63)) break;
        if constexpr (lengthKnown) ZQ_TOPUP(32);  // as before the first
      }
      continue;
    }
    const uint32_t prefix = static_cast<uint32_t>(bits >> 61);
    if (prefix >= 2) {  // 01: repeat match or long match
      bits <<= kMatchPrefixBits;
      count -= kMatchPrefixBits;
      // Without the block's length: what a well-formed stream still holds
      // from here on, at the least, is a gamma number (2 bits) and the end
      // marker (12), and before that the other fields of the token.
      if constexpr (!lengthKnown) ZQ_TOPUP(2 * kMinGammaBits + kEndMarkerBits);
      // The first gamma number is 2 (the repeat match) exactly when its
      // code is 0 0: told from the bits themselves, the branch does not
      // wait for the number.
      static_assert(kRepeatMatchGamma == 2);
      if (bits >> (64 - kMinGammaBits) == 0 && count >= kMinGammaBits) {
        bits <<= kMinGammaBits;
        count -= kMinGammaBits;
        uint32_t length;
        ZQ_TOPUP(lengthKnown ? 32 : kMinGammaBits + kEndMarkerBits);
        ZQ_GAMMA(length);
        ZQ_COPY(lastOffset, length);
        continue;
      }
      // Any other code gives 3 or more (a stream too short for 0 0 fails).
      uint32_t high;
      ZQ_GAMMA(high);
      uint32_t low, coded;
      ZQ_TAKE(offsetBits, low);
      const uint64_t distance =
          (static_cast<uint64_t>(high - kLongMatchGammaBase) << offsetBits) + low;
      if (distance > UINT32_MAX) ZQ_FAIL();
      ZQ_TOPUP(lengthKnown ? 32 : kMinGammaBits + kEndMarkerBits);
      ZQ_GAMMA(coded);
      lastOffset = static_cast<uint32_t>(distance);
      ZQ_COPY(distance, static_cast<uint64_t>(coded) + longMatchBonusBranchFree(distance));
      continue;
    }
    bits <<= kThreeBitPrefixBits;
    count -= kThreeBitPrefixBits;
    {
      // 000 with a distance: short match of 2 to 5 bytes; 001 with a code
      // from 1: zero byte or near copy of 1 byte. Together a quarter of the
      // tokens of typical data, and as likely as each other: they share one
      // path, their fields chosen without a branch, so that the 000 / 001
      // prefix costs no mispredicted branch. Each is a copy of length bytes
      // from distance back; the zero byte copies from a word of zeros.
      const bool isShort = prefix == kShortPrefix;
      const uint32_t fields = static_cast<uint32_t>(bits >> (64 - kShortFieldBits));
      const uint32_t code = static_cast<uint32_t>(bits >> (64 - kSmallCodeBits));
      const uint32_t shortDistance = fields >> kShortLengthBits;
      if ((isShort ? shortDistance : code) != 0) {
        const int used = isShort ? kShortFieldBits : kSmallCodeBits;
        if (count < used) ZQ_FAIL();
        bits <<= used;
        count -= used;
        const size_t distance = isShort ? shortDistance : code - kNearCopyBias;
        const size_t length =
            isShort ? (fields & ((1u << kShortLengthBits) - 1)) + kShortMinLength : 1;
        lastOffset = isShort ? shortDistance : lastOffset;
        if (distance > static_cast<size_t>(out - destination)) ZQ_FAIL();
        if (length > static_cast<size_t>(limit - out)) ZQ_FAIL();
        static constexpr uint8_t kZeros[8] = {};
        const uint8_t* const from = distance ? out - distance : kZeros;
        if ((distance >= length || distance == 0) && static_cast<size_t>(limit - out) >= 8) {
          // One 8-byte step: it reads only bytes written before it.
          copy8(out, from);
          out += length;
        } else if (distance == 0) {
          *out++ = 0;
        } else {
          out = copyMatch(out, distance, length, limit);
        }
        continue;
      }
    }
    if (prefix == kShortPrefix) {  // 000 with distance 0: end marker or offset-width switch
      uint32_t fields;
      ZQ_TAKE(kShortFieldBits, fields);
      const uint32_t n = fields & ((1u << kShortLengthBits) - 1);
      if (n == 0) break;
      uint32_t width;
      ZQ_TAKE(n + kOffsetWidthExtraBits, width);
      if (width < kMinOffsetBits || width > kMaxOffsetBits) ZQ_FAIL();
      offsetBits = width;
      continue;
    }
    // 001 with code 0, then one bit: raw run (1) or literal-mode switch (0).
    uint32_t codeAndRun;
    ZQ_TAKE(kSmallCodeBits + 1, codeAndRun);
    if (codeAndRun & 1) {
      uint32_t more;
      do {
        if (static_cast<size_t>(limit - out) < kRawRunBytes) ZQ_FAIL();
        if (!lengthKnown || wordBytesLeft >= kRawRunBytes) {
          // The whole group is in the block: 64 stream bits make 8 bytes,
          // and as many bits are loaded as are taken.
          for (size_t group = 0; group < kRawRunBytes / 8; ++group) {
            const uint64_t next =
                static_cast<uint64_t>(readLe32(stream)) << 32 | readLe32(stream + 4);
            stream += 8;
            store64BigEndian(out, bits | next >> count);
            bits = count ? next << (64 - count) : 0;
            out += 8;
          }
          wordBytesLeft -= kRawRunBytes;
        } else {
          // The block ends inside the group: the bytes go out as far as
          // the stream reaches.
          for (size_t group = 0; group < kRawRunBytes / kStreamWordBytes; ++group) {
            uint32_t word;
            ZQ_TAKE(32, word);
            out[0] = static_cast<uint8_t>(word >> 24);
            out[1] = static_cast<uint8_t>(word >> 16);
            out[2] = static_cast<uint8_t>(word >> 8);
            out[3] = static_cast<uint8_t>(word);
            out += 4;
          }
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
#undef ZQ_COPY
#undef ZQ_GAMMA
#undef ZQ_TAKE
#undef ZQ_NEED
#undef ZQ_TOPUP
#undef ZQ_FAIL

  {
    std::memset(out, 0, std::min(kOverrun, static_cast<size_t>(limit - out)));
    const uint32_t written = static_cast<uint32_t>(out - destination);
    if (!checking) return checksum == 0 ? written : 0;
    // The rest of the check value: the words up to the block's unpacked size
    // (which the stream may not have filled), then the last partial word.
    if (unpackedSize < 4) return 0;
    const uint8_t* const whole = destination + unpackedSize;
    checked = mixWords(sum, checked, whole);
    if (checked < whole) mixWords(sum, whole - 4, whole);
    return sum == checksum ? written : 0;
  }
failed:
  std::memset(out, 0, std::min(kOverrun, static_cast<size_t>(limit - out)));
  return 0;
}

}  // namespace

namespace ZORVEX_DECODER_VARIANT {

uint32_t checkValue(const uint8_t* data, size_t n) {
  if (n < 4) return 0;
  uint32_t sum = 0;
  const uint8_t* const end = data + n;
  // The words that fit, then the last four bytes once more if a part is left.
  if (mixWords(sum, data, end) < end) mixWords(sum, end - 4, end);
  return sum;
}

uint32_t decode(const uint8_t* block, uint8_t* destination) {
  if (!block || !destination) return 0;
  if (!hasBlockMagic(block)) return 0;
  // The length is not known: a well-formed block ends with its end marker.
  return decodeStream<false>(block, SIZE_MAX, destination, readLe32(block + kBlockSizeOffset));
}

uint32_t decodeBounded(const uint8_t* block, size_t blockLength, uint8_t* destination,
                       size_t destinationSize) {
  return decodeStream<true>(block, blockLength, destination, destinationSize);
}

}  // namespace ZORVEX_DECODER_VARIANT
