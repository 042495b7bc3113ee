#include "tools/assetgen/lib/instrument_synth.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zorvex::assetgen {
namespace {

constexpr double kTwoPi = 6.283185307179586;

using Settings = std::map<std::string, double>;

// Loop voices: one waveform cycle lasts `cycle` samples, and the loop holds
// `cycles` of them. A second oscillator runs `detune` extra cycles over the
// loop (a slow beat that thickens the sound), and the pulse width swings by
// `pwm` once per loop. At period 428 (C in octave 2) a player reads about
// 8287 samples a second, so a 32-sample cycle sounds near middle C.
const Settings kLoopDefaults = {
    {"cycle", 32},         {"cycles", 1}, {"width", 0.5}, {"pwm", 0},  {"detune", 0},
    {"detune_level", 0.5}, {"sine", 0},   {"smooth", 1},  {"peak", 1}, {"volume", 64},
};
// Drums are rendered for one playback rate: the rate of the note they are
// written with (16574 for C in octave 3). Times in seconds, pitches in Hz.
const Settings kKickDefaults = {
    {"rate", 16574}, {"length", 0.3},      {"start", 160}, {"end", 45}, {"bend", 0.04},
    {"decay", 0.12}, {"click", 0.3},       {"drive", 1.5}, {"peak", 1}, {"volume", 64},
    {"crash", 0},    {"crash_decay", 0.4}, {"seed", 5},
};
const Settings kSnareDefaults = {
    {"rate", 16574},      {"length", 0.22},   {"tone", 190},         {"tone_level", 0.6},
    {"tone_decay", 0.05}, {"noise_level", 1}, {"noise_decay", 0.08}, {"bright", 0.6},
    {"peak", 1},          {"volume", 64},     {"seed", 7},
};
const Settings kHatDefaults = {
    {"rate", 16574}, {"length", 0.06}, {"decay", 0.02}, {"metal", 0.3},
    {"peak", 1},     {"volume", 64},   {"seed", 11},
};

uint32_t NextRandom(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

double WhiteNoise(uint32_t& state) {
  return (NextRandom(state) >> 8) / 8388608.0 - 1.0;
}

double Wave(const std::string& kind, double phase, double width) {
  phase -= std::floor(phase);
  if (kind == "saw") return 1.0 - 2.0 * phase;
  if (kind == "tri") return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
  return phase < width ? 1.0 : -1.0;  // pulse
}

std::vector<double> LoopVoice(const std::string& kind, const Settings& s) {
  const int cycle = static_cast<int>(s.at("cycle"));
  const int cycles = static_cast<int>(s.at("cycles"));
  const int length = cycle * cycles;
  std::vector<double> wave(length);
  for (int i = 0; i < length; ++i) {
    const double loopPhase = static_cast<double>(i) / length;
    const double width = s.at("width") + s.at("pwm") * std::sin(kTwoPi * loopPhase);
    const double phase = static_cast<double>(i) / cycle;
    const double second = loopPhase * (cycles + s.at("detune"));
    wave[i] = Wave(kind, phase, width) + s.at("sine") * std::sin(kTwoPi * phase);
    if (s.at("detune") > 0) wave[i] += s.at("detune_level") * Wave(kind, second, width);
  }
  // A one-pole low-pass run round the loop twice, so that its end joins its
  // start without a click.
  const double a = s.at("smooth");
  double y = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < length; ++i) {
      y += a * (wave[i] - y);
      if (pass == 1) wave[i] = y;
    }
  }
  // Remove any offset so the loop is centred on zero.
  double mean = 0;
  for (double v : wave) mean += v;
  mean /= length;
  for (double& v : wave) v -= mean;
  return wave;
}

std::vector<double> Kick(const Settings& s) {
  const double rate = s.at("rate");
  const int length = static_cast<int>(s.at("length") * rate);
  std::vector<double> out(length);
  double phase = 0;
  uint32_t random = static_cast<uint32_t>(s.at("seed"));
  double previous = 0;
  for (int i = 0; i < length; ++i) {
    const double t = i / rate;
    const double freq = s.at("end") + (s.at("start") - s.at("end")) * std::exp(-t / s.at("bend"));
    phase += freq / rate;
    double v = std::sin(kTwoPi * phase) * std::exp(-t / s.at("decay"));
    v += s.at("click") * std::exp(-t / 0.003) * std::sin(kTwoPi * 1200 * t);
    v = std::tanh(s.at("drive") * v);
    // An optional cymbal crash on top, for the first beat of a section: the
    // drums share one channel, so kick and crash come as one sample.
    const double white = WhiteNoise(random);
    v += s.at("crash") * (white - previous) * std::exp(-t / s.at("crash_decay"));
    previous = white;
    out[i] = v;
  }
  return out;
}

std::vector<double> Snare(const Settings& s) {
  const double rate = s.at("rate");
  const int length = static_cast<int>(s.at("length") * rate);
  std::vector<double> out(length);
  uint32_t random = static_cast<uint32_t>(s.at("seed"));
  double previous = 0;
  for (int i = 0; i < length; ++i) {
    const double t = i / rate;
    const double white = WhiteNoise(random);
    // Mix the noise with its first difference: more "bright", more sizzle.
    const double noise = (1.0 - s.at("bright")) * white + s.at("bright") * (white - previous);
    previous = white;
    out[i] = s.at("tone_level") * std::sin(kTwoPi * s.at("tone") * t) *
                 std::exp(-t / s.at("tone_decay")) +
             s.at("noise_level") * noise * std::exp(-t / s.at("noise_decay"));
  }
  return out;
}

std::vector<double> Hat(const Settings& s) {
  const double rate = s.at("rate");
  const int length = static_cast<int>(s.at("length") * rate);
  std::vector<double> out(length);
  uint32_t random = static_cast<uint32_t>(s.at("seed"));
  double previous = 0;
  // Square partials at unrelated ratios give the metallic ring of a cymbal.
  static constexpr double kPartials[] = {2.0, 3.0, 4.16, 5.43, 6.79, 8.21};
  for (int i = 0; i < length; ++i) {
    const double t = i / rate;
    const double white = WhiteNoise(random);
    double metal = 0;
    for (double p : kPartials) metal += Wave("pulse", t * 540 * p, 0.5);
    const double v = (white - previous) + s.at("metal") * metal / 6.0;
    previous = white;
    out[i] = v * std::exp(-t / s.at("decay"));
  }
  return out;
}

}  // namespace

bool SynthesiseInstrument(const std::string& kind, const Settings& params, ModInstrument& out,
                          std::string& error) {
  const Settings* defaults = nullptr;
  if (kind == "pulse" || kind == "saw" || kind == "tri") defaults = &kLoopDefaults;
  if (kind == "kick") defaults = &kKickDefaults;
  if (kind == "snare") defaults = &kSnareDefaults;
  if (kind == "hat") defaults = &kHatDefaults;
  if (!defaults) {
    error = "unknown instrument kind '" + kind + "'";
    return false;
  }
  Settings s = *defaults;
  for (const auto& [key, value] : params) {
    if (!s.count(key)) {
      error = "'" + key + "' is not a setting of a " + kind;
      return false;
    }
    s[key] = value;
  }
  if (s["volume"] < 0 || s["volume"] > 64 || s["peak"] <= 0 || s["peak"] > 1) {
    error = "volume must be 0 to 64 and peak above 0 up to 1";
    return false;
  }
  const bool looped = defaults == &kLoopDefaults;
  if (looped && (s["cycle"] < 2 || s["cycles"] < 1 || s["cycle"] * s["cycles"] > 65536 ||
                 s["smooth"] <= 0 || s["smooth"] > 1)) {
    error = "cycle, cycles or smooth out of range";
    return false;
  }
  if (!looped && (s["rate"] < 1000 || s["length"] <= 0 || s["length"] * s["rate"] > 65536)) {
    error = "rate or length out of range";
    return false;
  }

  std::vector<double> wave;
  if (looped) wave = LoopVoice(kind, s);
  if (kind == "kick") wave = Kick(s);
  if (kind == "snare") wave = Snare(s);
  if (kind == "hat") wave = Hat(s);
  if (!looped) {
    // Short linear fade at the end so a one-shot does not stop with a click.
    const int fade = std::min<int>(static_cast<int>(wave.size()), 64);
    for (int i = 0; i < fade; ++i) wave[wave.size() - 1 - i] *= static_cast<double>(i) / fade;
  }
  if (wave.size() % 2) wave.push_back(0);

  double loudest = 0;
  for (double v : wave) loudest = std::max(loudest, std::fabs(v));
  const double scale = loudest > 0 ? s["peak"] * 127.0 / loudest : 0;
  out.data.clear();
  for (double v : wave) {
    out.data.push_back(static_cast<int8_t>(std::clamp(std::lround(v * scale), -128L, 127L)));
  }
  out.volume = static_cast<int>(s["volume"]);
  out.loopStart = 0;
  out.loopLength = looped ? static_cast<int>(out.data.size()) : 0;
  return true;
}

}  // namespace zorvex::assetgen
