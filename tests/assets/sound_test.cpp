// The sound-effect sample: the WAV writer and reader, the synthesiser's
// parameter text, and the s1.wav the build generated.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/assetgen/lib/audio_file_io.h"
#include "tools/assetgen/lib/sound_synth.h"
#include "tools/assetgen/lib/wav_writer.h"

namespace zorvex::assetgen {
namespace {

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::string text;
  EXPECT_TRUE(audio_io::ReadText(path, text)) << path;
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::string SourceText() {
  std::string text;
  EXPECT_TRUE(audio_io::ReadText(ZORVEX_AUDIO_SOURCE_DIR "/s1.sound.txt", text));
  return text;
}

TEST(WavFile, RoundTripsBothSampleSizesAndPadsOddData) {
  const std::vector<int16_t> samples = {0, 32767, -32768, 256, -256, 1000, -1};
  for (int bits : {8, 16}) {
    const std::vector<uint8_t> bytes = EncodeMonoWav(samples, 22050, bits);
    // RIFF size counts everything after its own field; chunks are word-aligned.
    EXPECT_EQ(bytes.size() % 2, 0u);
    EXPECT_EQ(bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24,
              static_cast<int>(bytes.size()) - 8);
    WavInfo info;
    std::string error;
    ASSERT_TRUE(DecodeWav(bytes, info, error)) << error;
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.sampleRate, 22050);
    EXPECT_EQ(info.bits, bits);
    ASSERT_EQ(info.frames, 7);
    for (size_t i = 0; i < samples.size(); ++i) {
      // 8-bit keeps the top byte: -1 (0xFFFF) becomes -256.
      const int expected = bits == 8 ? (samples[i] >> 8) * 256 : samples[i];
      EXPECT_EQ(info.samples[i], expected) << "bits " << bits << " sample " << i;
    }
  }
}

TEST(WavFile, RejectsBrokenFiles) {
  const std::vector<uint8_t> good = EncodeMonoWav({1, 2, 3, 4}, 8000, 16);
  std::vector<uint8_t> notRiff = good;
  notRiff[0] = 'X';
  std::vector<uint8_t> truncated(good.begin(), good.end() - 4);  // data chunk cut short
  std::vector<uint8_t> compressed = good;
  compressed[20] = 2;  // format tag other than PCM
  std::vector<uint8_t> noData(good.begin(), good.begin() + 36);
  for (const auto& bytes : {notRiff, truncated, compressed, noData, std::vector<uint8_t>{}}) {
    WavInfo info;
    std::string error;
    EXPECT_FALSE(DecodeWav(bytes, info, error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(SoundParams, ReportsMistakesWithTheirLine) {
  struct Case {
    const char* text;
    const char* fragment;
  };
  const Case cases[] = {
      {"frames = 100\nloudness = 3\n", "line 2: unknown key 'loudness'"},
      {"frames 100\n", "line 1: expected key = value"},
      {"# comment\n\nbits = 12\n", "bits must be 8 or 16"},
      {"peak = 1.5\n", "line 1: bad value for peak"},
      {"tone_start = ten\n", "line 1: bad value for tone_start"},
      {"frames =\n", "line 1: bad value for frames"},
      {"crack_period = 1\n", "line 1: bad value for crack_period"},
      {"ring_end = 1.5\n", "ring_end must be 0 (steady) or at least 2"},
  };
  for (const Case& c : cases) {
    SoundParams params;
    std::string error;
    EXPECT_FALSE(ParseSoundParams(c.text, params, error)) << c.text;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.text << " gave: " << error;
  }
}

TEST(SoundSynth, HitsThePeakAndQuantisesEightBitSamples) {
  SoundParams params;
  std::string error;
  ASSERT_TRUE(ParseSoundParams("frames = 300\npeak = 0.5\nbits = 8\n", params, error)) << error;
  const std::vector<int16_t> samples = SynthesiseSound(params);
  ASSERT_EQ(samples.size(), 300u);
  int loudest = 0;
  for (int16_t s : samples) {
    loudest = std::max(loudest, std::abs(static_cast<int>(s)));
    EXPECT_EQ(s % 256, 0);
  }
  EXPECT_NEAR(loudest, 0.5 * 32767, 256);
  EXPECT_EQ(samples.front(), 0);  // the attack starts from silence
  EXPECT_EQ(samples.back(), 0);   // and the release ends in it
}

// The ring alone: steady at its period, or sweeping to ring_end by the last
// frame. Its period is read from the spacing of its rising zero crossings.
TEST(SoundSynth, TheRingHoldsOrSweepsItsPeriod) {
  struct Case {
    const char* sweep;
    double firstPeriod, lastPeriod;
  };
  for (const Case& c : {Case{"", 10, 10}, Case{"ring_end = 20\n", 10, 20}}) {
    SCOPED_TRACE(c.sweep);
    SoundParams params;
    std::string error;
    ASSERT_TRUE(ParseSoundParams(std::string("frames = 4000\ntone_level = 0\nnoise_level = 0\n"
                                             "ring_level = 1\nring_period = 10\n"
                                             "ring_decay = 1000000\nattack = 0\nrelease = 0\n") +
                                     c.sweep,
                                 params, error))
        << error;
    const std::vector<int16_t> samples = SynthesiseSound(params);
    // The mean spacing of rising zero crossings over 200 frames from `begin`.
    auto period = [&](int begin) {
      std::vector<int> rises;
      for (int i = begin + 1; i < begin + 200; ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) rises.push_back(i);
      }
      return double(rises.back() - rises.front()) / (rises.size() - 1);
    };
    EXPECT_NEAR(period(0), c.firstPeriod, 0.3);
    EXPECT_NEAR(period(3800), c.lastPeriod, 0.6);
  }
}

// The same parameter text gives the same bytes, and those are the bytes the
// build wrote.
TEST(SoundAsset, GeneratorIsDeterministicAndMatchesTheBuiltFile) {
  SoundParams params;
  std::string error;
  ASSERT_TRUE(ParseSoundParams(SourceText(), params, error)) << error;
  const auto first = EncodeMonoWav(SynthesiseSound(params), params.rate, params.bits);
  const auto second = EncodeMonoWav(SynthesiseSound(params), params.rate, params.bits);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, ReadBytes(ZORVEX_AUDIO_ASSET_DIR "/s1.wav"));
}

// The game plays this one sample at 50000, 90000, 2000 and 1000 Hz.
TEST(SoundAsset, IsAShortMonoSampleThatFillsItsLength) {
  WavInfo info;
  std::string error;
  ASSERT_TRUE(DecodeWav(ReadBytes(ZORVEX_AUDIO_ASSET_DIR "/s1.wav"), info, error)) << error;
  EXPECT_EQ(info.channels, 1);
  EXPECT_TRUE(info.bits == 8 || info.bits == 16);
  // The slowest effect (ram, bonus) lasts at most 1.5 s; the fastest (fire)
  // still at least a hundredth of a second.
  EXPECT_LE(info.frames / 1000.0, 1.5);
  EXPECT_GE(info.frames / 50000.0, 0.01);

  // Loud but not clipped, and not a click followed by silence: every quarter
  // of the sample still carries sound, so the slow rumble lasts its length.
  int loudest = 0;
  for (int16_t s : info.samples) loudest = std::max(loudest, std::abs(static_cast<int>(s)));
  EXPECT_GT(loudest, 0.7 * 32767);
  EXPECT_LT(loudest, 32767);
  const int quarter = info.frames / 4;
  for (int q = 0; q < 4; ++q) {
    double energy = 0;
    for (int i = q * quarter; i < (q + 1) * quarter; ++i)
      energy += double(info.samples[i]) * info.samples[i];
    const double rms = std::sqrt(energy / quarter);
    EXPECT_GT(rms, 0.01 * 32767) << "quarter " << q;
  }
}

}  // namespace
}  // namespace zorvex::assetgen
