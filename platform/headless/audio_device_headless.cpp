// Headless audio: no output; the caller pulls the mixed frames itself.
#include "platform/audio_device.h"
#include "platform/headless.h"

static_assert(kHeadlessAudioRate == kMixRate);

bool openAudioDevice() {
  return true;
}
void closeAudioDevice() {}

void headlessPullAudio(int16_t* out, int frames) {
  mixAudio(out, frames);
}
