// The mixer: sums sound effects and music in floating point, applies the bus
// and master gains, and hands the device 16-bit stereo through a soft limiter.
// One lock guards everything the audio thread reads.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>

#include "platform/audio_device.h"

namespace {
std::mutex lock;
// Frames mixed per pass: keeps the bus buffers on the stack.
constexpr int kChunkFrames = 512;

// The limiter follows the louder side's peak: it jumps up at once with a
// louder sample and decays with a time constant of 100 ms, so that the gain
// it derives rises back slowly after a loud moment instead of pumping with
// every wave.
const float kReleasePerFrame = std::exp(-1.0f / (0.100f * kMixRate));
float peakLevel = 0;

// The level a peak of `level` comes out at: the same below the knee, above it
// a tanh curve that starts with slope 1 and flattens towards the ceiling.
float limitedLevel(float level) {
  if (level <= kLimiterKnee) return level;
  const float room = kLimiterCeiling - kLimiterKnee;
  return kLimiterKnee + room * std::tanh((level - kLimiterKnee) / room);
}
}  // namespace

std::mutex& mixerLock() {
  return lock;
}

void resetLimiter() {
  peakLevel = 0;
}

void mixAudio(int16_t* out, int frames) {
  if (out == nullptr || frames <= 0) return;
  std::lock_guard<std::mutex> guard(lock);
  float effects[kChunkFrames * kMixChannels];
  float music[kChunkFrames * kMixChannels];
  while (frames > 0) {
    const int chunk = std::min(frames, kChunkFrames);
    std::fill(effects, effects + chunk * kMixChannels, 0.0f);
    std::fill(music, music + chunk * kMixChannels, 0.0f);
    mixSoundEffects(effects, chunk);
    mixMusic(music, chunk);
    for (int f = 0; f < chunk; ++f) {
      float side[kMixChannels];
      float loudest = 0;
      for (int c = 0; c < kMixChannels; ++c) {
        const int i = f * kMixChannels + c;
        side[c] = kMasterGain * (kEffectsGain * effects[i] + kMusicGain * music[i]);
        loudest = std::max(loudest, std::fabs(side[c]));
      }
      peakLevel = std::max(loudest, peakLevel * kReleasePerFrame);
      // Every sample is at most peakLevel, so scaling by this gain keeps it
      // at most limitedLevel(peakLevel), below the ceiling. Both sides share
      // the gain, so the stereo picture does not shift while limiting.
      const float gain = peakLevel > kLimiterKnee ? limitedLevel(peakLevel) / peakLevel : 1.0f;
      for (int c = 0; c < kMixChannels; ++c) {
        out[f * kMixChannels + c] =
            static_cast<int16_t>(std::clamp(std::lround(side[c] * gain), -32768L, 32767L));
      }
    }
    out += chunk * kMixChannels;
    frames -= chunk;
  }
}
