// The sound-effect mixer, heard through the headless device: pitch and length
// from the playback frequency, volume, restart without a click, several sounds
// at once under the limiter, and harmless misuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/audio_device.h"
#include "platform/headless.h"
#include "platform/layers.h"
#include "platform/platform.h"
#include "tests/platform/fixture_files.h"

namespace {

using fixture_files::ownName;
using fixture_files::writeWav;

// 16-bit mono square wave: `periods` periods of `period` frames, starting high.
std::vector<int> squareWave(int period, int periods, int amplitude) {
  std::vector<int> values;
  for (int i = 0; i < period * periods; ++i) {
    values.push_back(i % period < period / 2 ? amplitude : -amplitude);
  }
  return values;
}

// A sample value at full volume as the output carries it: the effects bus and
// the master gain, no limiting below the knee.
int heard(double value) {
  return static_cast<int>(std::lround(kMasterGain * (kEffectsGain * static_cast<float>(value))));
}

// 16-bit mono sine: `frames` frames with a period of `period` frames.
std::vector<int> sineWave(double period, int frames, int amplitude) {
  std::vector<int> values;
  for (int i = 0; i < frames; ++i) {
    values.push_back(static_cast<int>(std::lround(amplitude * std::sin(6.283185307 * i / period))));
  }
  return values;
}

int largestStep(const std::vector<int16_t>& out, int from, int to) {
  int largest = 0;
  for (int i = std::max(from, 1); i < to; ++i) {
    largest = std::max(largest, std::abs(out[2 * i] - out[2 * (i - 1)]));
  }
  return largest;
}

std::vector<int16_t> pull(int frames) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2, 12345);
  headlessPullAudio(out.data(), frames);
  return out;
}

// Output frames up to and including the last frame that is not silent.
int soundingLength(const std::vector<int16_t>& out) {
  for (int f = static_cast<int>(out.size() / 2) - 1; f >= 0; --f) {
    if (out[2 * f] != 0 || out[2 * f + 1] != 0) return f + 1;
  }
  return 0;
}

std::vector<int> startedSounds;
void recordSound(int n) {
  startedSounds.push_back(n);
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setUpSoundEffects();
    startedSounds.clear();
    setSampleHook(recordSound);
    square = writeWav("square.wav", 1, 16, 22050, squareWave(100, 10, 10000));
  }
  void TearDown() override {
    setSampleHook(nullptr);
    shutDownSoundEffects();
  }
  std::string square;
};

TEST_F(SoundTest, AtTheOutputRateFramesAreCopiedToBothChannels) {
  ASSERT_TRUE(loadSample(0, square.c_str()));
  setSampleRate(0, kHeadlessAudioRate);
  startSample(0, true);
  const std::vector<int16_t> out = pull(1200);
  const std::vector<int> wave = squareWave(100, 10, 10000);
  for (int f = 0; f < 1000; ++f) {
    ASSERT_EQ(out[2 * f], heard(wave[f])) << "frame " << f;
    ASSERT_EQ(out[2 * f + 1], heard(wave[f])) << "frame " << f;
  }
  EXPECT_EQ(soundingLength(out), 1000);
}

// A sound clocked out at `hz` lasts frames * 48000 / hz output frames, and its
// period stretches by the same factor. Rates outside 1000..90000 are held to
// the nearest end.
TEST_F(SoundTest, PlaybackFrequencySetsPitchAndLength) {
  struct Case {
    int requested, effective;
  };
  for (const Case c : {Case{48000, 48000}, Case{24000, 24000}, Case{90000, 90000},
                       Case{250000, 90000}, Case{5000, 5000}, Case{1000, 1000}, Case{10, 1000}}) {
    SCOPED_TRACE(c.requested);
    ASSERT_TRUE(loadSample(2, square.c_str()));
    setSampleRate(2, c.requested);
    startSample(2, true);
    const double stretch = static_cast<double>(kHeadlessAudioRate) / c.effective;
    const std::vector<int16_t> out = pull(static_cast<int>(1000 * stretch) + 500);
    EXPECT_NEAR(soundingLength(out), 1000 * stretch, 1.5);

    std::vector<int> crossings;  // output frames where the left channel changes sign
    int sign = 0;
    for (size_t f = 0; f < out.size() / 2; ++f) {
      const int now = (out[2 * f] > 0) - (out[2 * f] < 0);
      if (now != 0 && sign != 0 && now != sign) crossings.push_back(static_cast<int>(f));
      if (now != 0) sign = now;
    }
    ASSERT_EQ(crossings.size(), 19u);  // 10 periods: 20 half periods
    const double halfPeriod = (crossings.back() - crossings.front()) / 18.0;
    EXPECT_NEAR(halfPeriod, 50 * stretch, 0.15 + stretch * 0.01);
  }
}

TEST_F(SoundTest, VolumeIsLinearInAmplitude) {
  ASSERT_TRUE(loadSample(0, square.c_str()));
  ASSERT_TRUE(loadSample(3, square.c_str()));
  setSampleRate(0, 31000);
  setSampleRate(3, 31000);
  setSampleVolume(3, 40);
  startSample(0, true);
  const std::vector<int16_t> full = pull(2000);
  startSample(3, true);
  const std::vector<int16_t> quiet = pull(2000);
  for (size_t i = 0; i < full.size(); ++i) {
    ASSERT_NEAR(quiet[i], full[i] * 0.4, 1.0) << "sample " << i;
  }
  EXPECT_EQ(*std::max_element(quiet.begin(), quiet.end()), heard(4000));

  setSampleVolume(3, 0);
  startSample(3, true);
  EXPECT_EQ(soundingLength(pull(2000)), 0);
  setSampleVolume(3, 150);  // held to 100
  startSample(3, true);
  EXPECT_EQ(pull(2000), full);
}

// A restart begins the sound anew at once, while the cut-off playback fades
// out over 5 ms instead of breaking off mid-wave. A start that follows another
// before anything was heard leaves nothing to fade.
TEST_F(SoundTest, StartSampleRestartsFromTheBeginningWithoutAClick) {
  constexpr int kFade = kMixRate / 200;
  // A sine that starts from silence, so that a fresh start makes no step.
  const std::vector<int> sine = sineWave(96, 4800, 20000);
  ASSERT_TRUE(loadSample(1, writeWav("sine.wav", 1, 16, 48000, sine).c_str()));
  startSample(1, true);
  startSample(1, true);
  const std::vector<int16_t> fresh = pull(5000);
  startSample(1, true);
  EXPECT_EQ(pull(5000), fresh);
  EXPECT_EQ(startedSounds, (std::vector<int>{1, 1, 1}));

  // Cut off where the wave is at its highest: frame 24 + 96 * 3.
  startSample(1, true);
  const std::vector<int16_t> before = pull(24 + 96 * 3);
  startSample(1, true);
  const std::vector<int16_t> after = pull(3000);
  // From the end of the fade on, only the new playback is heard.
  for (int f = kFade; f < 3000; ++f) ASSERT_EQ(after[2 * f], fresh[2 * f]) << "frame " << f;
  // Across the seam the signal moves by less than twice what the sine moves by
  // itself between two frames (460 here), where a cut would jump by 7000.
  std::vector<int16_t> seam(before.end() - 20, before.end());
  seam.insert(seam.end(), after.begin(), after.begin() + 2 * (kFade + 10));
  EXPECT_LE(largestStep(seam, 0, static_cast<int>(seam.size() / 2)), 2 * largestStep(fresh, 0, 96));
}

TEST_F(SoundTest, OnceEndsButOtherwiseTheSoundRepeats) {
  ASSERT_TRUE(loadSample(0, square.c_str()));
  setSampleRate(0, kHeadlessAudioRate);
  startSample(0, false);
  const std::vector<int16_t> out = pull(2500);
  EXPECT_EQ(soundingLength(out), 2500);
  for (int f = 0; f < 1000; ++f) ASSERT_EQ(out[2 * (f + 1000)], out[2 * f]) << "frame " << f;
  startSample(0, true);
  EXPECT_EQ(soundingLength(pull(2500)), 1000);

  // A sound shorter than one step of the fastest playback still repeats.
  ASSERT_TRUE(loadSample(1, writeWav("one.wav", 1, 16, 8000, {-1234}).c_str()));
  setSampleRate(1, 90000);
  startSample(1, false);
  const std::vector<int16_t> held = pull(500);
  EXPECT_EQ(held, std::vector<int16_t>(held.size(), heard(-1234)));
}

TEST_F(SoundTest, SoundsPlayingTogetherAddUpBelowTheLimiter) {
  // A high square and a low one.
  ASSERT_TRUE(loadSample(0, square.c_str()));
  ASSERT_TRUE(loadSample(1, writeWav("low.wav", 1, 16, 8000, squareWave(30, 40, 7000)).c_str()));
  setSampleRate(0, 44100);
  setSampleRate(1, 8000);
  startSample(0, true);
  const std::vector<int16_t> a = pull(8000);
  startSample(1, true);
  const std::vector<int16_t> b = pull(8000);  // both sounds have ended
  startSample(0, true);
  startSample(1, true);
  const std::vector<int16_t> both = pull(8000);
  for (size_t i = 0; i < both.size(); ++i) ASSERT_NEAR(both[i], a[i] + b[i], 1) << "sample " << i;
}

// Sounds at full amplitude playing together would sum far past full scale:
// the limiter bends them below its ceiling, smoothly, and gives the quiet
// sound that follows its own level back within a fraction of a second.
TEST_F(SoundTest, LoudSumsStayBelowFullScaleAndTheLevelComesBack) {
  const std::string loud = writeWav("loud.wav", 1, 16, 48000, sineWave(40, 4000, 32767));
  for (int n : {2, 4, 5, 6}) {
    ASSERT_TRUE(loadSample(n, loud.c_str()));
    startSample(n, true);
  }
  const std::vector<int16_t> limited = pull(4000);
  int loudest = 0;
  for (int16_t v : limited) loudest = std::max(loudest, std::abs(static_cast<int>(v)));
  EXPECT_LT(loudest, kLimiterCeiling);
  EXPECT_GT(loudest, kLimiterKnee);
  // No step larger than the four sines make together unlimited.
  EXPECT_LE(largestStep(limited, 1, 4000), 4 * heard(32767 * 0.16));

  pull(kMixRate / 2);
  ASSERT_TRUE(loadSample(0, square.c_str()));
  setSampleRate(0, kHeadlessAudioRate);
  startSample(0, true);
  const std::vector<int16_t> quiet = pull(1000);
  EXPECT_NEAR(*std::max_element(quiet.begin(), quiet.end()), heard(10000), 0.01 * heard(10000));
}

// 8- and 16-bit, mono and stereo: a mono file plays on both sides, a stereo
// one keeps its sides apart.
TEST_F(SoundTest, LoadsEightAndSixteenBitMonoAndStereo) {
  struct Case {
    const char* name;
    int channels, bits;
    std::vector<int> values;
    std::vector<int16_t> expected;  // first two output frames at the file's rate
  };
  const Case cases[] = {
      {"m8.wav", 1, 8, {128 + 64, 128 - 32}, {16384, 16384, -8192, -8192}},
      {"s8.wav", 2, 8, {128 + 64, 128, 128, 128 - 32}, {16384, 0, 0, -8192}},
      {"m16.wav", 1, 16, {1234, -4321}, {1234, 1234, -4321, -4321}},
      {"s16.wav", 2, 16, {1234, -20000, 0, 32767}, {1234, -20000, 0, 32767}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file's own rate is the playback frequency until it is set.
    ASSERT_TRUE(loadSample(7, writeWav(c.name, c.channels, c.bits, 48000, c.values).c_str()));
    startSample(7, true);
    const std::vector<int16_t> out = pull(2);
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_NEAR(out[i], heard(c.expected[i]), 1) << i;  // 8-bit scaling may round either way
    }
    EXPECT_EQ(soundingLength(pull(10)), 0);
  }
}

// A data chunk that claims far more than the file holds (a file cut short, or
// a corrupt length) plays the frames that are there, without asking for the
// claimed gigabytes first.
TEST_F(SoundTest, AFileCutShortPlaysWhatItHolds) {
  const std::string path = writeWav("cut.wav", 1, 16, 48000, {100, 200, 300, 400, 500});
  FILE* f = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  const uint8_t claimed[4] = {0x00, 0x00, 0x00, 0xF0};  // data length 0xF0000000
  std::fseek(f, 40, SEEK_SET);
  std::fwrite(claimed, 1, 4, f);
  std::fclose(f);
  ASSERT_TRUE(loadSample(0, path.c_str()));
  startSample(0, true);
  std::vector<int16_t> expected;
  for (int v : {100, 200, 300, 400, 500}) expected.insert(expected.end(), 2, heard(v));
  expected.insert(expected.end(), 2, 0);
  EXPECT_EQ(pull(6), expected);
}

TEST_F(SoundTest, BadNumbersMissingFilesAndFailedLoadsAreHarmless) {
  const std::string junk = ownName("junk.wav");
  FILE* f = std::fopen(junk.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("RIFF....WAVEnothing useful", f);
  std::fclose(f);

  EXPECT_FALSE(loadSample(0, "no such file.wav"));
  EXPECT_FALSE(loadSample(1, junk.c_str()));
  EXPECT_FALSE(loadSample(2, nullptr));
  EXPECT_FALSE(loadSample(-1, square.c_str()));
  EXPECT_FALSE(loadSample(kMaxSounds, square.c_str()));
  // A failed load leaves the number empty, even where a sound was before.
  ASSERT_TRUE(loadSample(4, square.c_str()));
  EXPECT_FALSE(loadSample(4, junk.c_str()));
  for (int n : {-1, 0, 1, 4, kMaxSounds, 1 << 30}) {
    setSampleRate(n, 20000);
    setSampleVolume(n, 50);
    startSample(n, true);
    startSample(n, false);
  }
  EXPECT_EQ(soundingLength(pull(4000)), 0);
  // Every start with a number in range is recorded, loaded or not.
  EXPECT_EQ(startedSounds, (std::vector<int>{0, 0, 1, 1, 4, 4}));
  headlessPullAudio(nullptr, 100);
  int16_t untouched[2] = {7, 7};
  headlessPullAudio(untouched, 0);
  headlessPullAudio(untouched, -5);
  EXPECT_EQ(untouched[0], 7);

  // After shut-down the sounds are gone; a second shut-down is harmless.
  ASSERT_TRUE(loadSample(0, square.c_str()));
  startSample(0, true);
  shutDownSoundEffects();
  shutDownSoundEffects();
  EXPECT_EQ(soundingLength(pull(100)), 0);
  startSample(0, true);
  EXPECT_EQ(soundingLength(pull(100)), 0);
}

}  // namespace
