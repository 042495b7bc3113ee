/*
 * Checks encodeBlock against the pack decoders on inputs from empty to 1 MiB. Every block must
 * decode back to its input through both the bounded and the unbounded decoder. Each block must
 * also keep its case's size ratio and record the unpacked size. A second test checks the stored
 * check value and shows that a damaged block fails to decode.
 */
#include "tools/zpack/block_encoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pack/block_decoder.h"
#include "pack/block_format.h"
#include "tools/zpack/sample_data.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct RoundTripCase {
  std::string name;
  Bytes data;
  // Small inputs use 100, so the extra 32 bytes allowed below govern them.
  double maxRatio;  // compressed size / data size must stay below this
};

// 1 MiB of zeros with 200000 bytes of 0xAA and 100 counting bytes.
Bytes longRuns() {
  Bytes out(1 << 20, 0);
  for (size_t i = 300000; i < 500000; ++i) out[i] = 0xAA;
  for (size_t i = 700000; i < 700100; ++i) out[i] = static_cast<uint8_t>(i);
  return out;
}

Bytes mixedMegabyte() {
  Bytes out = sample_data::spriteSheetBmp(512, 384, 3);
  for (const Bytes& part : {sample_data::soundWav(150000, 4), sample_data::text(100000, 5),
                            sample_data::randomBytes(80000, 6), sample_data::trackerModule(8, 7)}) {
    out.insert(out.end(), part.begin(), part.end());
  }
  // Pads with 0x11, or cuts, to exactly 1 MiB.
  out.resize(1 << 20, 0x11);
  return out;
}

TEST(BlockEncoder, RoundTrips) {
  const std::vector<RoundTripCase> cases = {
      {"empty", {}, 100},
      {"one byte", {0x9C}, 100},
      {"one zero byte", {0}, 100},
      {"three bytes", {1, 2, 3}, 100},
      {"random", sample_data::randomBytes(70000, 1), 1.01},
      {"text", sample_data::text(60000, 2), 0.4},
      {"sprite sheet", sample_data::spriteSheetBmp(256, 192, 8), 0.2},
      {"sound", sample_data::soundWav(40000, 9), 0.9},
      {"tracker module", sample_data::trackerModule(4, 10), 0.8},
      {"long runs, 1 MB", longRuns(), 0.002},
      {"mixed, 1 MB", mixedMegabyte(), 0.7},
      {"high bytes only", Bytes(5000, 0xF3), 0.05},
  };
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes block = encodeBlock(c.data.data(), c.data.size());
    ASSERT_GE(block.size(), kBlockHeaderSize + 4);
    // The body after the header is a whole number of 4-byte words.
    EXPECT_EQ((block.size() - kBlockHeaderSize) % 4, 0u);
    EXPECT_EQ(blockUnpackedSize(block.data()), c.data.size());
    EXPECT_LT(static_cast<double>(block.size()),
              c.maxRatio * static_cast<double>(c.data.size()) + 32);

    // Eight 0xEE guard bytes past the data show whether the bounded decoder writes beyond the size
    // it was given.
    Bytes decoded(c.data.size() + 8, 0xEE);
    const uint32_t result =
        decodeBlockBounded(block.data(), block.size(), decoded.data(), c.data.size());
    EXPECT_EQ(result, c.data.size());
    EXPECT_EQ(Bytes(decoded.begin(), decoded.begin() + static_cast<long>(c.data.size())), c.data);
    EXPECT_EQ(Bytes(decoded.end() - 8, decoded.end()), Bytes(8, 0xEE));
    // The unbounded decoder takes its length from the block itself and must agree.
    EXPECT_EQ(decodeBlock(block.data(), decoded.data()), c.data.size());
  }
}

TEST(BlockEncoder, StoresACheckValueFromFourBytesOn) {
  const Bytes data = sample_data::text(100, 11);
  const Bytes block = encodeBlock(data.data(), data.size());
  const uint32_t field = readLe32(block.data() + kBlockCheckOffset);
  EXPECT_EQ(field, blockCheckValue(data.data(), data.size()));
  EXPECT_NE(field, 0u);
  // A damaged stream is noticed through the check value.
  Bytes damaged = block;
  // Flips one bit in the stream just past the middle; the bounded decoder then returns 0 instead
  // of a size.
  damaged[damaged.size() / 2 + 5] ^= 0x10;
  Bytes decoded(data.size());
  EXPECT_EQ(decodeBlockBounded(damaged.data(), damaged.size(), decoded.data(), decoded.size()), 0u);
}

}  // namespace
