// The decoder against the reference decoder kept in reference_decoder.cpp:
// on well-formed streams, damaged streams and plain noise, both entry points
// of every variant of the decoder this processor runs must give the
// reference's result and leave the destination, and the sentinel bytes after
// it, exactly as the reference does.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "bit_stream.h"
#include "pack/block_decoder.h"
#include "pack/block_decoder_variants.h"
#include "reference_decoder.h"
#include "tools/zpack/block_encoder.h"
#include "tools/zpack/sample_data.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kSentinel = 0xCD;
constexpr size_t kSentinelCount = 16;

struct Outcome {
  uint32_t result;
  Bytes destination;  // destinationSize bytes, then the sentinels
};

// The destination starts as zeros followed by sentinels; the block is copied
// to a buffer of exactly its length so that a read past it shows under
// AddressSanitizer.
template <typename Decode>
Outcome run(const Bytes& block, size_t destinationSize, Decode decode) {
  const Bytes exact(block);
  Bytes destination(destinationSize + kSentinelCount, kSentinel);
  std::fill_n(destination.begin(), destinationSize, 0);
  const uint32_t result = decode(exact.data(), exact.size(), destination.data(), destinationSize);
  return {result, destination};
}

// The variant under test.
const BlockDecoderVariant* variant = nullptr;

Outcome boundedOf(const Bytes& block, size_t destinationSize) {
  return run(block, destinationSize, variant->decodeBounded);
}

Outcome referenceBoundedOf(const Bytes& block, size_t destinationSize) {
  return run(block, destinationSize, reference::decodeBlockBounded);
}

// Holds the decoder to the reference on one block: the bounded core at the
// given destination size, and when the reference shows the stream to be
// well formed, the trusted entry point too.
void expectSameAsReference(const Bytes& block, size_t destinationSize) {
  const Outcome expected = referenceBoundedOf(block, destinationSize);
  const Outcome actual = boundedOf(block, destinationSize);
  ASSERT_EQ(actual.result, expected.result) << "bounded, destination " << destinationSize;
  ASSERT_EQ(actual.destination, expected.destination) << "bounded, destination " << destinationSize;

  if (expected.result == 0) return;
  const size_t unpackedSize = blockUnpackedSize(block.data());
  if (destinationSize != unpackedSize) return;
  auto trusted = [](const uint8_t* b, size_t, uint8_t* d, size_t) { return variant->decode(b, d); };
  auto referenceTrusted = [](const uint8_t* b, size_t, uint8_t* d, size_t) {
    return reference::decodeBlock(b, d);
  };
  const Outcome expectedTrusted = run(block, unpackedSize, referenceTrusted);
  const Outcome actualTrusted = run(block, unpackedSize, trusted);
  ASSERT_EQ(actualTrusted.result, expectedTrusted.result) << "trusted";
  ASSERT_EQ(actualTrusted.destination, expectedTrusted.destination) << "trusted";
}

// Random well-formed token streams, weighted towards what is hard to get
// right in a fast decoder: copies at every small distance and of every
// length around the copy widths, overlapping copies, raw runs, both literal
// modes with wrapping bases, and long matches under several offset widths.
class StreamMaker {
 public:
  explicit StreamMaker(uint32_t seed) : random_(seed) {}

  // A block of about `tokens` tokens; unpackedSize and the check value are
  // the true ones.
  Bytes block(int tokens) {
    BitStream stream;
    Bytes out;
    uint32_t lastOffset = 1;
    uint32_t offsetBits = 8;
    bool literalModeSet = false;
    uint32_t literalWidth = 8, literalBase = 0;
    auto copy = [&out](uint32_t distance, uint32_t length) {
      for (uint32_t i = 0; i < length; ++i) out.push_back(out[out.size() - distance]);
    };
    for (int t = 0; t < tokens; ++t) {
      const uint32_t kind = below(100);
      const uint32_t written = static_cast<uint32_t>(out.size());
      if (!literalModeSet || kind < 4) {
        if (below(2)) {
          stream.literalMode8();
          literalWidth = 8;
          literalBase = 0;
        } else {
          literalBase = below(256);
          stream.literalMode7(static_cast<uint8_t>(literalBase));
          literalWidth = 7;
        }
        literalModeSet = true;
      } else if (kind < 30 || written == 0) {
        const uint32_t value = below(1u << literalWidth);
        stream.literal(value, static_cast<int>(literalWidth));
        out.push_back(static_cast<uint8_t>(value + literalBase));
      } else if (kind < 34) {
        stream.zeroByte();
        out.push_back(0);
      } else if (kind < 40) {
        const uint32_t distance = 1 + below(std::min(written, 14u));
        stream.nearCopy(distance);
        copy(distance, 1);
      } else if (kind < 55) {
        const uint32_t distance = 1 + below(std::min(written, 127u));
        const uint32_t length = 2 + below(4);
        stream.shortMatch(distance, length);
        lastOffset = distance;
        copy(distance, length);
      } else if (kind < 65) {
        if (lastOffset > written) continue;
        const uint32_t length = matchLength();
        stream.repeatMatch(length);
        copy(lastOffset, length);
      } else if (kind < 92) {
        const uint32_t distance =
            1 + (below(3) ? below(std::min(written, 40u)) : below(std::min(written, 70000u)));
        const uint32_t bonus = distance < 128     ? 4
                               : distance < 639   ? 0
                               : distance < 14335 ? 1
                               : distance < 65536 ? 2
                                                  : 3;
        const uint32_t length = std::max(matchLength(), bonus + 2);
        stream.longMatch((distance >> offsetBits) + 3, distance & ((1u << offsetBits) - 1),
                         static_cast<int>(offsetBits), length - bonus);
        lastOffset = distance;
        copy(distance, length);
      } else if (kind < 95) {
        const uint32_t n = 1 + below(3);
        offsetBits = 1 + below(n == 1 ? 15 : 31);
        stream.offsetWidth(n, offsetBits);
      } else {
        stream.bits(0b001, 3).bits(0, 4).bits(1, 1);
        for (uint32_t group = 1 + below(2); group-- > 0;) {
          for (int i = 0; i < 256; ++i) {
            const uint32_t value = below(256);
            stream.bits(value, 8);
            out.push_back(static_cast<uint8_t>(value));
          }
          stream.bits(group > 0, 1);
        }
      }
    }
    stream.end();
    return stream.block(static_cast<uint32_t>(out.size()),
                        reference::blockCheckValue(out.data(), out.size()));
  }

  uint32_t below(uint32_t n) { return n ? static_cast<uint32_t>(random_() % n) : 0; }

 private:
  // Mostly around the 8- and 16-byte copy steps, sometimes long.
  uint32_t matchLength() { return below(8) ? 2 + below(40) : 2 + below(600); }

  std::mt19937 random_;
};

class BlockDecoderDifferential : public ::testing::TestWithParam<size_t> {
 protected:
  void SetUp() override { variant = &blockDecoderVariants()[GetParam()]; }
};

TEST_P(BlockDecoderDifferential, WellFormedStreams) {
  StreamMaker maker(1);
  for (int i = 0; i < 3000; ++i) {
    const Bytes block = maker.block(1 + static_cast<int>(maker.below(i % 10 ? 40 : 400)));
    const size_t unpackedSize = blockUnpackedSize(block.data());
    expectSameAsReference(block, unpackedSize);
    // Too small a destination, or a larger one than the block needs.
    expectSameAsReference(block, maker.below(static_cast<uint32_t>(unpackedSize) + 1));
    expectSameAsReference(block, unpackedSize + 1 + maker.below(20));
    if (HasFatalFailure()) return;
  }
}

// Each kind of damage a pack file can carry: bit flips in the stream or the
// header, a block cut short, a wrong check value, a wrong unpacked size.
TEST_P(BlockDecoderDifferential, DamagedStreams) {
  StreamMaker maker(2);
  for (int i = 0; i < 6000; ++i) {
    Bytes block = maker.block(1 + static_cast<int>(maker.below(60)));
    switch (i % 5) {
      case 0:
        for (uint32_t flips = 1 + maker.below(4); flips-- > 0;) {
          const size_t at = kBlockHeaderSize +
                            maker.below(static_cast<uint32_t>(block.size() - kBlockHeaderSize));
          block[at] ^= static_cast<uint8_t>(1u << maker.below(8));
        }
        break;
      case 1:
        block.resize(kBlockHeaderSize +
                     maker.below(static_cast<uint32_t>(block.size() - kBlockHeaderSize)));
        break;
      case 2:
        block[6 + maker.below(4)] ^= static_cast<uint8_t>(1 + maker.below(255));
        break;
      case 3:
        block[2] = static_cast<uint8_t>(block[2] + 1 + maker.below(8));
        break;
      default:
        block[2 + maker.below(8)] = static_cast<uint8_t>(maker.below(256));
        block[kBlockHeaderSize + maker.below(4)] ^= 0x80;
        break;
    }
    const size_t unpackedSize = std::min<size_t>(blockUnpackedSize(block.data()), 1 << 16);
    expectSameAsReference(block, unpackedSize);
    if (HasFatalFailure()) return;
  }
}

TEST_P(BlockDecoderDifferential, Noise) {
  std::mt19937 random(3);
  for (int i = 0; i < 20000; ++i) {
    Bytes block(random() % 64);
    for (uint8_t& byte : block) byte = static_cast<uint8_t>(random());
    if (block.size() >= 2 && i % 8) {
      block[0] = 0x5A;
      block[1] = 0x51;
    }
    if (block.size() >= 10 && i % 2) block[5] = block[4] = block[3] = 0;  // small sizes
    const size_t unpackedSize = block.size() >= kBlockHeaderSize
                                    ? std::min<uint32_t>(blockUnpackedSize(block.data()), 4096)
                                    : 0;
    expectSameAsReference(block, unpackedSize);
    if (HasFatalFailure()) return;
  }
}

// Blocks from the encoder over asset-like data: long real streams, every
// check-value tail length.
TEST_P(BlockDecoderDifferential, EncodedSamples) {
  const std::vector<Bytes> samples = {
      sample_data::spriteSheetBmp(160, 120, 7), sample_data::soundWav(20001, 8),
      sample_data::trackerModule(4, 9), sample_data::spriteSheetBmp(33, 17, 10)};
  for (const Bytes& data : samples) {
    const Bytes block = encodeBlock(data.data(), data.size());
    expectSameAsReference(block, data.size());
    EXPECT_EQ(boundedOf(block, data.size()).result, data.size());
    EXPECT_EQ(variant->checkValue(data.data(), data.size()),
              reference::blockCheckValue(data.data(), data.size()));
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, BlockDecoderDifferential,
                         ::testing::Range(size_t{0}, blockDecoderVariants().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return info.param == 0
                                      ? std::string("Baseline")
                                      : std::string("Wider") + std::to_string(info.param);
                         });

}  // namespace
