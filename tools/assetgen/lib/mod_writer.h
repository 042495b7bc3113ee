// Four-channel tracker modules in the classic 31-instrument layout: a 1084-byte
// header (title, 31 instrument headers, order table, "M.K."), patterns of 64
// rows x 4 channels x 4 bytes, then the 8-bit signed sample data. All sizes
// in the file are big-endian, and lengths and loops are counted in words.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zorvex::assetgen {

constexpr int kModChannels = 4;
constexpr int kModRows = 64;
constexpr int kModInstruments = 31;

struct ModInstrument {
  std::string name;          // up to 22 characters
  std::vector<int8_t> data;  // even length, at most 131070 bytes
  int volume = 64;           // 0 to 64
  int loopStart = 0;         // bytes, even
  int loopLength = 0;        // bytes, even; 0 = plays once
};

struct ModCell {
  int period = 0;      // 0 = no note
  int instrument = 0;  // 1 to 31, 0 = none
  int effect = 0;      // 0x0 to 0xF
  int param = 0;       // 0x00 to 0xFF
};

using ModPattern = std::array<ModCell, kModRows * kModChannels>;  // row-major

struct Module {
  std::string title;                       // up to 20 characters
  std::vector<ModInstrument> instruments;  // at most 31; the rest are written empty
  std::vector<int> orders;                 // 1 to 128 pattern numbers
  std::vector<ModPattern> patterns;
};

// The Amiga period of a note, finetune 0. octave 1 to 3, semitone 0 (C) to 11
// (B); 0 outside that range.
int ModPeriod(int octave, int semitone);

// Encodes the module; false with a reason when a field is out of range.
bool EncodeMod(const Module& module, std::vector<uint8_t>& out, std::string& error);

}  // namespace zorvex::assetgen
