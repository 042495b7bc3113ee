// Module music through libxmp: each module number has its own player context;
// at most one of them plays, mixed by the shared mixer with the effects.
#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/audio_device.h"
#include "platform/layers.h"
#include "platform/platform.h"

namespace {

constexpr int kMaxModules = 8;
// Stereo separation in percent. Amiga modules pan their channels hard left and
// right, two a side, and a tune's melody usually has a side to itself: it is
// the loudest part from about 600 Hz to 5 kHz, so the width decides how far
// those octaves lean to its side. At 20 they lean by under 3 dB (the title
// music: 2.6 dB at most), which headphones no longer make a point of, while
// each channel still has its place.
constexpr int kStereoSeparation = 20;
constexpr int kChunkFrames = 512;
// The low end of the music is heard in the middle: the module's bass and kick
// each sit on one side, and a low end that leans to one ear sounds lopsided on
// headphones. What differs between the sides (half their difference) goes
// through a two-pole high-pass at 200 Hz before the sides are made again from
// it and their mean, so below that only the mean is left, on both sides,
// while sounds above it keep their place and sounds in the middle pass
// unchanged.
const float kLowPass = 1.0f - std::exp(-6.2831853f * 200.0f / kMixRate);
float sideLow[2] = {0, 0};  // the two stages of the high-pass, as low-passes
struct Module {
  xmp_context context = nullptr;  // holds a loaded module when not null
  bool playerStarted = false;
  int volume = 100;  // 0..100, linear in amplitude
};

// Guarded by mixerLock(), except that a context is created and loaded before
// it is put in the table and freed after it has left it.
Module modules[kMaxModules];
int playing = -1;  // the module number being mixed, or -1
bool musicPlayerStarted = false;

// A DC blocker on each side: a second-order Butterworth high-pass at 20 Hz.
// The module's samples and its player leave an offset and a slow drift below
// the audible range, which only take headroom from the mix. Computed in
// double precision: at 20 Hz of 48 kHz the poles sit close to 1, where float
// coefficients would move the corner and float state would hum.
struct HighPass {
  double b0, b1, b2, a1, a2;  // y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2
};
HighPass butterworthHighPass(double hz) {
  const double k = std::tan(3.14159265358979 * hz / kMixRate);
  const double norm = 1.0 / (1.0 + std::sqrt(2.0) * k + k * k);
  return {norm, -2.0 * norm, norm, 2.0 * (k * k - 1.0) * norm,
          (1.0 - std::sqrt(2.0) * k + k * k) * norm};
}
const HighPass kDcBlocker = butterworthHighPass(20.0);
struct HighPassState {
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};
HighPassState dcState[kMixChannels];

float blockDc(HighPassState& s, float x) {
  const HighPass& c = kDcBlocker;
  const double y = c.b0 * x + c.b1 * s.x1 + c.b2 * s.x2 - c.a1 * s.y1 - c.a2 * s.y2;
  s.x2 = s.x1;
  s.x1 = x;
  s.y2 = s.y1;
  s.y1 = y;
  return static_cast<float>(y);
}

bool validModule(int n) {
  return n >= 0 && n < kMaxModules;
}

void stopPlayingLocked() {
  if (playing >= 0 && modules[playing].playerStarted) {
    xmp_end_player(modules[playing].context);
    modules[playing].playerStarted = false;
  }
  playing = -1;
}

void freeModule(Module& module) {
  if (module.context == nullptr) return;
  if (module.playerStarted) xmp_end_player(module.context);
  xmp_release_module(module.context);
  xmp_free_context(module.context);
  module = Module{};
}

}  // namespace

void mixMusic(float* mix, int frames) {
  if (playing < 0) return;
  Module& module = modules[playing];
  int16_t buffer[kChunkFrames * kMixChannels];
  while (frames > 0) {
    const int chunk = std::min(frames, kChunkFrames);
    // A loop count of 0: the module repeats for ever. Even at volume 0 the
    // module is rendered, so that it keeps its place in time.
    if (xmp_play_buffer(module.context, buffer, chunk * kMixChannels * 2, 0) == 0) {
      const float scale = module.volume / 100.0f;
      for (int f = 0; f < chunk; ++f) {
        const float left = buffer[f * kMixChannels];
        const float right = buffer[f * kMixChannels + 1];
        const float middle = 0.5f * (left + right);
        float side = 0.5f * (left - right);
        for (float& low : sideLow) {
          low += kLowPass * (side - low);
          side -= low;
        }
        mix[f * kMixChannels] += blockDc(dcState[0], middle + side) * scale;
        mix[f * kMixChannels + 1] += blockDc(dcState[1], middle - side) * scale;
      }
    }
    mix += chunk * kMixChannels;
    frames -= chunk;
  }
}

bool startMusicPlayer() {
  musicPlayerStarted = true;
  return true;
}

bool loadTrackerModule(int n, const char* fileName) {
  if (!validModule(n) || fileName == nullptr) return false;
  if (!musicPlayerStarted) {
    setFailure("the music player was not started");
    return false;
  }
  Module old;
  {
    std::lock_guard<std::mutex> guard(mixerLock());
    if (playing == n) stopPlayingLocked();
    std::swap(old, modules[n]);
  }
  freeModule(old);

  // The file is read here rather than by libxmp, so that a FIFO or a device
  // at the name cannot block or flood the load.
  std::vector<uint8_t> bytes;
  if (!readRegularFile(fileName, kMaxAssetBytes, bytes)) return false;
  // Loading takes a while; the context is nobody else's until it is stored.
  xmp_context context = xmp_create_context();
  if (context == nullptr) return false;
  if (bytes.empty() ||
      xmp_load_module_from_memory(context, bytes.data(), static_cast<long>(bytes.size())) != 0) {
    xmp_free_context(context);
    setFailure(bytes.empty() ? "empty file" : "not a module the music player can load");
    return false;
  }
  std::lock_guard<std::mutex> guard(mixerLock());
  modules[n].context = context;
  return true;
}

void restartMusic(int n) {
  if (!validModule(n)) return;
  std::lock_guard<std::mutex> guard(mixerLock());
  Module& module = modules[n];
  if (module.context == nullptr) return;
  stopPlayingLocked();
  // A fresh player rather than xmp_restart_module: ending and starting the
  // player resets every channel, the tempo and the mixer, so the first frames
  // after a restart are exactly the first frames of the module.
  if (xmp_start_player(module.context, kMixRate, 0) != 0) return;
  module.playerStarted = true;
  xmp_set_player(module.context, XMP_PLAYER_MIX, kStereoSeparation);
  sideLow[0] = sideLow[1] = 0;
  for (HighPassState& state : dcState) state = {};
  playing = n;
}

void setTrackerVolume(int n, int volume) {
  if (!validModule(n)) return;
  std::lock_guard<std::mutex> guard(mixerLock());
  if (modules[n].context != nullptr) modules[n].volume = std::clamp(volume, 0, 100);
}

void shutDownMusicPlayer() {
  if (!musicPlayerStarted) return;
  Module all[kMaxModules];
  {
    std::lock_guard<std::mutex> guard(mixerLock());
    stopPlayingLocked();
    std::swap(all, modules);
  }
  for (Module& module : all) freeModule(module);
  musicPlayerStarted = false;
}
