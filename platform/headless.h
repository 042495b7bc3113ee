// Control of the headless back end, and observation hooks of the shared core.
//
// The headless back end opens no window and does not pace frames: the caller
// sets the key states for each frame, reads the presented pictures and pulls
// the mixed audio. The observation hooks live in the shared core, so they work
// with either back end; they cost one pointer test when unset.
#pragma once

#include <cstdint>
#include <string>

// Replaces the tick-count seed of `random`. Takes effect at setUpPlatform (and
// at once when the platform is already set up).
void headlessSetSeed(uint32_t seed);

// Key state used by the next pollKeyboard (code: DirectInput scan code).
void headlessSetKey(int code, bool down);

// While true, beginSprite3DPass reports that the pass cannot begin, as a
// device that lost its drawing surface would.
void headlessRefuseSprite3DPass(bool refuse);

// The back buffer, 800x600 pixels of 5-6-5, row by row.
const uint16_t* backBufferPixels();
// Writes 800x600 pixels of 5-6-5 as a 24-bit PNG file; false on I/O errors.
bool writePng565(const std::string& path, const uint16_t* pixels, int width, int height);

// Called at the start of every presentFrame, before the picture is handed on;
// frameNumber counts presentFrame calls, the first being 1.
void setPresentHook(void (*hook)(int frameNumber));
// Called after every `random` call with its argument and result.
void setRandomHook(void (*hook)(int32_t n, int32_t result));
// Called at every startSample with the sound number.
void setSampleHook(void (*hook)(int n));

// Output rate of the mixer in the headless back end (frames per second).
constexpr int kHeadlessAudioRate = 48000;
// Mixes the next `frames` stereo frames (interleaved left/right) of all sound
// effects and music into out, as the audio device would.
void headlessPullAudio(int16_t* out, int frames);
