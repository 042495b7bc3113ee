// The block decoder's core is built once for each instruction set the build
// offers: the baseline everywhere (the only one in the browser and on other
// processors), and on x86-64 also one for BMI1, BMI2 and LZCNT (shifts by a
// register in one step and without touching the flags, a leading-zero count
// in one instruction), which x86-64 processors have had since 2013 and which
// shortens the chains of bit work every token waits on.
// Each copy lives in a namespace of its own; the build chooses which list of
// them exists, and the processor, at run time, which of them it runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "pack/block_format.h"

struct BlockDecoderVariant {
  const char* name;
  uint32_t (*decode)(const uint8_t* block, uint8_t* destination);
  uint32_t (*decodeBounded)(const uint8_t* block, size_t blockLength, uint8_t* destination,
                            size_t destinationSize);
  uint32_t (*checkValue)(const uint8_t* data, size_t n);
};

// The variants of this build that this processor runs, the baseline first and
// the most capable last (the one decodeBlock and decodeBlockBounded use).
std::span<const BlockDecoderVariant> blockDecoderVariants();

// One core's entry points, as block_decoder.h describes them.
#define ZORVEX_DECLARE_DECODER_VARIANT(space)                                            \
  namespace space {                                                                      \
  uint32_t decode(const uint8_t* block, uint8_t* destination);                           \
  uint32_t decodeBounded(const uint8_t* block, size_t blockLength, uint8_t* destination, \
                         size_t destinationSize);                                        \
  uint32_t checkValue(const uint8_t* data, size_t n);                                    \
  }
ZORVEX_DECLARE_DECODER_VARIANT(block_decoder_baseline)
ZORVEX_DECLARE_DECODER_VARIANT(block_decoder_bmi2)
#undef ZORVEX_DECLARE_DECODER_VARIANT
