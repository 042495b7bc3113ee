/*
 * Reads sound settings and synthesises a short effect from them. ParseSoundParams reads "key =
 * value" lines into a SoundParams, checking each value's range; integer fields go through doubles
 * and are cast at the end. SynthesiseSound sums four decaying sources: a pitch-swept tone, a swept
 * ring sine, a fixed crack sine and smoothed noise. It passes the sum through two low-pass stages,
 * then applies attack and release ramps, and scales the loudest frame to the chosen peak. Periods
 * and times are counted in frames.
 */
#include "tools/assetgen/lib/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace zorvex::assetgen {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// xorshift32: the same noise on every machine and compiler.
uint32_t NextRandom(uint32_t& state) {
  // A state of 0 would stay 0 forever, which is why seed is at least 1.
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const size_t last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

}  // namespace

bool ParseSoundParams(const std::string& text, SoundParams& params, std::string& error) {
  struct Field {
    const char* key;
    double* value;
    double low, high;
  };
  // Integer fields are parsed into doubles, so one table of ranges serves every field; they are
  // cast back after all lines are read.
  double frames = params.frames, rate = params.rate, bits = params.bits, seed = params.seed;
  const Field fields[] = {
      {"frames", &frames, 16, 100000},
      {"rate", &rate, 1000, 200000},
      {"bits", &bits, 8, 16},
      {"tone_start", &params.toneStart, 2, 10000},
      {"tone_end", &params.toneEnd, 2, 10000},
      {"tone_square", &params.toneSquare, 0, 1},
      {"tone_level", &params.toneLevel, 0, 10},
      {"tone_decay", &params.toneDecay, 1, 1e6},
      {"ring_period", &params.ringPeriod, 2, 10000},
      {"ring_end", &params.ringEnd, 0, 10000},
      {"ring_level", &params.ringLevel, 0, 10},
      {"ring_decay", &params.ringDecay, 1, 1e6},
      {"crack_period", &params.crackPeriod, 2, 10000},
      {"crack_level", &params.crackLevel, 0, 10},
      {"crack_decay", &params.crackDecay, 1, 1e6},
      {"noise_level", &params.noiseLevel, 0, 10},
      {"noise_smooth", &params.noiseSmooth, 0.001, 1},
      {"noise_decay", &params.noiseDecay, 1, 1e6},
      {"smooth", &params.smooth, 0.001, 1},
      {"attack", &params.attack, 0, 10000},
      {"release", &params.release, 0, 10000},
      {"peak", &params.peak, 0.01, 1},
      {"seed", &seed, 1, 4294967295.0},
  };
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // A '#' anywhere starts a comment here, unlike in the score notation.
    line = Trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) {
      error = "line " + std::to_string(number) + ": expected key = value";
      return false;
    }
    const std::string key = Trim(line.substr(0, eq));
    const std::string valueText = Trim(line.substr(eq + 1));
    const Field* field = nullptr;
    // A later line with the same key overwrites the earlier value.
    for (const Field& f : fields) {
      if (key == f.key) field = &f;
    }
    if (!field) {
      error = "line " + std::to_string(number) + ": unknown key '" + key + "'";
      return false;
    }
    char* end = nullptr;
    const double value = std::strtod(valueText.c_str(), &end);
    // The comparison is written negated so that a NaN, which fails both tests, is also refused.
    if (valueText.empty() || *end != '\0' || !(value >= field->low && value <= field->high)) {
      error = "line " + std::to_string(number) + ": bad value for " + key;
      return false;
    }
    *field->value = value;
  }
  if (params.ringEnd != 0 && params.ringEnd < 2) {
    error = "ring_end must be 0 (steady) or at least 2";
    return false;
  }
  // The range check lets 8 to 16 through, and this narrows it to the two sizes that are produced.
  if (bits != 8 && bits != 16) {
    error = "bits must be 8 or 16";
    return false;
  }
  // The casts truncate, so frames = 100.7 gives 100 frames.
  params.frames = static_cast<int>(frames);
  params.rate = static_cast<int>(rate);
  params.bits = static_cast<int>(bits);
  params.seed = static_cast<uint32_t>(seed);
  return true;
}

std::vector<int16_t> SynthesiseSound(const SoundParams& p) {
  std::vector<double> mix(p.frames);
  uint32_t random = p.seed;
  double tonePhase = 0, ringPhase = 0;
  double noise = 0;
  double low1 = 0, low2 = 0;
  // The tone period moves geometrically from tone_start toward tone_end. With 100 and 400, it is
  // 200 frames halfway through.
  const double sweep = std::log(p.toneEnd / p.toneStart);
  // A ring_end of 0 gives no sweep, so the ring keeps ring_period throughout.
  const double ringSweep = p.ringEnd > 0 ? std::log(p.ringEnd / p.ringPeriod) : 0;
  for (int i = 0; i < p.frames; ++i) {
    const double t = static_cast<double>(i) / p.frames;
    const double period = p.toneStart * std::exp(sweep * t);
    // Phase counts cycles; one frame adds 1/period of a cycle.
    tonePhase += 1.0 / period;
    const double angle = kTwoPi * tonePhase;
    const double sine = std::sin(angle);
    // A square with its edges softened by a tanh, so the fast-rate playback
    // stays bright without a hard digital buzz.
    const double square = std::tanh(4.0 * sine);
    // tone_square blends from a pure sine at 0 to the softened square at 1.
    const double tone = (1.0 - p.toneSquare) * sine + p.toneSquare * square;
    // Phase is summed rather than taken from i, so that the sweep bends the
    // pitch without a jump.
    const double ring = std::sin(kTwoPi * ringPhase);
    ringPhase += 1.0 / (p.ringPeriod * std::exp(ringSweep * t));
    // The crack has a fixed period, so its phase can be taken straight from i.
    const double crack = std::sin(kTwoPi * i / p.crackPeriod);
    // The top 24 bits divided by 2^23 minus 1 give white noise in [-1, 1).
    const double white = (NextRandom(random) >> 8) / 8388608.0 - 1.0;
    // A one-pole low-pass: a smaller noise_smooth gives a duller noise.
    noise += p.noiseSmooth * (white - noise);

    // Each source fades as exp(-i / decay), so a decay of 1000 leaves about 37% of its level at
    // frame 1000.
    double value = p.toneLevel * tone * std::exp(-i / p.toneDecay) +
                   p.ringLevel * ring * std::exp(-i / p.ringDecay) +
                   p.crackLevel * crack * std::exp(-i / p.crackDecay) +
                   p.noiseLevel * noise * std::exp(-i / p.noiseDecay);
    // Two one-pole low-pass stages in series, both with the coefficient smooth; smooth = 1 passes
    // the mix through unchanged.
    low1 += p.smooth * (value - low1);
    low2 += p.smooth * (low1 - low2);
    value = low2;
    // Linear fades: attack rises from 0 at frame 0, and release brings the last frame to 0.
    if (i < p.attack) value *= i / p.attack;
    const int fromEnd = p.frames - 1 - i;
    if (fromEnd < p.release) value *= fromEnd / p.release;
    mix[i] = value;
  }

  double loudest = 0;
  for (double v : mix) loudest = std::max(loudest, std::fabs(v));
  // The loudest frame maps to peak * 32767. An all-silent mix gets scale 0 and stays silent.
  const double scale = loudest > 0 ? p.peak * 32767.0 / loudest : 0;
  std::vector<int16_t> samples(p.frames);
  for (int i = 0; i < p.frames; ++i) {
    long v = std::lround(mix[i] * scale);
    // 8-bit sounds are rounded to multiples of 256 but stay 16-bit samples.
    if (p.bits == 8) v = std::lround(mix[i] * scale / 256.0) * 256;
    // The clamp covers 8-bit rounding at full peak: 32767 / 256 rounds to 128, and 128 * 256 =
    // 32768 would not fit.
    samples[i] = static_cast<int16_t>(std::clamp(v, -32768L, 32767L));
  }
  return samples;
}

}  // namespace zorvex::assetgen
