// The SDL2 audio device: with no usable device every sound operation is safe
// and the game runs silently; with one, the mixer's frames reach the output.
// SDL's "disk" driver stands in for a sound card: it writes the raw stream
// that a card would play into a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio_device.h"
#include "platform/headless.h"
#include "platform/layers.h"
#include "platform/platform.h"
#include "tests/platform/fixture_files.h"

namespace {

using fixture_files::ownName;

// A 16-bit mono WAV at 48000 Hz holding `values`.
std::string writeWav(const std::string& base, const std::vector<int16_t>& values) {
  return fixture_files::writeWav(base, 1, 16, 48000,
                                 std::vector<int>(values.begin(), values.end()));
}

std::vector<int16_t> ramp() {
  std::vector<int16_t> values;
  for (int i = 1; i <= 300; ++i) values.push_back(static_cast<int16_t>(i * 97 - 15000));
  return values;
}

int startedCount = 0;
// The raw 16-bit samples the disk writer left in path; empty when it cannot be read.
std::vector<int16_t> readSamples(const std::string& path) {
  std::error_code error;
  std::vector<int16_t> samples(std::filesystem::file_size(path, error) / 2);
  FILE* in = error ? nullptr : std::fopen(path.c_str(), "rb");
  if (!in) return {};
  if (std::fread(samples.data(), 2, samples.size(), in) != samples.size()) samples.clear();
  std::fclose(in);
  return samples;
}

void countStart(int) {
  ++startedCount;
}

TEST(SdlAudioDevice, WithoutADeviceEverySoundOperationIsSafe) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  setUpSoundEffects();
  setSampleHook(countStart);
  const std::string wav = writeWav("ramp.wav", ramp());
  EXPECT_TRUE(loadSample(0, wav.c_str()));  // loading needs no device
  setSampleRate(0, 22050);
  setSampleVolume(0, 40);
  startSample(0, true);
  startSample(0, false);
  EXPECT_EQ(startedCount, 2);  // still seen by the hook
  EXPECT_TRUE(startMusicPlayer());
  EXPECT_FALSE(loadTrackerModule(1, "no such module.mod"));
  restartMusic(1);
  setTrackerVolume(1, 100);
  shutDownMusicPlayer();
  shutDownSoundEffects();
  setSampleHook(nullptr);
}

TEST(SdlAudioDevice, TheMixedSoundReachesTheOutput) {
  const std::string output = ownName("output.raw");
  std::filesystem::remove(output);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);  // milliseconds between buffers
  setUpSoundEffects();
  const std::vector<int16_t> values = ramp();
  ASSERT_TRUE(loadSample(2, writeWav("ramp.wav", values).c_str()));
  startSample(2, true);
  // Wait (at most 20 s) until the device has written a good stretch after the
  // sound was started.
  const uintmax_t enough = 48000 * 4;
  for (int i = 0; i < 2000; ++i) {
    std::error_code error;
    if (std::filesystem::file_size(output, error) > enough && !error) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  shutDownSoundEffects();

  const std::vector<int16_t> stream = readSamples(output);
  ASSERT_FALSE(stream.empty());
  // The ramp appears once, on both channels, frame for frame, at the level of
  // the effects in the mix.
  int found = 0;
  for (size_t start = 0; start + 2 * values.size() <= stream.size(); start += 2) {
    bool match = true;
    for (size_t i = 0; i < values.size() && match; ++i) {
      const long heard = std::lround(kMasterGain * (kEffectsGain * values[i]));
      match = stream[start + 2 * i] == heard && stream[start + 2 * i + 1] == heard;
    }
    found += match;
  }
  EXPECT_EQ(found, 1);
}

// The game thread starts, restarts and turns sounds and music while the audio
// thread mixes them; the output carries both.
TEST(SdlAudioDevice, GameThreadCallsWhileTheDevicePulls) {
  const std::string output = ownName("output.raw");
  std::filesystem::remove(output);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);
  setUpSoundEffects();
  ASSERT_TRUE(loadSample(0, writeWav("ramp.wav", ramp()).c_str()));
  ASSERT_TRUE(startMusicPlayer());
  // A module of one looped square-wave note, repeated by the song for ever.
  std::vector<uint8_t> mod(20, 0);
  for (int i = 1; i <= 31; ++i) {
    std::vector<uint8_t> header(30, 0);
    header[23] = i == 1 ? 16 : 0;  // length: 16 words
    header[25] = i == 1 ? 64 : 0;  // volume
    header[29] = i == 1 ? 16 : 1;  // loop length in words
    mod.insert(mod.end(), header.begin(), header.end());
  }
  mod.push_back(1);
  mod.push_back(127);
  mod.resize(mod.size() + 128, 0);
  for (char c : std::string("M.K.")) mod.push_back(static_cast<uint8_t>(c));
  std::vector<uint8_t> pattern(1024, 0);
  pattern[1] = 0xAC;  // period 428 on channel 0 of row 0
  pattern[2] = 0x10;  // instrument 1
  mod.insert(mod.end(), pattern.begin(), pattern.end());
  for (int i = 0; i < 32; ++i) mod.push_back(i < 16 ? 90 : 166);
  const std::string module = ownName("tune.mod");
  FILE* f = std::fopen(module.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(mod.data(), 1, mod.size(), f);
  std::fclose(f);
  ASSERT_TRUE(loadTrackerModule(1, module.c_str()));

  for (int i = 0; i < 300; ++i) {
    restartMusic(1);
    setTrackerVolume(1, i % 101);
    setSampleRate(0, 1000 + i * 250);
    setSampleVolume(0, 100 - i % 101);
    startSample(0, i % 2 == 0);
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  shutDownMusicPlayer();
  shutDownSoundEffects();

  const std::vector<int16_t> stream = readSamples(output);
  ASSERT_FALSE(stream.empty());
  EXPECT_GT(std::count_if(stream.begin(), stream.end(), [](int16_t v) { return v != 0; }), 1000);
}

}  // namespace
