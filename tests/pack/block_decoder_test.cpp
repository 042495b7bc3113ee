/*
 * Unit tests for the block decoder. Each test builds a stream with BitStream, wraps it in a block,
 * decodes it and compares the result with known bytes. Decoding goes through both the bounded core
 * decodeBlockBounded and decodeBlock, which takes no sizes. decodeBounded is the shared harness:
 * it puts sentinel bytes after the destination, so every test can also tell whether a write went
 * past destinationSize. Valid streams must return their size and exact bytes. Malformed streams
 * must return 0 while staying inside both buffers and keeping the bytes written before the
 * failure.
 */
#include "pack/block_decoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "bit_stream.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Written after the destination; any of these bytes that no longer holds this value shows a write
// past destinationSize.
constexpr uint8_t kSentinel = 0xCD;
constexpr size_t kSentinelCount = 16;

// Outcome of one bounded decode: the returned count (0 on failure), the destination cut back to
// destinationSize, and whether every sentinel survived.
struct Decoded {
  uint32_t result;
  Bytes output;  // the destination, unpackedSize bytes
  bool sentinelsIntact;
};

// Decodes with the bounded core into a destination of destinationSize bytes
// followed by sentinel bytes. The block is copied to a buffer of exactly its
// length, so that a read past it shows under AddressSanitizer.
Decoded decodeBounded(const Bytes& block, size_t destinationSize) {
  const Bytes exact(block);
  Bytes destination(destinationSize + kSentinelCount, kSentinel);
  // Only the first destinationSize bytes are zeroed, so bytes the decoder never wrote read as 0 in
  // the expected outputs of the failure tests.
  std::fill(destination.begin(), destination.begin() + static_cast<long>(destinationSize), 0);
  const uint32_t result =
      decodeBlockBounded(exact.data(), exact.size(), destination.data(), destinationSize);
  // Starts true and is ANDed with each sentinel check, so a single overwritten byte makes it
  // false.
  bool intact = true;
  for (size_t i = destinationSize; i < destination.size(); ++i)
    intact &= destination[i] == kSentinel;
  // The sentinels are dropped only after they are checked, so output compares against exactly
  // destinationSize bytes.
  destination.resize(destinationSize);
  return {result, destination, intact};
}

// Copies the characters without the terminating zero, so "AAAAB" is 5 bytes.
Bytes bytesOf(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

TEST(BlockDecoder, WorkedExampleByteForByte) {
  // Ten header bytes (magic, then size 5 and check value 0x82878780, both little-endian) and two
  // stream words. The 45 stream bits fill the first word, read as 0x20D052A1. They leave one zero
  // bit plus the 12-bit end marker in an all-zero second word.
  const Bytes expectedBlock = {0x5A, 0x51, 0x05, 0x00, 0x00, 0x00, 0x80, 0x87, 0x87,
                               0x82, 0xA1, 0x52, 0xD0, 0x20, 0x00, 0x00, 0x00, 0x00};
  BitStream stream;
  stream
      .literalMode8()  // 001 0000 0 1
      .literal(0x41)   // 1 0100 0001
      .repeatMatch(3)  // 01 00 10: distance 1, the starting lastOffset
      .literal(0x42)   // 1 0100 0010
      .end();          // 000 0000000 00
  // block() must reproduce these bytes exactly, which pins both the bit order inside a word and
  // the byte order of each word.
  EXPECT_EQ(stream.block(5, 0x82878780), expectedBlock);
  EXPECT_EQ(blockCheckValue(bytesOf("AAAAB").data(), 5), 0x82878780u);

  // Exactly unpackedSize bytes, since decodeBlock takes its output size from the header alone.
  Bytes destination(5);
  EXPECT_EQ(decodeBlock(expectedBlock.data(), destination.data()), 5u);
  EXPECT_EQ(destination, bytesOf("AAAAB"));
  EXPECT_EQ(blockUnpackedSize(expectedBlock.data()), 5u);
}

// A stream that writes `prefix` zeros after "AB": "AB" then prefix-2 zeros,
// so that a long match of distance prefix copies from "AB00...".
BitStream& abThenZeros(BitStream& s, uint32_t total) {
  // Writes 'A', 'B' and a zero byte. For total above 4, a repeat match from the starting distance
  // 1 adds total-3 zeros. For example, total 127 gives 3 + 124 = 127 bytes. total-3 is at least 2
  // there, as gamma needs.
  s.literalMode8().literal('A').literal('B').zeroByte();
  if (total > 4) s.repeatMatch(total - 3);  // distance 1: more zeros
  return s;
}

Bytes abZeros(uint32_t total, uint32_t copied) {
  Bytes out(total, 0);
  out[0] = 'A';
  out[1] = 'B';
  // Each pushed byte comes from exactly total positions back, which is what a match of distance
  // total copies.
  for (uint32_t i = 0; i < copied; ++i) out.push_back(out[i]);
  return out;
}

struct ValidCase {
  std::string name;
  std::function<void(BitStream&)> tokens;
  Bytes expected;
};

TEST(BlockDecoder, TokenEdgeCases) {
  Bytes raw512;
  // A byte pattern that differs across the two 256-byte raw groups, so a swapped or repeated group
  // would show.
  for (int i = 0; i < 512; ++i) raw512.push_back(static_cast<uint8_t>(i * 7 + 3));
  const std::vector<ValidCase> cases = {
      {"repeat match before any match uses distance 1",
       [](BitStream& s) { s.literalMode8().literal('x').repeatMatch(3); }, bytesOf("xxxx")},
      {"short match distance 1 length 5",
       [](BitStream& s) { s.literalMode8().literal('a').shortMatch(1, 5); }, bytesOf("aaaaaa")},
      {"short match repeats a pattern longer than its distance",
       [](BitStream& s) { s.literalMode8().literal('a').literal('b').shortMatch(2, 5); },
       bytesOf("abababa")},
      {"long match distance 127, coded length 2 copies 6",
       [](BitStream& s) { abThenZeros(s, 127).longMatch(3, 127, 8, 2); }, abZeros(127, 6)},
      {"long match distance 128, coded length 2 copies 2",
       [](BitStream& s) { abThenZeros(s, 128).longMatch(3, 128, 8, 2); }, abZeros(128, 2)},
      {"long match distance 639 copies at least 3",
       [](BitStream& s) { abThenZeros(s, 639).longMatch((639 >> 8) + 3, 639 & 255, 8, 2); },
       abZeros(639, 3)},
      {"long match distance 14335 copies at least 4",
       [](BitStream& s) { abThenZeros(s, 14335).longMatch((14335 >> 8) + 3, 14335 & 255, 8, 2); },
       abZeros(14335, 4)},
      {"long match distance 65536 copies at least 5",
       [](BitStream& s) { abThenZeros(s, 65536).longMatch((65536 >> 8) + 3, 0, 8, 2); },
       abZeros(65536, 5)},
      {"offset width 8: gamma 4 with low 0 is distance 256",
       [](BitStream& s) { abThenZeros(s, 256).longMatch(4, 0, 8, 2); }, abZeros(256, 2)},
      {"offset width 16: gamma 3 reaches distance 65535",
       [](BitStream& s) { abThenZeros(s, 65535).offsetWidth(2, 16).longMatch(3, 65535, 16, 2); },
       abZeros(65535, 4)},
      {"offset width sent in 4 bits",
       [](BitStream& s) {
         // Width 4: 200 = 12*16 + 8, so the high gamma is 3 + 12 = 15 and the low bits are 8.
         // Distance 200 lies in the band that adds no extra length, so coded length 2 copies 2.
         abThenZeros(s, 200).offsetWidth(1, 4).longMatch(3 + (200 >> 4), 200 & 15, 4, 2);
       },
       abZeros(200, 2)},
      {"7-bit literal wraps with its base",
       [](BitStream& s) { s.literalMode7(0xF0).literal(0x20, 7).literal(0x0F, 7); },
       Bytes{0x10, 0xFF}},
      {"zero byte ignores the literal base",
       [](BitStream& s) { s.literalMode7(0x80).zeroByte().literal(0, 7); }, Bytes{0x00, 0x80}},
      {"near copy leaves lastOffset alone",
       [](BitStream& s) {
         // The short match copies "bc" and sets lastOffset to 2. The near copy of distance 5
         // copies 'a' without touching lastOffset. The repeat match then copies "ca" from 2 back,
         // giving "abcbcaca".
         s.literalMode8()
             .literal('a')
             .literal('b')
             .literal('c')
             .shortMatch(2, 2)
             .nearCopy(5)
             .repeatMatch(2);
       },
       bytesOf("abcbcaca")},
      {"raw run of two groups",
       [&raw512](BitStream& s) {
         // The raw-run switch: the 001 0000 prefix of the literal-mode switches, followed by a 1
         // instead of their 0.
         s.bits(0b001, 3).bits(0, 4).bits(1, 1);
         for (int i = 0; i < 256; ++i) s.bits(raw512[i], 8);
         // A 1 after a group announces another 256 bytes.
         s.bits(1, 1);
         for (int i = 256; i < 512; ++i) s.bits(raw512[i], 8);
         // A 0 ends the run after 512 bytes.
         s.bits(0, 1);
       },
       raw512},
      {"switches hold until the next switch",
       [](BitStream& s) {
         // Each literal follows the mode set last: 1 + 0x40, then 8-bit 0xC0, then 0x7F + 0.
         s.literalMode7(0x40).literal(1, 7).literalMode8().literal(0xC0).literalMode7(0x00).literal(
             0x7F, 7);
       },
       Bytes{0x41, 0xC0, 0x7F}},
      {"empty block", [](BitStream&) {}, Bytes{}},
  };
  for (const ValidCase& c : cases) {
    SCOPED_TRACE(c.name);
    BitStream stream;
    c.tokens(stream);
    // Every valid case ends with the end marker, so the decoder can finish cleanly.
    stream.end();
    const uint32_t size = static_cast<uint32_t>(c.expected.size());
    // The true check value is stored, so success must return size rather than 0.
    const Bytes block = stream.block(size, blockCheckValue(c.expected.data(), size));
    const Decoded bounded = decodeBounded(block, size);
    EXPECT_EQ(bounded.result, size);
    EXPECT_EQ(bounded.output, c.expected);
    EXPECT_TRUE(bounded.sentinelsIntact);
    // An empty vector's data() may be null, which decodeBlock rejects. The spare byte keeps the
    // empty case a real buffer.
    Bytes destination(size + 1);
    EXPECT_EQ(decodeBlock(block.data(), destination.data()), size);
    // Only the first size bytes are compared; the spare byte is not part of the result.
    EXPECT_EQ(Bytes(destination.begin(), destination.begin() + size), c.expected);
  }
}

TEST(BlockDecoder, CheckValue) {
  // 27 bytes: words at 0, 4, ..., 20, then the overlapping word at 23.
  Bytes data(27);
  // Varied byte values, so each word and the overlapping tail word differ.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 37 + 11);
  // A little-endian 32-bit read at byte offset at.
  auto word = [&data](size_t at) {
    return static_cast<uint32_t>(data[at] | data[at + 1] << 8 | data[at + 2] << 16 |
                                 static_cast<uint32_t>(data[at + 3]) << 24);
  };
  uint32_t expected = 0;
  // Each word is added to the sum, then the sum is XORed with that word rotated left by one plus
  // 1. The word at 23 overlaps the one at 20 by one byte.
  for (size_t at : {0, 4, 8, 12, 16, 20, 23}) {
    const uint32_t w = word(at);
    expected += w;
    expected ^= ((w << 1) | (w >> 31)) + 1;
  }
  EXPECT_EQ(blockCheckValue(data.data(), 27), expected);
  // Fewer than 4 bytes hold no word, so the value stays at its start of 0.
  EXPECT_EQ(blockCheckValue(data.data(), 3), 0u);
  EXPECT_EQ(blockCheckValue(data.data(), 0), 0u);
}

TEST(BlockDecoder, CheckValueOutcomes) {
  BitStream stream;
  stream.literalMode8().literal('w').literal('x').literal('y').literal('z').literal('!').end();
  const Bytes text = bytesOf("wxyz!");
  const uint32_t good = blockCheckValue(text.data(), 5);

  // No check value: the count written, whatever the output.
  EXPECT_EQ(decodeBounded(stream.block(5, 0), 5).result, 5u);
  // A wrong check value: 0, with every decoded byte still delivered.
  const Decoded wrong = decodeBounded(stream.block(5, good ^ 1), 5);
  // The decode finished, and the mismatch alone turns the result into 0.
  EXPECT_EQ(wrong.result, 0u);
  EXPECT_EQ(wrong.output, text);
  EXPECT_EQ(decodeBounded(stream.block(5, good), 5).result, 5u);

  // Fewer than 4 bytes have check value 0, so a nonzero field never matches.
  BitStream small;
  small.literalMode8().literal('a').end();
  EXPECT_EQ(decodeBounded(small.block(1, 0), 1).result, 1u);
  EXPECT_EQ(decodeBounded(small.block(1, 0x1234), 1).result, 0u);
}

TEST(BlockDecoder, RejectsMissingMagicAndNullPointers) {
  BitStream stream;
  stream.literalMode8().literal('a').end();
  Bytes block = stream.block(1);
  // Preset to 7, so any write by a refused call would show.
  uint8_t destination[2] = {7, 7};
  EXPECT_EQ(decodeBlock(nullptr, destination), 0u);
  EXPECT_EQ(decodeBlock(block.data(), nullptr), 0u);
  EXPECT_EQ(blockUnpackedSize(nullptr), 0u);
  // Damaging the second magic byte makes both decodeBlock and blockUnpackedSize refuse the block.
  block[1] = 'X';
  EXPECT_EQ(decodeBlock(block.data(), destination), 0u);
  EXPECT_EQ(blockUnpackedSize(block.data()), 0u);
  // Neither refusal touched the destination.
  EXPECT_EQ(destination[0], 7);
}

struct MalformedCase {
  std::string name;
  Bytes block;
  size_t destinationSize;
};

// Adds no end marker and stores check value 0, so each case chooses whether its stream ends.
Bytes blockOf(const std::function<void(BitStream&)>& tokens, uint32_t unpackedSize) {
  BitStream s;
  tokens(s);
  return s.block(unpackedSize);
}

// Streams that break the format: the bounded decoder stays inside both
// buffers and fails with 0.
TEST(BlockDecoder, MalformedStreamsStayInBounds) {
  Bytes tooShort = blockOf([](BitStream& s) { s.literalMode8().literal('a').end(); }, 1);
  // Seven bytes keep the magic and the size but cut the check value, and hold no stream words.
  tooShort.resize(7);
  const std::vector<MalformedCase> cases = {
      {"header cut short", tooShort, 1},
      {"stream without an end marker",
       blockOf([](BitStream& s) { s.literalMode8().literal('a').literal('b'); }, 64), 64},
      {"no stream words at all", blockOf([](BitStream&) {}, 4), 4},
      {"more output than the unpacked size",
       blockOf([](BitStream& s) { s.literalMode8().literal('a').literal('b').literal('c').end(); },
               2),
       2},
      {"more output than the destination holds",
       blockOf([](BitStream& s) { s.literalMode8().literal('a').literal('b').literal('c').end(); },
               3),
       2},
      {"match longer than the room left",
       blockOf([](BitStream& s) { s.literalMode8().literal('a').repeatMatch(40).end(); }, 8), 8},
      {"long match of distance 0",
       blockOf([](BitStream& s) { s.literalMode8().literal('a').longMatch(3, 0, 8, 8).end(); }, 16),
       16},
      {"short match reaching before the output",
       blockOf([](BitStream& s) { s.literalMode8().literal('a').shortMatch(5, 2).end(); }, 8), 8},
      {"near copy reaching before the output",
       blockOf([](BitStream& s) { s.literalMode8().literal('a').nearCopy(3).end(); }, 8), 8},
      {"repeat match with nothing written",
       blockOf([](BitStream& s) { s.repeatMatch(2).end(); }, 8), 8},
      {"long match distance beyond 32 bits",
       blockOf(
           [](BitStream& s) {
             // 31-bit offsets with a high gamma of 0xFFFFFFF: subtracting 3 and shifting left by
             // 31 gives a distance far beyond 32 bits.
             s.literalMode8().literal('a').offsetWidth(2, 31).longMatch(0xFFFFFFF, 0, 31, 2).end();
           },
           8),
       8},
      {"offset width 0",
       blockOf([](BitStream& s) { s.offsetWidth(1, 0).literalMode8().literal('a').end(); }, 1), 1},
      {"offset width 40",
       blockOf([](BitStream& s) { s.offsetWidth(3, 40).literalMode8().literal('a').end(); }, 1), 1},
      {"plain literal before any literal-mode switch",
       blockOf([](BitStream& s) { s.literal(0x41, 8).end(); }, 1), 1},
      {"gamma number beyond 32 bits",
       blockOf(
           [](BitStream& s) {
             // The prefix 01 opens a match. Forty pairs of data bit 1 and continue bit 1 make a
             // gamma number of more than 40 bits before 0,0 ends it.
             s.literalMode8().literal('a').bits(0b01, 2);
             for (int i = 0; i < 40; ++i) s.bits(0b11, 2);
             s.bits(0, 2).end();
           },
           8),
       8},
      {"raw run without room for its 256 bytes",
       blockOf(
           [](BitStream& s) {
             // A complete 256-byte group, but both the destination and the unpacked size allow
             // only 255.
             s.bits(0b001, 3).bits(0, 4).bits(1, 1);
             for (int i = 0; i < 256; ++i) s.bits(i, 8);
             s.bits(0, 1).end();
           },
           255),
       255},
      {"raw run cut off by the end of the block",
       blockOf(
           [](BitStream& s) {
             // Only 100 of the 256 raw bytes follow and no end marker is written, so the stream
             // runs out inside the group.
             s.bits(0b001, 3).bits(0, 4).bits(1, 1);
             for (int i = 0; i < 100; ++i) s.bits(i, 8);
           },
           256),
       256},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded decoded = decodeBounded(c.block, c.destinationSize);
    // Every case fails with 0, whatever was written before the failure.
    EXPECT_EQ(decoded.result, 0u);
    EXPECT_TRUE(decoded.sentinelsIntact);
  }
}

TEST(BlockDecoder, FailedStreamKeepsWhatWasDecoded) {
  // The short match reaches 9 back when only 2 bytes exist, and there is no end marker.
  const Bytes block =
      blockOf([](BitStream& s) { s.literalMode8().literal('o').literal('k').shortMatch(9, 2); }, 6);
  const Decoded decoded = decodeBounded(block, 6);
  EXPECT_EQ(decoded.result, 0u);
  // "ok" stays where it was written, and the rest keeps the harness's zeros.
  EXPECT_EQ(decoded.output, (Bytes{'o', 'k', 0, 0, 0, 0}));
}

TEST(BlockDecoder, NoBytesBeyondTheLastTokenOnFailure) {
  // A far copy may write ahead of its end; a failure right after it must
  // leave zeros there, not copied bytes.
  const Bytes block = blockOf(
      [](BitStream& s) {
        s.literalMode8();
        for (char c : std::string("abcdefghij")) s.literal(static_cast<uint8_t>(c));
        // The first match copies "ab" from 10 back. The second reaches 100 back with only 12 bytes
        // written and fails.
        s.shortMatch(10, 2).shortMatch(100, 2);
      },
      32);
  const Decoded decoded = decodeBounded(block, 32);
  EXPECT_EQ(decoded.result, 0u);
  Bytes expected = bytesOf("abcdefghijab");
  // Twelve good bytes, then zeros to 32; no bytes copied ahead may stay beyond the last good
  // token.
  expected.resize(32, 0);
  EXPECT_EQ(decoded.output, expected);
}

TEST(BlockDecoder, UnpackedSizeBeyondDestination) {
  // Decoding stops at the destination's end; an unverifiable check value fails.
  BitStream s;
  s.literalMode8().literal('a').literal('b').end();
  // The header claims 100 bytes but the destination holds 2. With check value 0 there is nothing
  // to verify, so the 2 decoded bytes count.
  EXPECT_EQ(decodeBounded(s.block(100, 0), 2).result, 2u);
  // Now the check value cannot be computed over all 100 claimed bytes, so the result is 0.
  EXPECT_EQ(decodeBounded(s.block(100, 0x5555), 2).result, 0u);
}

}  // namespace
