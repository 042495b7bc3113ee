// The decoder's variants where the build offers only the baseline (the
// browser, processors other than x86-64).
#include "pack/block_decoder_variants.h"

namespace {

constexpr BlockDecoderVariant kVariants[] = {
    {"baseline", block_decoder_baseline::decode, block_decoder_baseline::decodeBounded,
     block_decoder_baseline::checkValue},
};

}  // namespace

std::span<const BlockDecoderVariant> blockDecoderVariants() {
  return kVariants;
}
