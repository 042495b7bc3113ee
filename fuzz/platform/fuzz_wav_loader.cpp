// Feeds arbitrary bytes to the WAV loader and plays whatever it accepts for a
// few hundred frames at a playback frequency taken from the input.
#include <cstddef>
#include <cstdint>

#include "platform/audio_device.h"
#include "platform/headless.h"
#include "platform/layers.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    setUpSoundEffects();
    return true;
  }();
  (void)ready;
  if (size > (1u << 20)) return 0;
  if (loadSampleFromMemory(0, data, static_cast<int>(size))) {
    const int rate = size > 0 ? 1000 + (data[size - 1] * 353) % 89001 : 1000;
    setSampleRate(0, rate);
    setSampleVolume(0, static_cast<int>(size % 101));
    startSample(0, size % 2 == 0);
    int16_t out[2 * 300];
    headlessPullAudio(out, 300);
  }
  return 0;
}
