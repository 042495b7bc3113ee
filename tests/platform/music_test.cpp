// Module music through libxmp, heard through the headless device, on a small
// four-channel module that the test writes itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio_device.h"
#include "platform/headless.h"
#include "platform/layers.h"
#include "platform/platform.h"
#include "tests/platform/fixture_files.h"

namespace {

using fixture_files::ownName;
using fixture_files::writeFile;

void putBigEndian16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
  out.push_back(static_cast<uint8_t>(value & 0xFF));
}

void putText(std::vector<uint8_t>& out, const std::string& text, size_t size) {
  for (size_t i = 0; i < size; ++i) out.push_back(i < text.size() ? text[i] : 0);
}

struct Note {
  int row, channel, period, instrument, effect, parameter;
};

// The 64 signed bytes of the looped instrument: a square wave.
std::vector<uint8_t> squareWave() {
  std::vector<uint8_t> wave;
  for (int i = 0; i < 64; ++i) wave.push_back(i < 32 ? 100 : static_cast<uint8_t>(-100));
  return wave;
}

// A four-channel, 31-instrument module ("M.K."): one pattern played once per
// pass of the song, instrument 1 a looped wave of 64 signed bytes.
// Channels 0 and 3 sound on the left, 1 and 2 on the right.
std::vector<uint8_t> makeModule(const std::vector<Note>& notes,
                                const std::vector<uint8_t>& wave = squareWave()) {
  std::vector<uint8_t> mod;
  putText(mod, "zorvex test", 20);
  for (int i = 1; i <= 31; ++i) {
    putText(mod, i == 1 ? "square" : "", 22);
    putBigEndian16(mod, i == 1 ? 32 : 0);  // length in 16-bit words
    mod.push_back(0);                      // finetune
    mod.push_back(i == 1 ? 64 : 0);        // volume
    putBigEndian16(mod, 0);                // loop start in words
    putBigEndian16(mod, i == 1 ? 32 : 1);  // loop length in words (1: no loop)
  }
  mod.push_back(1);       // song length: one position
  mod.push_back(127);     // restart byte
  putText(mod, "", 128);  // order table: pattern 0 at position 0
  putText(mod, "M.K.", 4);
  std::vector<uint8_t> pattern(64 * 4 * 4, 0);
  for (const Note& n : notes) {
    uint8_t* cell = &pattern[(n.row * 4 + n.channel) * 4];
    cell[0] = static_cast<uint8_t>((n.instrument & 0xF0) | (n.period >> 8));
    cell[1] = static_cast<uint8_t>(n.period & 0xFF);
    cell[2] = static_cast<uint8_t>(((n.instrument & 0x0F) << 4) | n.effect);
    cell[3] = static_cast<uint8_t>(n.parameter);
  }
  mod.insert(mod.end(), pattern.begin(), pattern.end());
  mod.insert(mod.end(), wave.begin(), wave.end());
  return mod;
}

// Row 0: a note on the left; row 2: a higher one on the right; row 3 breaks
// to the next pass, so one pass lasts 4 rows of 6 ticks at 125 BPM: 0.48 s.
const std::vector<Note> kTune = {
    {0, 0, 428, 1, 0, 0},
    {2, 1, 214, 1, 0, 0},
    {3, 2, 0, 0, 0xD, 0},
};
constexpr int kPassFrames = kHeadlessAudioRate * 48 / 100;

std::vector<int16_t> pull(int frames) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
  headlessPullAudio(out.data(), frames);
  return out;
}

int64_t loudness(const std::vector<int16_t>& out, int channel) {
  int64_t sum = 0;
  for (size_t i = channel; i < out.size(); i += 2) sum += std::abs(out[i]);
  return sum;
}

// Amplitude of one side at one frequency.
double amplitudeAt(const std::vector<int16_t>& out, int channel, double hz) {
  double re = 0, im = 0;
  const size_t frames = out.size() / 2;
  for (size_t f = 0; f < frames; ++f) {
    const double angle = 6.283185307 * hz * f / kHeadlessAudioRate;
    re += out[2 * f + channel] * std::cos(angle);
    im += out[2 * f + channel] * std::sin(angle);
  }
  return 2 * std::hypot(re, im) / frames;
}

// The first note: a square wave of 129.5 Hz (the Amiga's clock over period
// 428, and 64 bytes a cycle) with its odd overtones.
constexpr double kNoteHz = 3546895.0 / 428 / 64;

class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setUpSoundEffects();
    tune = writeFile("tune.mod", makeModule(kTune));
  }
  void TearDown() override {
    shutDownMusicPlayer();
    shutDownSoundEffects();
  }
  std::string tune;
};

TEST_F(MusicTest, PlaysTheModuleLoopingWithAComfortableStereoSeparation) {
  ASSERT_TRUE(startMusicPlayer());
  ASSERT_TRUE(loadTrackerModule(1, tune.c_str()));
  EXPECT_EQ(loudness(pull(1000), 0), 0) << "nothing plays before restartMusic";
  restartMusic(1);
  setTrackerVolume(1, 100);

  // Rows 0 and 1: only the left-hand channel sounds, yet the right side hears
  // some of it (its low end is in the middle: see TheLowEndIsInTheMiddle).
  const std::vector<int16_t> leftNote = pull(kPassFrames / 2 - 1000);
  const double overtone = 15 * kNoteHz;
  EXPECT_GT(amplitudeAt(leftNote, 1, overtone), 0.5 * amplitudeAt(leftNote, 0, overtone));
  EXPECT_LT(amplitudeAt(leftNote, 1, overtone), 0.8 * amplitudeAt(leftNote, 0, overtone));

  // Ten passes later the song is still going round.
  pull(kPassFrames * 10);
  const std::vector<int16_t> later = pull(kPassFrames);
  EXPECT_GT(loudness(later, 0), 0);
  EXPECT_GT(loudness(later, 1), 0);
}

// The module's low end is heard in the middle, whichever side its channel is
// on; higher up the channel keeps its side.
TEST_F(MusicTest, TheLowEndIsInTheMiddle) {
  ASSERT_TRUE(startMusicPlayer());
  ASSERT_TRUE(loadTrackerModule(1, tune.c_str()));
  restartMusic(1);
  pull(2000);
  // The left-hand note: a square wave of 129.5 Hz (the Amiga's clock over
  // period 428 and 64 bytes a cycle) and its odd harmonics.
  const std::vector<int16_t> note = pull(9600);
  const double fundamental = 3546895.0 / 428 / 64;
  const double low = amplitudeAt(note, 0, fundamental) / amplitudeAt(note, 1, fundamental);
  EXPECT_NEAR(20 * std::log10(low), 0.0, 1.5);
  const double high =
      amplitudeAt(note, 0, 15 * fundamental) / amplitudeAt(note, 1, 15 * fundamental);
  // Separation 20: about 3 dB.
  EXPECT_GT(20 * std::log10(high), 2.0);
  EXPECT_LT(20 * std::log10(high), 4.5);
}

// A module's offset from zero is taken out (a high-pass around 20 Hz): a
// sample that holds one value is heard as a step that dies away.
TEST_F(MusicTest, AnOffsetDiesAway) {
  const std::string held =
      writeFile("held.mod", makeModule({{0, 0, 428, 1, 0, 0}}, std::vector<uint8_t>(64, 100)));
  ASSERT_TRUE(startMusicPlayer());
  ASSERT_TRUE(loadTrackerModule(1, held.c_str()));
  restartMusic(1);
  const std::vector<int16_t> start = pull(kHeadlessAudioRate / 100);
  const int16_t step = *std::max_element(start.begin(), start.end());
  EXPECT_GT(step, 1000);
  pull(kHeadlessAudioRate / 4);
  for (int16_t v : pull(kHeadlessAudioRate / 10)) ASSERT_LT(std::abs(v), step / 100);
}

TEST_F(MusicTest, RestartMusicStartsExactlyFromTheBeginning) {
  ASSERT_TRUE(startMusicPlayer());
  ASSERT_TRUE(loadTrackerModule(1, tune.c_str()));
  restartMusic(1);
  const std::vector<int16_t> first = pull(kPassFrames);
  ASSERT_GT(loudness(first, 0), 0);
  for (int played : {1, 777, kPassFrames / 3, kPassFrames * 3 + 5}) {
    SCOPED_TRACE(played);
    restartMusic(1);
    pull(played);
    restartMusic(1);
    EXPECT_EQ(pull(kPassFrames), first);
  }
}

TEST_F(MusicTest, VolumeScalesTheMusicAndZeroIsSilent) {
  ASSERT_TRUE(startMusicPlayer());
  ASSERT_TRUE(loadTrackerModule(1, tune.c_str()));
  restartMusic(1);
  const std::vector<int16_t> full = pull(kPassFrames);
  setTrackerVolume(1, 50);
  restartMusic(1);
  const std::vector<int16_t> half = pull(kPassFrames);
  for (size_t i = 0; i < full.size(); ++i) ASSERT_NEAR(half[i], full[i] * 0.5, 1.0) << i;
  setTrackerVolume(1, 0);
  restartMusic(1);
  EXPECT_EQ(loudness(pull(kPassFrames), 0) + loudness(pull(kPassFrames), 1), 0);
  setTrackerVolume(1, -20);  // held to 0
  EXPECT_EQ(loudness(pull(kPassFrames), 0), 0);
}

TEST_F(MusicTest, MusicAndEffectsShareTheOutput) {
  std::vector<uint8_t> wav = {'R', 'I', 'F',  'F',  44,  0,   0,   0,    'W', 'A', 'V',
                              'E', 'f', 'm',  't',  ' ', 16,  0,   0,    0,   1,   0,
                              1,   0,   0x80, 0xBB, 0,   0,   0,   0x77, 1,   0,   2,
                              0,   16,  0,    'd',  'a', 't', 'a', 8,    0,   0,   0};
  for (int v : {3000, -3000, 2000, -2000}) {
    wav.push_back(static_cast<uint8_t>(v & 0xFF));
    wav.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  }
  ASSERT_TRUE(loadSample(0, writeFile("blip.wav", wav).c_str()));
  ASSERT_TRUE(startMusicPlayer());
  ASSERT_TRUE(loadTrackerModule(1, tune.c_str()));
  restartMusic(1);
  const std::vector<int16_t> music = pull(8);
  restartMusic(1);
  startSample(0, true);
  const std::vector<int16_t> both = pull(8);
  // Below the limiter's knee the mix is a plain sum, each bus at its gain.
  const int effect[] = {3000, -3000, 2000, -2000, 0, 0, 0, 0};
  for (int f = 0; f < 8; ++f) {
    const double heard = kMasterGain * kEffectsGain * effect[f];
    EXPECT_NEAR(both[2 * f], music[2 * f] + heard, 1.0) << f;
    EXPECT_NEAR(both[2 * f + 1], music[2 * f + 1] + heard, 1.0) << f;
  }
}

TEST_F(MusicTest, FailuresAndShutDownAreHarmless) {
  // Nothing loads before the player is started.
  EXPECT_FALSE(loadTrackerModule(1, tune.c_str()));
  restartMusic(1);
  setTrackerVolume(1, 100);
  shutDownMusicPlayer();  // never started: nothing to do

  ASSERT_TRUE(startMusicPlayer());
  const std::string junk = writeFile("junk.mod", std::vector<uint8_t>(300, 0x41));
  EXPECT_FALSE(loadTrackerModule(1, "no such module.mod"));
  EXPECT_FALSE(loadTrackerModule(1, junk.c_str()));
  EXPECT_FALSE(loadTrackerModule(1, nullptr));
  EXPECT_FALSE(loadTrackerModule(-1, tune.c_str()));
  EXPECT_FALSE(loadTrackerModule(1 << 20, tune.c_str()));
  for (int n : {-1, 0, 1, 2, 1 << 20}) {
    restartMusic(n);
    setTrackerVolume(n, 100);
  }
  EXPECT_EQ(loudness(pull(4000), 0), 0);

  // A failed load over a playing module stops it and leaves the number empty.
  ASSERT_TRUE(loadTrackerModule(1, tune.c_str()));
  restartMusic(1);
  EXPECT_GT(loudness(pull(4000), 0), 0);
  EXPECT_FALSE(loadTrackerModule(1, junk.c_str()));
  restartMusic(1);
  EXPECT_EQ(loudness(pull(4000), 0), 0);

  // Shut-down stops the music; later calls do nothing.
  ASSERT_TRUE(loadTrackerModule(2, tune.c_str()));
  restartMusic(2);
  EXPECT_GT(loudness(pull(4000), 0), 0);
  shutDownMusicPlayer();
  EXPECT_EQ(loudness(pull(4000), 0), 0);
  restartMusic(2);
  setTrackerVolume(2, 50);
  EXPECT_EQ(loudness(pull(4000), 0), 0);
  shutDownMusicPlayer();
}

}  // namespace
