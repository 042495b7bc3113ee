// The music: the score compiler, the module writer, and the game.mod the build
// generated, read back both by hand and by the module player library.
#include <gtest/gtest.h>
#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/assetgen/lib/audio_file_io.h"
#include "tools/assetgen/lib/mod_writer.h"
#include "tools/assetgen/lib/music_score.h"

namespace zorvex::assetgen {
namespace {

constexpr const char* kBuiltModule = ZORVEX_AUDIO_ASSET_DIR "/game.mod";

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::string text;
  EXPECT_TRUE(audio_io::ReadText(path, text)) << path;
  return std::vector<uint8_t>(text.begin(), text.end());
}

// Reads the byte at `at` as the high half and the next as the low half, as the module format
// stores its 16-bit fields; there is no bounds check, so `at + 1` must lie inside `b`.
int Big16(const std::vector<uint8_t>& b, size_t at) {
  return b[at] << 8 | b[at + 1];
}

// The module file read field by field, independently of the writer.
struct ModFile {
  // Lengths and loop fields are kept in 16-bit words, as the file stores them, so each counts two
  // sample bytes.
  struct Instrument {
    std::string name;
    int lengthWords, volume, loopStartWords, loopWords;
  };
  std::vector<Instrument> instruments;
  int songLength = 0;
  std::vector<int> orders;  // all 128 entries
  int patternCount = 0;
  // Header size plus one 1024-byte block per pattern plus every instrument's sample bytes;
  // comparing it with the real size checks that no pattern or sample is cut off or padded.
  size_t expectedSize = 0;
};

// Walks the fixed layout: 31 instrument records of 30 bytes from offset 20, the song length at
// 950, 128 order bytes from 952, and patterns from 1084. `b` must hold at least 1084 bytes,
// because nothing is bounds-checked.
ModFile ParseModFile(const std::vector<uint8_t>& b) {
  ModFile mod;
  for (int i = 0; i < 31; ++i) {
    const size_t at = 20 + 30 * i;
    std::string name(b.begin() + at, b.begin() + at + 22);
    // The 22-byte name field ends at its first NUL; a name with no NUL keeps all 22 bytes.
    name.resize(name.find('\0') == std::string::npos ? 22 : name.find('\0'));
    // Byte 24 of the record is skipped; the volume is the single byte at 25.
    mod.instruments.push_back(
        {name, Big16(b, at + 22), b[at + 25], Big16(b, at + 26), Big16(b, at + 28)});
  }
  mod.songLength = b[950];
  for (int i = 0; i < 128; ++i) mod.orders.push_back(b[952 + i]);
  // The format stores no pattern count, so it is the highest entry in all 128 order slots plus
  // one, including slots past the song length. If the highest entry is 15, there are 16 patterns.
  mod.patternCount = *std::max_element(mod.orders.begin(), mod.orders.end()) + 1;
  // For example, 16 patterns and samples totalling 5000 words give 1084 + 16384 + 10000 = 27468
  // bytes.
  mod.expectedSize = 1084 + 1024 * static_cast<size_t>(mod.patternCount);
  for (const auto& inst : mod.instruments) mod.expectedSize += 2 * inst.lengthWords;
  return mod;
}

TEST(ModAsset, HeaderInstrumentsOrdersAndPatternsAgree) {
  const std::vector<uint8_t> b = ReadBytes(kBuiltModule);
  // Checks that the whole header region exists before ParseModFile reads it unchecked.
  ASSERT_GE(b.size(), 1084u);
  EXPECT_EQ(std::string(b.begin() + 1080, b.begin() + 1084), "M.K.");
  const ModFile mod = ParseModFile(b);
  EXPECT_EQ(b.size(), mod.expectedSize);

  // At 6 ticks a row and 125 BPM a pattern lasts 7.68 s: two minutes need 16.
  EXPECT_GE(mod.songLength, 16);
  EXPECT_LE(mod.songLength, 128);
  for (int i = 0; i < mod.songLength; ++i) EXPECT_LT(mod.orders[i], mod.patternCount);
  std::set<int> used(mod.orders.begin(), mod.orders.begin() + mod.songLength);
  // Each pattern from 0 to patternCount-1 must appear in the played part of the order list, so the
  // file stores no dead patterns.
  EXPECT_EQ(static_cast<int>(used.size()), mod.patternCount) << "stored patterns never played";

  std::set<std::string> names;
  for (const auto& inst : mod.instruments) {
    names.insert(inst.name);
    EXPECT_LE(inst.volume, 64) << inst.name;
    // A loop length of 1 word marks a sample that does not loop, so only longer loops must fit
    // inside the sample.
    if (inst.loopWords > 1) {
      EXPECT_LE(inst.loopStartWords + inst.loopWords, inst.lengthWords) << inst.name;
    }
  }
  for (const char* voice : {"lead", "bass", "kick", "snare", "hat"}) {
    EXPECT_TRUE(names.count(voice)) << voice;
  }

  // Every note names an instrument that has sample data, at a period of the
  // three standard octaves.
  std::set<int> periods;
  for (int octave = 1; octave <= 3; ++octave) {
    for (int semitone = 0; semitone < 12; ++semitone) periods.insert(ModPeriod(octave, semitone));
  }
  int notes = 0;
  for (int p = 0; p < mod.patternCount; ++p) {
    for (int cell = 0; cell < 64 * 4; ++cell) {
      const size_t at = 1084 + 1024 * p + 4 * cell;
      // A cell's four bytes split the instrument across two nibbles, the high nibble of byte 0 and
      // the high nibble of byte 2, and hold a 12-bit period in the low nibble of byte 0 and all of
      // byte 1. Bytes 01 7D 10 give instrument 1 and period 0x17D = 381.
      const int instrument = (b[at] & 0xf0) | b[at + 2] >> 4;
      const int period = (b[at] & 0x0f) << 8 | b[at + 1];
      // A zero period means no note starts here, though the cell may still carry an effect.
      if (period == 0) continue;
      ++notes;
      EXPECT_TRUE(periods.count(period)) << "pattern " << p << " cell " << cell;
      // Instrument 0 would index instruments[-1], so this stops the test before that lookup.
      ASSERT_GE(instrument, 1);
      EXPECT_GT(mod.instruments[instrument - 1].lengthWords, 0);
    }
  }
  EXPECT_GT(notes, 1000);
}

// The song's looped part does not lay one bass riff and one drum bar under
// most of its patterns: each section has its own. A bar's rhythm is the rows
// on which it starts a note and the instrument of each (so a riff moved to
// another chord is the same riff); a pattern counts for every rhythm it uses.
TEST(ModAsset, BassAndDrumsChangeFromSectionToSection) {
  const std::vector<uint8_t> b = ReadBytes(kBuiltModule);
  const ModFile mod = ParseModFile(b);
  // Cells are stored row by row, four channels to a row and four bytes to a cell.
  auto cellAt = [&](int pattern, int row, int channel) {
    return 1084 + 1024 * static_cast<size_t>(pattern) + 4 * (row * 4 + channel);
  };
  int loop = -1;  // the jump back in the last pattern
  const int last = mod.orders[mod.songLength - 1];
  for (int row = 0; row < 64; ++row) {
    for (int channel = 0; channel < 4; ++channel) {
      const size_t at = cellAt(last, row, channel);
      // The effect command is the low nibble of byte 2, and its parameter is byte 3. Command 0xB
      // jumps to the order position in the parameter. If several cells jump, the last one scanned
      // wins.
      if ((b[at + 2] & 0x0f) == 0xB) loop = b[at + 3];
    }
  }
  ASSERT_GE(loop, 0);
  ASSERT_LT(loop, mod.songLength);
  // The number of order entries that repeat forever, from the jump target to the end.
  const int looped = mod.songLength - loop;
  for (int channel : {0, 1}) {
    SCOPED_TRACE(channel == 0 ? "drums" : "bass");
    std::map<std::vector<int>, int> patternsWith;
    for (int i = loop; i < mod.songLength; ++i) {
      // Using a set means a pattern that repeats a bar counts that rhythm only once.
      std::set<std::vector<int>> rhythms;
      for (int bar = 0; bar < 4; ++bar) {
        std::vector<int> rhythm;
        for (int row = 16 * bar; row < 16 * bar + 16; ++row) {
          const size_t at = cellAt(mod.orders[i], row, channel);
          const int period = (b[at] & 0x0f) << 8 | b[at + 1];
          // Only the row within the bar and the instrument are recorded, not the period. A riff
          // moved to another chord therefore gives the same key. A silent bar gives the empty
          // vector, which is counted as a rhythm too.
          if (period != 0) rhythm.insert(rhythm.end(), {row % 16, (b[at] & 0xf0) | b[at + 2] >> 4});
        }
        rhythms.insert(rhythm);
      }
      for (const auto& rhythm : rhythms) ++patternsWith[rhythm];
    }
    int most = 0;
    for (const auto& [rhythm, count] : patternsWith) most = std::max(most, count);
    // With 12 looped patterns, no single bar rhythm may appear in more than 6 of them.
    EXPECT_LE(most, looped / 2) << "of " << looped << " looped patterns";
  }
}

// Loads it the way the game's player does, then plays the song once through
// at 44100 Hz stereo and measures it.
TEST(ModAsset, ModulePlayerPlaysItForTwoMinutesLoudWithoutClipping) {
  xmp_context context = xmp_create_context();
  ASSERT_EQ(xmp_load_module(context, const_cast<char*>(kBuiltModule)), 0);
  xmp_module_info info;
  xmp_get_module_info(context, &info);
  EXPECT_EQ(info.mod->chn, 4);
  EXPECT_EQ(info.mod->ins, 31);
  ASSERT_GE(info.num_sequences, 1);
  // The first sequence's length in milliseconds, as the library computes it when it loads the
  // file.
  const int durationMs = info.seq_data[0].duration;
  EXPECT_GE(durationMs, 120000);

  // Flags 0 keep the library's default output, which this test reads as interleaved signed 16-bit
  // stereo.
  ASSERT_EQ(xmp_start_player(context, 44100, 0), 0);
  std::vector<int16_t> buffer(4096);
  long frames = 0;
  int peak = 0;
  long clipped = 0;
  double energy = 0;
  // Loop count 1: the player reports the end when the song comes round.
  while (xmp_play_buffer(context, buffer.data(), buffer.size() * 2, 1) == 0 &&
         frames < 600L * 44100) {
    for (int16_t s : buffer) {
      const int level = std::abs(static_cast<int>(s));
      peak = std::max(peak, level);
      // Taking the absolute value of -32768 gives 32768, so full scale in either direction counts
      // as a clipped sample.
      clipped += level >= 32767;
      energy += double(s) * s;
    }
    // 4096 interleaved samples make 2048 stereo frames.
    frames += buffer.size() / 2;
  }
  xmp_end_player(context);
  xmp_release_module(context);
  xmp_free_context(context);

  // Frames divided by 44.1 gives milliseconds at 44100 Hz. The whole last buffer is counted even
  // when the song ends inside it, and the 1-second tolerance covers that.
  EXPECT_NEAR(frames / 44.1, durationMs, 1000);
  EXPECT_EQ(clipped, 0);
  EXPECT_GT(peak, 32767 / 2) << "peak below -6 dBFS";
  // The division is by two samples per frame, and the result is normalised to full scale; 0.1 is
  // about -20 dBFS.
  const double rms = std::sqrt(energy / (2.0 * frames)) / 32768.0;
  EXPECT_GT(rms, 0.1) << "average level below -20 dBFS";
}

TEST(ModAsset, GeneratorIsDeterministicAndMatchesTheBuiltFile) {
  std::string text;
  ASSERT_TRUE(audio_io::ReadText(ZORVEX_AUDIO_SOURCE_DIR "/music.txt", text));
  std::vector<uint8_t> first, second;
  // Both runs start from a fresh Module and error string, so no state carries from the first run
  // into the second.
  for (std::vector<uint8_t>* out : {&first, &second}) {
    Module module;
    std::string error;
    ASSERT_TRUE(CompileScore(text, module, error)) << error;
    ASSERT_TRUE(EncodeMod(module, *out, error)) << error;
  }
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, ReadBytes(kBuiltModule));
}

const char kHeader[] =
    "title fixture # comment\n"
    "speed 5\n"
    "tempo 140\n"
    "vibrato 26\n"
    "instrument 1 lead pulse cycle=32 cycles=2 volume=40\n"
    "instrument 3 kick kick length=0.01\n"
    "hit k kick C3 v40\n";

TEST(Score, CompilesNotesHitsEffectsRepeatsAndTheSongJumps) {
  const std::string text = std::string(kHeader) +
                           "track riff lead\n"
                           "  C2:2 x D#2:4^37\n"
                           "end\n"
                           "track t lead $riff+2 [ k:4 ]3\n"
                           "  A1:8~ G3:4>2 -:32 end\n"
                           "pattern p1 t - - -\n"
                           "pattern p2 - - - t\n"
                           "order p1 p2\n"
                           "order p1\n"
                           "loop 1\n";
  Module module;
  std::string error;
  ASSERT_TRUE(CompileScore(text, module, error)) << error;
  EXPECT_EQ(module.title, "fixture");
  // The last entry repeats p1 but carries the jump, so it is a copy of its own.
  EXPECT_EQ(module.orders, (std::vector<int>{0, 1, 2}));
  ASSERT_EQ(module.patterns.size(), 3u);
  ASSERT_EQ(module.instruments.size(), 3u);
  EXPECT_EQ(module.instruments[0].name, "lead");
  EXPECT_EQ(module.instruments[0].volume, 40);
  // Sample data is counted in bytes here; the file's 32 loop words below are these 64 bytes.
  EXPECT_EQ(module.instruments[0].data.size(), 64u);
  EXPECT_EQ(module.instruments[0].loopLength, 64);  // loop voices loop whole
  EXPECT_TRUE(module.instruments[1].data.empty());  // number 2 left free
  EXPECT_EQ(module.instruments[2].loopLength, 0);   // drums play once

  const ModPattern& p = module.patterns[0];
  auto cell = [&](const ModPattern& pattern, int row, int channel) {
    const ModCell& c = pattern[row * kModChannels + channel];
    return std::vector<int>{c.period, c.instrument, c.effect, c.param};
  };
  using Cell = std::vector<int>;
  // Row 0: D2 (C2 + 2) and the song's speed; the tempo goes to the next
  // free channel.
  EXPECT_EQ(cell(p, 0, 0), (Cell{381, 1, 0xF, 5}));
  // Row 0 of channel 0 already holds the speed, so the tempo command takes channel 1.
  EXPECT_EQ(cell(p, 0, 1), (Cell{0, 0, 0xF, 140}));
  EXPECT_EQ(cell(p, 2, 0), (Cell{0, 0, 0xC, 0}));  // x: silence
  for (int row = 4; row < 8; ++row)
    EXPECT_EQ(cell(p, row, 0), row == 4 ? (Cell{320, 1, 0, 0x37}) : (Cell{0, 0, 0, 0x37}));
  // The three repeats of the 4-row kick hit land on rows 8, 12 and 16. Each uses the hit's period,
  // instrument 3 and a set-volume effect of 40.
  for (int row : {8, 12, 16}) EXPECT_EQ(cell(p, row, 0), (Cell{214, 3, 0xC, 40})) << row;
  EXPECT_EQ(cell(p, 20, 0), (Cell{508, 1, 0, 0}));
  EXPECT_EQ(cell(p, 21, 0), (Cell{0, 0, 0, 0}));
  // The ~ vibrato shows on rows 22 to 27 with the header's depth value, and row 21 just after the
  // note stays empty.
  for (int row = 22; row < 28; ++row) EXPECT_EQ(cell(p, row, 0), (Cell{0, 0, 4, 0x26})) << row;
  EXPECT_EQ(cell(p, 28, 0), (Cell{143, 1, 0, 0}));
  // The riff (8 rows), the hits (12), A1 (8), G3 (4) and the rest (32) fill exactly 64 rows.
  for (int row = 29; row < 32; ++row) EXPECT_EQ(cell(p, row, 0), (Cell{0, 0, 0xA, 2})) << row;
  EXPECT_EQ(cell(p, 63, 0), (Cell{0, 0, 0, 0}));

  EXPECT_EQ(cell(module.patterns[1], 0, 3), (Cell{381, 1, 0, 0}));
  EXPECT_EQ(cell(module.patterns[1], 0, 0), (Cell{0, 0, 0, 0}));  // speed only once
  // `loop 1` becomes a jump to order position 1 on the final row of the last pattern.
  EXPECT_EQ(cell(module.patterns[2], 63, 0), (Cell{0, 0, 0xB, 1}));

  std::vector<uint8_t> bytes;
  ASSERT_TRUE(EncodeMod(module, bytes, error)) << error;
  const ModFile file = ParseModFile(bytes);
  EXPECT_EQ(bytes.size(), file.expectedSize);
  EXPECT_EQ(file.songLength, 3);
  EXPECT_EQ(file.instruments[0].loopWords, 32);
  EXPECT_EQ(file.instruments[2].loopWords, 1);  // the usual "no loop"
}

TEST(Score, ReportsMistakes) {
  struct Case {
    const char* body;
    const char* fragment;
  };
  const Case cases[] = {
      {"track t lead C2:60 end\n", "add up to 60, not 64"},
      {"track t lead C2:60 D2:8 end\n", "line 8: the track runs past row 64"},
      {"track t lead $nothing end\n", "no track named 'nothing'"},
      {"track t lead $t end\n", "includes itself"},
      {"track u lead B3:64 end\ntrack t $u+1 end\n", "leaves octaves 1 to 3"},
      {"track t lead C2:64^37v30 end\n", "two effects meet on one row"},
      {"track t lead [ C2:4 ] end\n", "without a matching"},
      {"track t lead C2:64 C9 end\n", "cannot read 'C9'"},
      {"track t C2:64 end\n", "a note before any instrument"},
      {"track t lead C2:64\n", "has no \"end\""},
      {"instrument 4 buzz wobble\ntrack t lead C2:64 end\n", "unknown instrument kind"},
      {"instrument 4 buzz pulse fizz=2\ntrack t lead C2:64 end\n", "'fizz' is not a setting"},
      {"instrument 1 again pulse\ntrack t lead C2:64 end\n", "must be new"},
  };
  for (const Case& c : cases) {
    const std::string text = std::string(kHeader) + c.body + "pattern p t - - -\norder p\n";
    Module module;
    std::string error;
    EXPECT_FALSE(CompileScore(text, module, error)) << c.body;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.body << " gave: " << error;
  }
  const char* orderMistakes[][2] = {
      {"order q\n", "unknown pattern 'q'"},
      {"order p\nloop 1\n", "the loop must point into it"},
      {"", "the order list needs 1 to 128"},
  };
  for (const auto& [tail, fragment] : orderMistakes) {
    // Each tail on its own is the only order text, and the empty tail leaves the score with no
    // order at all.
    const std::string text =
        std::string(kHeader) + "track t lead C2:64 end\npattern p t - - -\n" + tail;
    Module module;
    std::string error;
    EXPECT_FALSE(CompileScore(text, module, error)) << tail;
    EXPECT_NE(error.find(fragment), std::string::npos) << tail << " gave: " << error;
  }
}

TEST(ModWriter, RefusesModulesAPlayerWouldMisread) {
  Module base;
  base.orders = {0};
  base.patterns.resize(1);
  base.instruments.resize(1);
  base.instruments[0].data.resize(8);
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(EncodeMod(base, bytes, error)) << error;
  // Header, one pattern and 8 sample bytes, so the base module is valid and each variant below
  // breaks exactly one rule.
  EXPECT_EQ(bytes.size(), 1084u + 1024 + 8);

  Module unplayed = base;  // a pattern the order list never names
  unplayed.patterns.resize(2);
  Module missing = base;
  missing.orders = {0, 1};
  Module badLoop = base;
  badLoop.instruments[0].loopStart = 4;
  // The loop runs from byte 4 for 6 bytes, reaching byte 10 of an 8-byte sample.
  badLoop.instruments[0].loopLength = 6;
  Module oddLength = base;
  // Seven bytes cannot be stored as a whole number of 16-bit words.
  oddLength.instruments[0].data.resize(7);
  for (const Module& m : {unplayed, missing, badLoop, oddLength}) {
    // `bytes` and `error` are reused across cases; only the return value is checked.
    EXPECT_FALSE(EncodeMod(m, bytes, error));
  }
}

}  // namespace
}  // namespace zorvex::assetgen
