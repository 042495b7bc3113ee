// The game's one sound-effect sample, synthesised from a short parameter text.
// The game plays the same sample at very different rates (a fast rate for a
// laser shot, a slow one for a rumble), so every parameter is in frames of the
// sample, not in seconds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zorvex::assetgen {

struct SoundParams {
  int frames = 1400;        // sample length
  int rate = 50000;         // rate written in the header (the game sets its own)
  int bits = 16;            // 8 or 16
  double toneStart = 10;    // tone period in frames at the first frame...
  double toneEnd = 70;      // ...and at the last; the sweep is exponential
  double toneSquare = 0.5;  // 0 sine .. 1 square
  double toneLevel = 1.0;
  double toneDecay = 400;  // amplitude time constant, frames
  double ringPeriod = 20;  // a second partial, period in frames at the first frame...
  double ringEnd = 0;      // ...and at the last (exponential sweep); 0: steady
  double ringLevel = 0.3;
  double ringDecay = 120;
  double crackPeriod = 4;  // a short high partial, period in frames: the part
  double crackLevel = 0;   // of a slow playback that small speakers still carry
  double crackDecay = 100;
  double noiseLevel = 0.4;
  double noiseSmooth = 0.5;  // one-pole low-pass coefficient (1 = unfiltered)
  double noiseDecay = 500;
  double smooth = 1;     // final two-pole low-pass coefficient (1 = none): tames
                         // the top end that the fast rates would fold back
  double attack = 4;     // linear fade-in, frames
  double release = 100;  // linear fade-out over the last frames
  double peak = 0.9;     // loudest sample as a fraction of full scale
  uint32_t seed = 1;     // noise generator seed
};

// Reads "key = value" lines ('#' starts a comment). Unknown keys and values out
// of range are errors, reported with their line number.
bool ParseSoundParams(const std::string& text, SoundParams& params, std::string& error);

// Renders the sample as 16-bit values (quantised to 8 bits already when
// params.bits is 8). Same parameters, same samples.
std::vector<int16_t> SynthesiseSound(const SoundParams& params);

}  // namespace zorvex::assetgen
