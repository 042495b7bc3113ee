// The meeting point of the shared mixer and the two audio devices. Private to
// platform/.
//
// The device (sdl/ or headless/) owns the output and pulls mixed frames with
// mixAudio, on whatever thread it runs. The core (sound effects, music) keeps
// its state behind the one mixer lock, so the game thread never waits on the
// device and never takes a lock itself.
#pragma once

#include <cstdint>
#include <mutex>

// Output format of every device: signed 16-bit stereo, left then right, at
// kMixRate frames per second (the SDL device asks for exactly this and lets
// SDL convert, so that the module player always sees a rate it supports).
constexpr int kMixRate = 48000;
constexpr int kMixChannels = 2;

// ---------------------------------------------------------------- device side

// Opens the audio output and starts pulling from mixAudio. False when there is
// no usable device: the game then runs silently and every sound operation stays
// safe.
bool openAudioDevice();
// Stops pulling (no mixAudio call is running or will run once this returns) and
// closes the output. Safe when nothing is open.
void closeAudioDevice();
// Stops pulling (the music and the effects hold where they are) or goes on.
// Safe when nothing is open. Only the SDL device has it: it pauses while the
// player looks away; the headless device never pauses.
void pauseAudioDevice(bool paused);

// ---------------------------------------------------------------- core side

// Fills out with the next `frames` stereo frames of all sound effects and the
// music, through the master gain and the limiter. Takes the mixer lock itself.
void mixAudio(int16_t* out, int frames);

// The lock that guards every voice, sample and module the mixer reads.
std::mutex& mixerLock();

// Gains of the mix, as factors of amplitude. The two buses balance the effects
// against the music (the game's 0..100 volumes act within each bus); the
// master gain leaves the headroom that the limiter then guards.
constexpr float kEffectsGain = 0.7f;
constexpr float kMusicGain = 1.0f;
constexpr float kMasterGain = 0.6f;
// The limiter passes everything below kLimiterKnee unchanged and bends louder
// peaks softly towards kLimiterCeiling, which no output sample ever reaches.
// Both in 16-bit sample units.
constexpr float kLimiterKnee = 0.6f * 32768.0f;
constexpr float kLimiterCeiling = 0.89f * 32768.0f;  // -1 dB of full scale

// Forgets the limiter's memory of recent peaks. Call with the mixer lock held.
void resetLimiter();

// Called by mixAudio with the mixer lock held: each adds its frames into mix
// (interleaved stereo, in 16-bit sample units, volumes applied, bus gain not).
void mixSoundEffects(float* mix, int frames);
void mixMusic(float* mix, int frames);

// loadSample from a WAV image in memory (for the loader's fuzz target).
bool loadSampleFromMemory(int n, const void* data, int size);
