/*
 * Checks a Module and packs it into the classic 31-instrument tracker byte layout, writing in a
 * fixed order. First comes a 1084-byte header: a 20-byte title, 31 instrument headers of 30 bytes,
 * an order count, a restart byte, a 128-entry order table and "M.K.". Then each pattern follows as
 * 256 cells of 4 bytes, and finally the raw sample bytes of each instrument in turn. ModPeriod
 * turns a note into the period value that pattern cells carry.
 */
#include "tools/assetgen/lib/mod_writer.h"

namespace zorvex::assetgen {
namespace {

// Writes the low 16 bits of value high byte first, so 428 (0x1AC) becomes 0x01, 0xAC.
void PutBig16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xff));
  out.push_back(static_cast<uint8_t>(value & 0xff));
}

// Writes exactly size bytes: the text cut to size, or padded with zero bytes when shorter.
void PutText(std::vector<uint8_t>& out, const std::string& text, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
  }
}

}  // namespace

// Octave 2, semitone 0 gives 428, and each octave up halves the period.
int ModPeriod(int octave, int semitone) {
  static constexpr int kPeriods[3][12] = {
      {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453},
      {428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226},
      {214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113},
  };
  // Out-of-range input gives 0, which a pattern cell reads as "no note".
  if (octave < 1 || octave > 3 || semitone < 0 || semitone > 11) return 0;
  return kPeriods[octave - 1][semitone];
}

bool EncodeMod(const Module& module, std::vector<uint8_t>& out, std::string& error) {
  // out is cleared first, so on a false return it may hold a partly written module.
  out.clear();
  if (module.instruments.size() > kModInstruments) {
    error = "more than 31 instruments";
    return false;
  }
  if (module.orders.empty() || module.orders.size() > 128) {
    error = "the order list needs 1 to 128 entries";
    return false;
  }
  for (int order : module.orders) {
    // An entry above 127 is refused even when that many patterns exist, so each order fits in one
    // byte.
    if (order < 0 || order >= static_cast<int>(module.patterns.size()) || order > 127) {
      error = "order entry names a missing pattern";
      return false;
    }
  }
  int highest = 0;
  for (int order : module.orders) highest = order > highest ? order : highest;
  // A player counts the patterns from the order table, so every stored pattern
  // must be reachable from it.
  if (static_cast<int>(module.patterns.size()) != highest + 1) {
    // For example, orders 0 2 with three patterns pass. Orders 0 1 with three patterns fail,
    // because pattern 2 would never be counted.
    error = "patterns not named in the order list";
    return false;
  }
  PutText(out, module.title, 20);
  // All 31 header slots are written; slots past the given instruments use a default ModInstrument
  // with no data.
  for (int i = 0; i < kModInstruments; ++i) {
    const ModInstrument empty;
    const ModInstrument& inst =
        i < static_cast<int>(module.instruments.size()) ? module.instruments[i] : empty;
    const int length = static_cast<int>(inst.data.size());
    // Lengths are stored in 16-bit words, so 131070 bytes (65535 words) is the longest sample, and
    // odd byte counts cannot be stored.
    if (length % 2 || length > 131070 || inst.loopStart % 2 || inst.loopLength % 2 ||
        inst.loopStart + inst.loopLength > length || inst.volume < 0 || inst.volume > 64) {
      error = "instrument " + std::to_string(i + 1) + " has a bad length, loop or volume";
      return false;
    }
    PutText(out, inst.name, 22);
    PutBig16(out, length / 2);
    out.push_back(0);  // finetune
    out.push_back(static_cast<uint8_t>(inst.volume));
    if (inst.loopLength > 0) {
      PutBig16(out, inst.loopStart / 2);
      PutBig16(out, inst.loopLength / 2);
    } else {
      PutBig16(out, 0);
      PutBig16(out, 1);  // one word: the usual mark of "no loop"
    }
  }
  out.push_back(static_cast<uint8_t>(module.orders.size()));
  out.push_back(127);  // restart byte; the song loops by a jump effect instead
  for (int i = 0; i < 128; ++i) {
    out.push_back(i < static_cast<int>(module.orders.size()) ? module.orders[i] : 0);
  }
  PutText(out, "M.K.", 4);
  for (const ModPattern& pattern : module.patterns) {
    for (const ModCell& cell : pattern) {
      if (cell.period < 0 || cell.period > 0xfff || cell.instrument < 0 || cell.instrument > 31 ||
          cell.effect < 0 || cell.effect > 15 || cell.param < 0 || cell.param > 255) {
        error = "pattern cell out of range";
        return false;
      }
      // Each cell splits the instrument across two nibbles. Instrument 17 (0x11), period 428
      // (0x1AC), effect 0xC, param 0x20 gives 0x11 0xAC 0x1C 0x20.
      out.push_back(static_cast<uint8_t>((cell.instrument & 0xf0) | (cell.period >> 8)));
      out.push_back(static_cast<uint8_t>(cell.period & 0xff));
      out.push_back(static_cast<uint8_t>((cell.instrument & 0x0f) << 4 | cell.effect));
      out.push_back(static_cast<uint8_t>(cell.param));
    }
  }
  // Sample data goes in the same order as the headers; the empty slots add no bytes.
  for (const ModInstrument& inst : module.instruments) {
    for (int8_t s : inst.data) out.push_back(static_cast<uint8_t>(s));
  }
  return true;
}

}  // namespace zorvex::assetgen
