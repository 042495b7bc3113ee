// Asset-like sample data for measuring and testing the block coder: made
// here from a seed, never read from elsewhere.
#pragma once

#include <cstdint>
#include <vector>

namespace sample_data {

// A 24-bit BMP sprite sheet: black background, rows of shaded sprites with
// several similar animation frames each.
std::vector<uint8_t> spriteSheetBmp(int width, int height, uint32_t seed);
// An 8-bit mono PCM WAV of decaying tones and noise bursts.
std::vector<uint8_t> soundWav(uint32_t sampleCount, uint32_t seed);
// A four-channel tracker module: header, sparse note patterns, 8-bit samples.
std::vector<uint8_t> trackerModule(int patternCount, uint32_t seed);
// English-like text from a small vocabulary.
std::vector<uint8_t> text(uint32_t size, uint32_t seed);
std::vector<uint8_t> randomBytes(uint32_t size, uint32_t seed);

}  // namespace sample_data
