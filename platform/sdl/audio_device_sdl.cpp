// SDL2 audio output: a callback on SDL's audio thread pulls from the mixer.
#include <SDL.h>

#include "platform/audio_device.h"

namespace {

SDL_AudioDeviceID device = 0;

void SDLCALL pullFromMixer(void*, Uint8* stream, int length) {
  mixAudio(reinterpret_cast<int16_t*>(stream), length / (kMixChannels * 2));
}

}  // namespace

bool openAudioDevice() {
  if (device != 0) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec wanted;
  SDL_zero(wanted);
  wanted.freq = kMixRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = kMixChannels;
  wanted.samples = 1024;  // about 21 ms at 48 kHz
  wanted.callback = pullFromMixer;
  // No changes allowed: SDL converts to whatever the hardware wants, and the
  // mixer always works at kMixRate.
  device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void closeAudioDevice() {
  if (device == 0) return;
  SDL_CloseAudioDevice(device);  // returns after the last callback has ended
  device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void pauseAudioDevice(bool paused) {
  if (device != 0) SDL_PauseAudioDevice(device, paused ? 1 : 0);
}
