/*
 * Compiles the text score notation into a Module. ReadScore reads the lines into a Score, which
 * holds the settings, instruments, drum hits, tracks, patterns and the order list. CompileScore
 * then walks the order list. For each new pattern, an Expander turns every channel's track into a
 * flat list of Events, and WriteChannel lays those out on the pattern's 64 rows as cells and
 * effects. AddRowEffect then puts speed and tempo on the first pattern and a jump back to the loop
 * order on the last one. Errors carry "line N:" prefixes taken from the lines stored with each
 * track token.
 */
#include "tools/assetgen/lib/music_score.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

#include "tools/assetgen/lib/instrument_synth.h"

namespace zorvex::assetgen {
namespace {

// A drum hit fixes both instrument and note, so transposition and @instrument do not touch it;
// volume -1 leaves the volume alone.
struct Hit {
  int instrument = 0;
  int note = 0;  // octave * 12 + semitone
  int volume = -1;
};

struct Track {
  int instrument = 0;
  std::vector<std::string> tokens;
  // Runs parallel to tokens, one entry per token, so errors can name the source line.
  std::vector<int> lines;  // source line of each token
};

// One played step of a track. volume, arpeggio and fade use -1 for "not set", and rows is how many
// pattern rows the step fills.
struct Event {
  enum Kind { kNote, kHold, kCut } kind = kHold;
  int note = 0;
  int instrument = 0;
  int rows = 1;
  int volume = -1;
  int arpeggio = -1;
  int fade = -1;
  bool vibrato = false;
  int line = 0;
};

struct Score {
  std::string title;
  int speed = 6;
  int tempo = 125;
  int vibrato = 0x43;
  // Instrument name to module number, 1 to 31.
  std::map<std::string, int> instrumentNumbers;
  std::map<char, Hit> hits;
  std::map<std::string, Track> tracks;
  std::map<std::string, std::array<std::string, kModChannels>> patterns;
  std::vector<std::string> orders;
  int loop = 0;
  std::vector<ModInstrument> instruments;
};

// A comment starts with a '#' at the start of a word; inside a word it is a
// sharp (F#2).
std::string StripComment(const std::string& line) {
  // For example, "C2 # chord" is cut before " chord" is read, while "F#2" is kept whole.
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) {
      return line.substr(0, i);
    }
  }
  return line;
}

std::string At(int line) {
  return "line " + std::to_string(line) + ": ";
}

// The whole text must be a number in the given base within ±100000; "12a" and "" fail and leave
// value unchanged.
bool ParseInt(const std::string& text, int base, int& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, base);
  if (*end != '\0' || v < -100000 || v > 100000) return false;
  value = static_cast<int>(v);
  return true;
}

// "C2", "F#3" -> octave * 12 + semitone; false when it is no note.
bool ParseNote(const std::string& text, size_t& pos, int& note) {
  // Indexed by letter minus 'A', so 'F' gives 5; with '#' that is 6, and "F#3" becomes 3 * 12 + 6
  // = 42.
  static constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (pos >= text.size() || text[pos] < 'A' || text[pos] > 'G') return false;
  int semitone = kSemitones[text[pos] - 'A'];
  ++pos;
  if (pos < text.size() && text[pos] == '#') {
    ++semitone;
    ++pos;
  }
  // pos ends just past the octave digit, so the caller can go on to read ":rows" and marks.
  if (pos >= text.size() || text[pos] < '1' || text[pos] > '3') return false;
  note = (text[pos] - '0') * 12 + semitone;
  ++pos;
  return true;
}

class Expander {
 public:
  explicit Expander(const Score& score) : score_(score) {}

  // Each included track starts from its own instrument and a row length of 1, so an include does
  // not change the length or instrument state of the track that includes it.
  bool ExpandTrack(const std::string& name, int transpose, int depth, std::vector<Event>& out,
                   std::string& error) {
    const auto found = score_.tracks.find(name);
    if (found == score_.tracks.end()) {
      error = "no track named '" + name + "'";
      return false;
    }
    // Include depth above 8 is taken as a track reaching itself, directly or through others.
    if (depth > 8) {
      error = "track '" + name + "' includes itself";
      return false;
    }
    State state{found->second.instrument, 1};
    return ExpandRange(found->second, 0, found->second.tokens.size(), transpose, depth, state, out,
                       error);
  }

 private:
  // Carried across tokens and through repeats: the current instrument and the last ":rows" length.
  struct State {
    int instrument;
    int rows;
  };

  bool ExpandRange(const Track& track, size_t begin, size_t end, int transpose, int depth,
                   State& state, std::vector<Event>& out, std::string& error) {
    for (size_t i = begin; i < end; ++i) {
      const std::string& token = track.tokens[i];
      const int line = track.lines[i];
      // Finds the ']' that closes this '[' by counting nested brackets. For "[ C2 [ D2 ]2 ]3", the
      // outer body is played three times and D2 twice in each, so D2 sounds six times in all.
      if (token == "[") {
        size_t close = i + 1;
        for (int level = 1; close < end; ++close) {
          if (track.tokens[close] == "[") ++level;
          if (track.tokens[close][0] == ']' && --level == 0) break;
        }
        int times = 0;
        if (close >= end || !ParseInt(track.tokens[close].substr(1), 10, times) || times < 1) {
          error = At(line) + "'[' without a matching ']<count>'";
          return false;
        }
        for (int n = 0; n < times; ++n) {
          if (!ExpandRange(track, i + 1, close, transpose, depth, state, out, error)) return false;
        }
        // Skips past the closing "]N" token, since its body has already been expanded.
        i = close;
        continue;
      }
      if (token[0] == ']') {
        error = At(line) + "']' without '['";
        return false;
      }
      // An instrument switch changes state only and adds no Event, so it takes no row.
      if (token[0] == '@') {
        const auto inst = score_.instrumentNumbers.find(token.substr(1));
        if (inst == score_.instrumentNumbers.end()) {
          error = At(line) + "no instrument named '" + token.substr(1) + "'";
          return false;
        }
        state.instrument = inst->second;
        continue;
      }
      if (token[0] == '$') {
        // "$bass+5" splits at the sign: name "bass", shift +5. Shifts add up through nested
        // includes.
        const size_t sign = token.find_first_of("+-");
        int shift = 0;
        if (sign != std::string::npos && !ParseInt(token.substr(sign), 10, shift)) {
          error = At(line) + "bad transposition in '" + token + "'";
          return false;
        }
        std::string inner;
        if (!ExpandTrack(token.substr(1, sign == std::string::npos ? std::string::npos : sign - 1),
                         transpose + shift, depth + 1, out, inner)) {
          error = At(line) + inner;
          return false;
        }
        continue;
      }
      Event event;
      if (!ParseEvent(token, transpose, state, event, error)) {
        error = At(line) + error;
        return false;
      }
      event.line = line;
      out.push_back(event);
    }
    return true;
  }

  // A token is one head followed by an optional ":rows" and marks. The head is '-' (hold), 'x'
  // (cut), a hit letter or a note. Hits are checked before notes, and no note can start with a
  // lowercase letter.
  bool ParseEvent(const std::string& token, int transpose, State& state, Event& event,
                  std::string& error) {
    size_t pos = 0;
    event.instrument = state.instrument;
    if (token[0] == '-') {
      event.kind = Event::kHold;
      pos = 1;
    } else if (token[0] == 'x') {
      event.kind = Event::kCut;
      pos = 1;
    } else if (score_.hits.count(token[0])) {
      const Hit& hit = score_.hits.at(token[0]);
      event.kind = Event::kNote;
      event.instrument = hit.instrument;
      event.note = hit.note;
      event.volume = hit.volume;
      pos = 1;
    } else if (ParseNote(token, pos, event.note)) {
      event.kind = Event::kNote;
      event.note += transpose;
      // Notes 12 to 47 are octaves 1 to 3; C1 transposed by -1 gives 11 and fails.
      if (event.note < 12 || event.note >= 48) {
        error = "'" + token + "' transposed leaves octaves 1 to 3";
        return false;
      }
      // This is checked only for pitched notes; holds and cuts may come before any instrument.
      if (event.instrument == 0) {
        error = "a note before any instrument";
        return false;
      }
    } else {
      error = "cannot read '" + token + "'";
      return false;
    }
    if (pos < token.size() && token[pos] == ':') {
      size_t digits = pos + 1;
      while (digits < token.size() && std::isdigit(static_cast<unsigned char>(token[digits]))) {
        ++digits;
      }
      // The new length is stored in state, so "C2:4 D2 E2" gives each of the three notes 4 rows.
      if (!ParseInt(token.substr(pos + 1, digits - pos - 1), 10, state.rows) || state.rows < 1) {
        error = "bad length in '" + token + "'";
        return false;
      }
      pos = digits;
    }
    event.rows = state.rows;
    while (pos < token.size()) {
      const char mark = token[pos++];
      if (mark == '~') {
        event.vibrato = true;
      } else if (mark == 'v' || mark == '^' || mark == '>') {
        // 'v' takes all the following decimal digits, '^' exactly two hex digits and '>' exactly
        // one. So "C2v40^37>2" sets volume 40, arpeggio 0x37 and fade 2.
        const size_t width =
            mark == 'v' ? token.find_first_not_of("0123456789", pos) - pos : (mark == '^' ? 2 : 1);
        int value = 0;
        if (!ParseInt(token.substr(pos, width), mark == 'v' ? 10 : 16, value) || value < 0 ||
            (mark == 'v' && value > 64)) {
          error = "bad '" + std::string(1, mark) + "' in '" + token + "'";
          return false;
        }
        (mark == 'v' ? event.volume : mark == '^' ? event.arpeggio : event.fade) = value;
        // The chained conditional picks which field receives the value.
        pos += width;
      } else {
        error = "unknown mark in '" + token + "'";
        return false;
      }
    }
    return true;
  }

  const Score& score_;
};

// A cell has one effect column; anything already there, even param alone, counts as taken.
bool SetEffect(ModCell& cell, int effect, int param, int line, std::string& error) {
  if (cell.effect != 0 || cell.param != 0) {
    error = At(line) + "two effects meet on one row";
    return false;
  }
  cell.effect = effect;
  cell.param = param;
  return true;
}

// Lays events one after another from row 0 of this channel. Cells are row-major, so row r of
// channel c is pattern[r * 4 + c].
bool WriteChannel(const Score& score, const std::vector<Event>& events, ModPattern& pattern,
                  int channel, std::string& error) {
  int row = 0;
  for (const Event& e : events) {
    if (row + e.rows > kModRows) {
      error = At(e.line) + "the track runs past row 64";
      return false;
    }
    ModCell& first = pattern[row * kModChannels + channel];
    if (e.kind == Event::kNote) {
      // Note 42 becomes octave 3, semitone 6.
      first.period = ModPeriod(e.note / 12, e.note % 12);
      first.instrument = e.instrument;
    }
    // A cut is effect 0xC with 0, the same effect a 'v' mark uses; so "xv10" fails as two effects
    // on one row.
    if (e.kind == Event::kCut && !SetEffect(first, 0xC, 0, e.line, error)) return false;
    if (e.volume >= 0 && !SetEffect(first, 0xC, e.volume, e.line, error)) return false;
    for (int r = 0; r < e.rows; ++r) {
      ModCell& cell = pattern[(row + r) * kModChannels + channel];
      // Arpeggio needs param above 0, because effect 0 with param 0 is an empty cell.
      if (e.arpeggio > 0 && !SetEffect(cell, 0x0, e.arpeggio, e.line, error)) return false;
      // Vibrato starts on the event's third row and fade on its second; both then repeat on every
      // later row of the event.
      if (e.vibrato && r >= 2 && !SetEffect(cell, 0x4, score.vibrato, e.line, error)) return false;
      if (e.fade > 0 && r >= 1 && !SetEffect(cell, 0xA, e.fade, e.line, error)) return false;
    }
    row += e.rows;
  }
  // Every channel must fill exactly 64 rows, so that tracks line up across the pattern.
  if (row != kModRows) {
    error = "the rows add up to " + std::to_string(row) + ", not 64";
    return false;
  }
  return true;
}

// Puts an effect on the first channel of the row that has none.
bool AddRowEffect(ModPattern& pattern, int row, int effect, int param, std::string& error) {
  // Searches channels 0 to 3 in turn, so a song effect goes to the leftmost channel whose effect
  // and param are both empty.
  for (int c = 0; c < kModChannels; ++c) {
    ModCell& cell = pattern[row * kModChannels + c];
    if (cell.effect == 0 && cell.param == 0) {
      cell.effect = effect;
      cell.param = param;
      return true;
    }
  }
  error = "no free effect column on row " + std::to_string(row) + " for the song's own effects";
  return false;
}

bool ReadScore(const std::string& text, Score& score, std::string& error) {
  std::istringstream in(text);
  std::string raw;
  int line = 0;
  // Points into the tracks map; std::map does not move its elements on later inserts, so the
  // pointer stays valid while other tracks are added.
  Track* openTrack = nullptr;
  while (std::getline(in, raw)) {
    ++line;
    std::istringstream words(StripComment(raw));
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    if (openTrack) {
      for (size_t i = 0; i < w.size(); ++i) {
        // "end" closes the track only as the last word of a line; elsewhere it is kept as a token.
        if (w[i] == "end" && i + 1 == w.size()) {
          openTrack = nullptr;
          break;
        }
        openTrack->tokens.push_back(w[i]);
        openTrack->lines.push_back(line);
      }
      continue;
    }
    const std::string& key = w[0];
    int value = 0;
    if (key == "title" && w.size() >= 2) {
      score.title = StripComment(raw);
      // Takes the raw line after the keyword and one separator, so inner spacing of the title is
      // kept; only trailing spaces are trimmed.
      score.title = score.title.substr(score.title.find("title") + 6);
      while (!score.title.empty() && std::isspace(static_cast<unsigned char>(score.title.back()))) {
        score.title.pop_back();
      }
    } else if ((key == "speed" || key == "tempo") && w.size() == 2 && ParseInt(w[1], 10, value) &&
               value >= (key == "speed" ? 1 : 32) && value <= (key == "speed" ? 31 : 255)) {
      (key == "speed" ? score.speed : score.tempo) = value;
    } else if (key == "vibrato" && w.size() == 2 && ParseInt(w[1], 16, value) && value > 0 &&
               value <= 0xff) {
      score.vibrato = value;
    } else if (key == "instrument" && w.size() >= 4) {
      int number = 0;
      // A number counts as taken only once its slot has sample data, so gaps left by resize can be
      // filled later.
      if (!ParseInt(w[1], 10, number) || number < 1 || number > kModInstruments ||
          (number <= static_cast<int>(score.instruments.size()) &&
           !score.instruments[number - 1].data.empty())) {
        error = At(line) + "instrument number must be new and 1 to 31";
        return false;
      }
      std::map<std::string, double> settings;
      for (size_t i = 4; i < w.size(); ++i) {
        const size_t eq = w[i].find('=');
        char* end = nullptr;
        const double v = eq == std::string::npos ? 0 : std::strtod(w[i].c_str() + eq + 1, &end);
        if (eq == std::string::npos || eq + 1 == w[i].size() || *end != '\0') {
          error = At(line) + "expected key=number, got '" + w[i] + "'";
          return false;
        }
        settings[w[i].substr(0, eq)] = v;
      }
      // Numbering may skip slots, for example 1 and then 5; the slots in between stay empty
      // instruments.
      if (score.instruments.size() < static_cast<size_t>(number)) score.instruments.resize(number);
      ModInstrument& inst = score.instruments[number - 1];
      std::string reason;
      if (!SynthesiseInstrument(w[3], settings, inst, reason)) {
        error = At(line) + reason;
        return false;
      }
      inst.name = w[2].substr(0, 22);
      // A repeated name maps to the latest number; earlier tokens have not been expanded yet, so
      // they use it too.
      score.instrumentNumbers[w[2]] = number;
    } else if (key == "hit" && (w.size() == 4 || w.size() == 5) && w[1].size() == 1 &&
               std::islower(static_cast<unsigned char>(w[1][0])) && w[1] != "x" && w[1] != "v") {
      Hit hit;
      size_t pos = 0;
      const auto inst = score.instrumentNumbers.find(w[2]);
      if (inst == score.instrumentNumbers.end() || !ParseNote(w[3], pos, hit.note) ||
          pos != w[3].size() ||
          (w.size() == 5 && (w[4][0] != 'v' || !ParseInt(w[4].substr(1), 10, hit.volume) ||
                             hit.volume < 0 || hit.volume > 64))) {
        error = At(line) + "expected: hit <letter> <instrument> <note> [v<volume>]";
        return false;
      }
      hit.instrument = inst->second;
      // 'x' and 'v' are refused as hit letters; ParseEvent reads 'x' as a cut before it looks at
      // hits.
      score.hits[w[1][0]] = hit;
    } else if (key == "track" && w.size() >= 2) {
      if (score.tracks.count(w[1])) {
        error = At(line) + "track '" + w[1] + "' defined twice";
        return false;
      }
      openTrack = &score.tracks[w[1]];
      size_t first = 2;
      // The second word is taken as the track's instrument only when it names a known one;
      // otherwise it is the first token.
      if (w.size() > 2 && score.instrumentNumbers.count(w[2])) {
        openTrack->instrument = score.instrumentNumbers.at(w[2]);
        first = 3;
      }
      // Tokens may follow on the same line, and "end" may close it there.
      for (size_t i = first; i < w.size(); ++i) {
        if (w[i] == "end" && i + 1 == w.size()) {
          openTrack = nullptr;
          break;
        }
        openTrack->tokens.push_back(w[i]);
        openTrack->lines.push_back(line);
      }
    } else if (key == "pattern" && w.size() == 2 + kModChannels) {
      if (score.patterns.count(w[1])) {
        error = At(line) + "pattern '" + w[1] + "' defined twice";
        return false;
      }
      for (int c = 0; c < kModChannels; ++c) score.patterns[w[1]][c] = w[2 + c];
    } else if (key == "order" && w.size() >= 2) {
      // Each order line appends, so long order lists can span several lines.
      score.orders.insert(score.orders.end(), w.begin() + 1, w.end());
    } else if (key == "loop" && w.size() == 2 && ParseInt(w[1], 10, value) && value >= 0) {
      score.loop = value;
    } else {
      error = At(line) + "cannot read this line";
      return false;
    }
  }
  if (openTrack) {
    error = "a track has no \"end\"";
    return false;
  }
  // loop is an index into the order list, checked only once all orders are read.
  if (score.orders.empty() || score.orders.size() > 128 ||
      score.loop >= static_cast<int>(score.orders.size())) {
    error = "the order list needs 1 to 128 entries and the loop must point into it";
    return false;
  }
  return true;
}

}  // namespace

// The order list is mapped one to one onto module orders, so the loop index means the same
// position in both.
bool CompileScore(const std::string& text, Module& module, std::string& error) {
  Score score;
  if (!ReadScore(text, score, error)) return false;
  module = Module{};
  module.title = score.title.substr(0, 20);
  module.instruments = score.instruments;

  Expander expander(score);
  // Score pattern name to the module pattern built for it, so repeats reuse one stored pattern.
  std::map<std::string, int> numbers;
  for (size_t i = 0; i < score.orders.size(); ++i) {
    const std::string& name = score.orders[i];
    const bool last = i + 1 == score.orders.size();
    const auto known = numbers.find(name);
    // The last entry carries the jump back, so it gets a pattern of its own
    // unless it is played only there.
    const bool playedBefore = known != numbers.end();
    // With orders "a b a", a becomes pattern 0 and b pattern 1. The last "a" gets a new pattern 2
    // that carries the jump, and the module orders are 0 1 2.
    if (known != numbers.end() && !last) {
      module.orders.push_back(known->second);
      continue;
    }
    const auto found = score.patterns.find(name);
    if (found == score.patterns.end()) {
      error = "order names an unknown pattern '" + name + "'";
      return false;
    }
    // Channels named '-' are left as empty cells.
    ModPattern pattern{};
    for (int c = 0; c < kModChannels; ++c) {
      if (found->second[c] == "-") continue;
      std::vector<Event> events;
      std::string reason;
      if (!expander.ExpandTrack(found->second[c], 0, 0, events, reason) ||
          !WriteChannel(score, events, pattern, c, reason)) {
        error = "pattern '" + name + "', track '" + found->second[c] + "': " + reason;
        return false;
      }
    }
    // Speed and tempo use effect 0xF twice on row 0 of the song's first pattern, so two channels
    // there need a free effect column. Their ranges, 1 to 31 and 32 to 255, keep the two values
    // apart.
    if (module.patterns.empty()) {
      if (!AddRowEffect(pattern, 0, 0xF, score.speed, error) ||
          !AddRowEffect(pattern, 0, 0xF, score.tempo, error)) {
        return false;
      }
    }
    // The jump back (0xB to the loop order) sits on the last row of the last order entry.
    if (last && !AddRowEffect(pattern, kModRows - 1, 0xB, score.loop, error)) return false;
    if (!playedBefore) numbers[name] = static_cast<int>(module.patterns.size());
    module.orders.push_back(static_cast<int>(module.patterns.size()));
    module.patterns.push_back(pattern);
  }
  return true;
}

}  // namespace zorvex::assetgen
