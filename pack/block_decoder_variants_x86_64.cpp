// The decoder's variants on x86-64: the baseline, and the one built for
// BMI1, BMI2 and LZCNT where the processor has all three.
#include <cpuid.h>

#include "pack/block_decoder_variants.h"

namespace {

constexpr BlockDecoderVariant kVariants[] = {
    {"x86-64", block_decoder_baseline::decode, block_decoder_baseline::decodeBounded,
     block_decoder_baseline::checkValue},
    {"x86-64 with BMI2", block_decoder_bmi2::decode, block_decoder_bmi2::decodeBounded,
     block_decoder_bmi2::checkValue},
};

// CPUID: leaf 7 tells BMI1 (EBX bit 3) and BMI2 (EBX bit 8), leaf 0x80000001
// LZCNT (ECX bit 5). None of them needs the system's support.
bool hasBmi2AndLzcnt() {
  unsigned a, b, c, d;
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  const bool bmi = (b >> 3 & 1) && (b >> 8 & 1);
  if (!__get_cpuid(0x80000001, &a, &b, &c, &d)) return false;
  return bmi && (c >> 5 & 1);
}

}  // namespace

std::span<const BlockDecoderVariant> blockDecoderVariants() {
  static const size_t count = hasBmi2AndLzcnt() ? 2 : 1;
  return {kVariants, count};
}
