// The mixer: sums sound effects and music into the device's 16-bit stereo
// output. One lock guards everything the audio thread reads.
#include <algorithm>
#include <cstdint>
#include <mutex>

#include "platform/audio_device.h"

namespace {
std::mutex lock;
// Frames mixed per pass: keeps the 32-bit sum on the stack.
constexpr int kChunkFrames = 512;
}  // namespace

std::mutex& mixerLock() {
  return lock;
}

void mixAudio(int16_t* out, int frames) {
  if (out == nullptr || frames <= 0) return;
  std::lock_guard<std::mutex> guard(lock);
  int32_t mix[kChunkFrames * kMixChannels];
  while (frames > 0) {
    const int chunk = std::min(frames, kChunkFrames);
    std::fill(mix, mix + chunk * kMixChannels, 0);
    mixSoundEffects(mix, chunk);
    mixMusic(mix, chunk);
    // The sum is in hundredths of a sample; loud passages saturate instead of
    // wrapping round to the other sign.
    for (int i = 0; i < chunk * kMixChannels; ++i) {
      out[i] = static_cast<int16_t>(std::clamp(mix[i] / 100, -32768, 32767));
    }
    out += chunk * kMixChannels;
    frames -= chunk;
  }
}
