#include "tools/headless/runner.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>

#include "app/flow.h"
#include "game/game_state.h"
#include "game/game_state_fields.h"
#include "pack/pack_reader.h"
#include "platform/headless.h"
#include "platform/layers.h"  // readRegularFile
#include "platform/platform.h"
#include "tools/headless/wav_recorder.h"

namespace {

struct KeyName {
  const char* name;
  int code;
};
constexpr KeyName kKeyNames[] = {{"esc", kKeyEscape}, {"space", kKeySpace}, {"up", kKeyUp},
                                 {"down", kKeyDown},  {"left", kKeyLeft},   {"right", kKeyRight}};

const char* ScreenName(Screen screen) {
  switch (screen) {
    case Screen::Title:
      return "title";
    case Screen::PressFire:
      return "pressfire";
    case Screen::Play:
      return "play";
    case Screen::GameOver:
      return "gameover";
  }
  return "title";
}

// What the current frame did, for its trace line.
struct FrameRecord {
  int64_t frame = 0;
  const char* screen = "startup";
  std::vector<int> sounds;
  std::vector<std::pair<int32_t, int32_t>> randoms;
};

FrameRecord current;
std::FILE* traceOut = nullptr;
std::string tracePath;
std::string audioPath;  // the --audio file, empty when none is written
int traceError = 0;     // errno of the first failed trace write, 0 while all went well
bool shotFailed = false;

// A key script is a few lines per key press; anything this large is not one.
constexpr int64_t kMaxKeyScriptBytes = 4 << 20;

void RecordRandom(int32_t n, int32_t result) {
  current.randoms.emplace_back(n, result);
}
void RecordSample(int n) {
  current.sounds.push_back(n);
}

template <typename Record, size_t kFieldCount>
void WriteList(std::string& out, const char* name, const std::list<Record>& list,
               const std::array<RecordField<Record>, kFieldCount>& fields) {
  out += '"';
  out += name;
  out += "\":[";
  bool first = true;
  for (const Record& record : list) {
    if (!first) out += ',';
    first = false;
    out += '[';
    bool firstField = true;
    for (const RecordField<Record>& field : fields) {
      if (!firstField) out += ',';
      firstField = false;
      out += std::to_string(record.*field.member);
    }
    out += ']';
  }
  out += ']';
}

void AppendInt(std::string& out, const char* name, int32_t value) {
  out += '"';
  out += name;
  out += "\":";
  out += std::to_string(value);
  out += ',';
}

void AppendFloat(std::string& out, const char* name, float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  out += '"';
  out += name;
  out += "\":";
  out += text;
  out += ',';
}

void WriteTraceLine() {
  if (!traceOut) return;
  const GameState& s = gameState;
  std::string line = "{\"frame\":" + std::to_string(current.frame) + ",\"screen\":\"" +
                     current.screen + "\",\"state\":{";
  for (const ScalarField& field : kScalarFields) {
    if (field.integer) {
      AppendInt(line, field.name, s.*field.integer);
    } else {
      AppendFloat(line, field.name, s.*field.real);
    }
  }
  line.back() = '}';
  line += ",\"lists\":{";
  bool firstList = true;
  VisitLists(s, [&line, &firstList](const char* name, const auto& list, const auto& fields) {
    if (!firstList) line += ',';
    firstList = false;
    WriteList(line, name, list, fields);
  });
  line += "},\"sounds\":[";
  for (size_t i = 0; i < current.sounds.size(); ++i) {
    if (i) line += ',';
    line += std::to_string(current.sounds[i]);
  }
  line += "],\"random\":[";
  for (size_t i = 0; i < current.randoms.size(); ++i) {
    if (i) line += ',';
    line += '[' + std::to_string(current.randoms[i].first) + ',' +
            std::to_string(current.randoms[i].second) + ']';
  }
  line += "]}\n";
  if (std::fputs(line.c_str(), traceOut) == EOF && traceError == 0)
    traceError = errno ? errno : EIO;
}

// Closes the trace; false, with one line on stderr, when any of it could not
// be written.
bool FinishTrace() {
  if (!traceOut) return true;
  if (std::fclose(traceOut) != 0 && traceError == 0) traceError = errno ? errno : EIO;
  traceOut = nullptr;
  if (traceError == 0) return true;
  std::fprintf(stderr, "zorvex-headless: %s: %s\n", tracePath.c_str(), std::strerror(traceError));
  return false;
}

// Closes the audio file; false, with one line on stderr, when it could not be
// written in full.
bool FinishAudio() {
  if (CloseWavRecorder()) return true;
  std::fprintf(stderr, "zorvex-headless: %s: cannot write\n", audioPath.c_str());
  return false;
}

// The frame in which EXIT is confirmed still gets its trace line and its sound.
bool WriteLastLine() {
  WriteTraceLine();
  RecordFrameAudio();
  const bool traceWritten = FinishTrace();
  const bool audioWritten = FinishAudio();
  return traceWritten && audioWritten && !shotFailed;
}

bool ParseNumber(const std::string& text, int64_t low, int64_t high, int64_t& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long parsed = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

// Reads a key script: a regular file of a few MiB at most, opened without
// blocking (a FIFO would otherwise hang the runner before the game starts).
bool ReadKeyScriptFile(const std::string& path, std::string& text, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!readRegularFile(path.c_str(), kMaxKeyScriptBytes, bytes)) {
    error = path + ": " + lastFailure();
    return false;
  }
  text.assign(bytes.begin(), bytes.end());
  return true;
}

// File arguments name files relative to where the runner was started; the
// game changes the current directory to its own folder when it opens a pack.
bool MakeAbsolute(std::string& path, std::string& error) {
  std::error_code failure;
  const std::filesystem::path absolute = std::filesystem::absolute(path, failure);
  if (failure) {
    error = path + ": " + failure.message();
    return false;
  }
  path = absolute.string();
  return true;
}

}  // namespace

// The bot keeps away from confirming EXIT, so that a run lasts as long as asked:
// on the title screen it keeps the space bar down whenever letting it go would
// confirm EXIT, counting the Up and Down it lets go in the same frame (Up is
// applied before Down).
void Bot::Step() {
  bool next[6];
  for (int i = 0; i < 6; ++i) {
    const int code = kKeyNames[i].code;
    next[i] = Chance(down_[i] ? ReleaseChance(code) : PressChance(code)) ? !down_[i] : down_[i];
  }
  if (activeScreen == Screen::Title) {
    auto letGo = [&](int code) {
      for (int i = 0; i < 6; ++i) {
        if (kKeyNames[i].code == code) return down_[i] && !next[i];
      }
      return false;
    };
    int selection = gameState.menuSelection;
    if (letGo(kKeyUp) && selection > 1) selection -= 1;
    if (letGo(kKeyDown) && selection < 5) selection += 1;
    for (int i = 0; i < 6; ++i) {
      if (kKeyNames[i].code == kKeySpace && selection == 5) next[i] = true;
    }
  }
  for (int i = 0; i < 6; ++i) Set(i, next[i]);
}

double Bot::PressChance(int code) {
  if (code == kKeyEscape) return 0.0005;
  if (code == kKeySpace) return 0.2;
  return 0.06;
}

double Bot::ReleaseChance(int code) {
  return code == kKeySpace ? 0.05 : 0.1;
}

bool Bot::Chance(double p) {
  return std::uniform_real_distribution<double>(0, 1)(generator_) < p;
}

void Bot::Set(int i, bool down) {
  down_[i] = down;
  headlessSetKey(kKeyNames[i].code, down);
}

bool ParseKeyScript(const std::string& text, std::vector<KeyEvent>& events, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  int lineNumber = 0;
  while (std::getline(lines, line)) {
    ++lineNumber;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string frameText, action, keyText, extra;
    if (!(words >> frameText)) continue;  // blank or comment line
    int64_t frame = 0;
    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    if (!(words >> action >> keyText) || (words >> extra)) {
      error = where + "expected 'FRAME down|up KEY'";
      return false;
    }
    if (!ParseNumber(frameText, 1, INT32_MAX, frame)) {
      error = where + "frame must be a whole number from 1";
      return false;
    }
    if (action != "down" && action != "up") {
      error = where + "'" + action + "' is neither down nor up";
      return false;
    }
    int code = -1;
    for (const KeyName& key : kKeyNames) {
      if (keyText == key.name) code = key.code;
    }
    if (code < 0) {
      error = where + "unknown key '" + keyText + "' (esc, space, up, down, left, right)";
      return false;
    }
    events.push_back({static_cast<int32_t>(frame), code, action == "down"});
  }
  return true;
}

bool ParseRunnerOptions(int argc, char** argv, RunnerOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) {
      error = option + " needs a value";
      return false;
    }
    const std::string value = argv[++i];
    int64_t number = 0;
    if (option == "--frames") {
      if (!ParseNumber(value, 0, INT64_MAX, number)) {
        error = "--frames takes a whole number from 0";
        return false;
      }
      options.frames = number;
    } else if (option == "--seed" || option == "--bot") {
      if (!ParseNumber(value, 0, UINT32_MAX, number)) {
        error = option + " takes a whole number from 0 to 4294967295";
        return false;
      }
      if (option == "--seed") {
        options.seedGiven = true;
        options.seed = static_cast<uint32_t>(number);
      } else {
        options.botGiven = true;
        options.botSeed = static_cast<uint32_t>(number);
      }
    } else if (option == "--keys") {
      std::string text;
      if (!ReadKeyScriptFile(value, text, error)) return false;
      if (!ParseKeyScript(text, options.keys, error)) {
        error = value + ": " + error;
        return false;
      }
    } else if (option == "--shot") {
      const size_t colon = value.find(':');
      if (colon == std::string::npos || colon + 1 == value.size() ||
          !ParseNumber(value.substr(0, colon), 1, INT32_MAX, number)) {
        error = "--shot takes FRAME:FILE with FRAME from 1";
        return false;
      }
      std::string file = value.substr(colon + 1);
      if (!MakeAbsolute(file, error)) return false;
      options.shots.push_back({static_cast<int32_t>(number), file});
    } else if (option == "--trace") {
      options.traceFile = value;
      if (!MakeAbsolute(options.traceFile, error)) return false;
    } else if (option == "--audio") {
      options.audioFile = value;
      if (!MakeAbsolute(options.audioFile, error)) return false;
    } else {
      error = "unknown option " + option;
      return false;
    }
  }
  return true;
}

int RunHeadless(const RunnerOptions& options) {
  // Before the trace is created: a lost program directory creates nothing.
  FindProgramDirectoryOrExit();
  if (!options.traceFile.empty()) {
    tracePath = options.traceFile;
    traceOut = std::fopen(options.traceFile.c_str(), "wb");  // the same bytes on Windows
    if (!traceOut) {
      std::fprintf(stderr, "zorvex-headless: %s: %s\n", options.traceFile.c_str(),
                   std::strerror(errno));
      return 1;
    }
  }
  audioPath = options.audioFile;
  if (!audioPath.empty() && !OpenWavRecorder(audioPath)) {
    std::fprintf(stderr, "zorvex-headless: %s: %s\n", audioPath.c_str(), std::strerror(errno));
    return 1;
  }
  if (options.seedGiven) headlessSetSeed(options.seed);
  setRandomHook(RecordRandom);
  setSampleHook(RecordSample);
  setBeforeExitHook(WriteLastLine);

  StartUp();
  WriteTraceLine();  // frame 0: the start-up and the first title entry

  Bot bot(options.botSeed);
  for (int64_t frame = 1; options.frames < 0 || frame <= options.frames; ++frame) {
    current = FrameRecord{};
    current.frame = frame;
    current.screen = ScreenName(activeScreen);
    for (const KeyEvent& event : options.keys) {
      if (event.frame == frame) headlessSetKey(event.code, event.down);
    }
    if (options.botGiven) bot.Step();
    // The picture shown by this frame's presentFrame is the back buffer now.
    for (const Shot& shot : options.shots) {
      if (shot.frame != frame) continue;
      errno = 0;
      if (!writePng565(shot.file, backBufferPixels(), kScreenWidth, kScreenHeight)) {
        std::fprintf(stderr, "zorvex-headless: %s: %s\n", shot.file.c_str(),
                     errno ? std::strerror(errno) : "cannot be written");
        shotFailed = true;
      }
    }
    RunFrame();
    WriteTraceLine();
    RecordFrameAudio();
  }
  const bool traceWritten = FinishTrace();
  const bool audioWritten = FinishAudio();
  shutDownPlatform(closePack);
  return traceWritten && audioWritten && !shotFailed ? 0 : 1;
}
