// Mixing one second of audio as the device pulls it (1024 frames at a time):
// four looping sound effects at the game's four playback frequencies plus the
// module (also with every effect restarted at each pull), beside libxmp rendering the same module
// alone (the anchor) and the effects alone. The module is a small four-channel one written here,
// every channel playing.
#include <benchmark/benchmark.h>
#include <xmp.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/layers.h"
#include "platform/platform.h"

namespace {

constexpr int kPullFrames = 1024;

std::string tempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Half a second of a decaying 16-bit mono tone at 22050 Hz.
std::string writeEffect() {
  const int frames = 11025;
  std::vector<uint8_t> wav;
  auto put = [&wav](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  put(0x46464952, 4);  // "RIFF"
  put(36 + frames * 2, 4);
  put(0x45564157, 4);  // "WAVE"
  put(0x20746d66, 4);  // "fmt "
  put(16, 4);
  put(1, 2);
  put(1, 2);
  put(22050, 4);
  put(44100, 4);
  put(2, 2);
  put(16, 2);
  put(0x61746164, 4);  // "data"
  put(frames * 2, 4);
  for (int i = 0; i < frames; ++i) {
    const double v = 20000 * std::exp(-i / 4000.0) * std::sin(i * 0.07);
    put(static_cast<uint16_t>(static_cast<int16_t>(v)), 2);
  }
  const std::string path = tempPath("zorvex_bench_effect.wav");
  writeFile(path, wav);
  return path;
}

// Four channels, 31 instruments, one pattern of 64 rows with a note on every
// channel every fourth row; instrument 1 is a looped 256-byte wave.
std::string writeModule() {
  std::vector<uint8_t> mod(20, 0);
  for (int i = 1; i <= 31; ++i) {
    std::vector<uint8_t> header(30, 0);
    if (i == 1) {
      header[22] = 0, header[23] = 128;  // 128 words
      header[25] = 64;                   // volume
      header[28] = 0, header[29] = 128;  // loop over all of it
    } else {
      header[29] = 1;
    }
    mod.insert(mod.end(), header.begin(), header.end());
  }
  mod.push_back(1);
  mod.push_back(127);
  mod.resize(mod.size() + 128, 0);
  for (char c : std::string("M.K.")) mod.push_back(static_cast<uint8_t>(c));
  const int periods[4] = {428, 339, 285, 214};
  for (int row = 0; row < 64; ++row) {
    for (int channel = 0; channel < 4; ++channel) {
      const int period = row % 4 == 0 ? periods[(row / 4 + channel) % 4] : 0;
      mod.push_back(static_cast<uint8_t>(period >> 8));
      mod.push_back(static_cast<uint8_t>(period & 0xFF));
      mod.push_back(period != 0 ? 0x10 : 0);  // instrument 1
      mod.push_back(0);
    }
  }
  for (int i = 0; i < 256; ++i) {
    mod.push_back(static_cast<uint8_t>(static_cast<int8_t>(100 * std::sin(i * 0.0245) + (i % 16))));
  }
  const std::string path = tempPath("zorvex_bench_music.mod");
  writeFile(path, mod);
  return path;
}

void setUp(bool effects, bool music) {
  setUpSoundEffects();
  if (effects) {
    const std::string effect = writeEffect();
    const int rates[4] = {50000, 2000, 90000, 1000};
    for (int i = 0; i < 4; ++i) {
      loadSample(i, effect.c_str());
      setSampleRate(i, rates[i]);
      startSample(i, false);  // repeating, so all four play for the whole second
    }
  }
  if (music) {
    startMusicPlayer();
    loadTrackerModule(1, writeModule().c_str());
    restartMusic(1);
  }
}

void tearDown() {
  shutDownMusicPlayer();
  shutDownSoundEffects();
}

void pullOneSecond() {
  static int16_t out[kPullFrames * 2];
  for (int done = 0; done < kHeadlessAudioRate; done += kPullFrames) {
    headlessPullAudio(out, kPullFrames);
    benchmark::DoNotOptimize(out);
  }
}

void BM_MixOneSecond_FourEffectsAndMusic(benchmark::State& state) {
  setUp(true, true);
  for (auto _ : state) pullOneSecond();
  tearDown();
}

// The same with every effect restarted before each pull, so that each sound
// also mixes a fading voice: the dearest case of the restart fade.
void BM_MixOneSecond_FourEffectsRestartedAndMusic(benchmark::State& state) {
  setUp(true, true);
  static int16_t out[kPullFrames * 2];
  for (auto _ : state) {
    for (int done = 0; done < kHeadlessAudioRate; done += kPullFrames) {
      for (int i = 0; i < 4; ++i) startSample(i, false);
      headlessPullAudio(out, kPullFrames);
      benchmark::DoNotOptimize(out);
    }
  }
  tearDown();
}

void BM_MixOneSecond_FourEffects(benchmark::State& state) {
  setUp(true, false);
  for (auto _ : state) pullOneSecond();
  tearDown();
}

void BM_MixOneSecond_MusicThroughTheMixer(benchmark::State& state) {
  setUp(false, true);
  for (auto _ : state) pullOneSecond();
  tearDown();
}

// Anchor: libxmp rendering the same module on its own, no mixer around it.
void BM_Anchor_LibxmpAloneOneSecond(benchmark::State& state) {
  xmp_context context = xmp_create_context();
  const std::string module = writeModule();
  if (xmp_load_module(context, module.c_str()) != 0 ||
      xmp_start_player(context, kHeadlessAudioRate, 0) != 0) {
    state.SkipWithError("libxmp could not play the module");
    xmp_free_context(context);
    return;
  }
  static int16_t out[kPullFrames * 2];
  for (auto _ : state) {
    for (int done = 0; done < kHeadlessAudioRate; done += kPullFrames) {
      xmp_play_buffer(context, out, sizeof out, 0);
      benchmark::DoNotOptimize(out);
    }
  }
  xmp_end_player(context);
  xmp_release_module(context);
  xmp_free_context(context);
}

}  // namespace

BENCHMARK(BM_MixOneSecond_FourEffectsAndMusic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixOneSecond_FourEffectsRestartedAndMusic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixOneSecond_FourEffects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixOneSecond_MusicThroughTheMixer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Anchor_LibxmpAloneOneSecond)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
