// Mono PCM WAV files: writing (for the sound generator) and reading back
// (for checks and tests).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorvex::assetgen {

// Samples are 16-bit signed; with bits == 8 they are stored as unsigned 8-bit
// (the top byte plus 128), as the format wants.
std::vector<uint8_t> EncodeMonoWav(const std::vector<int16_t>& samples, int sampleRate, int bits);

struct WavInfo {
  int channels = 0;
  int sampleRate = 0;
  int bits = 0;
  int frames = 0;
  std::vector<int16_t> samples;  // first channel, widened to 16 bits
};

// Parses a canonical PCM WAV (RIFF, "fmt " then "data", other chunks skipped).
// Returns false with a reason in error when the bytes are not one.
bool DecodeWav(const std::vector<uint8_t>& bytes, WavInfo& info, std::string& error);

}  // namespace zorvex::assetgen
