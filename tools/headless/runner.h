// The headless runner behind zorvex-headless: options, key scripts, the bot
// and the JSON Lines trace.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

struct KeyEvent {
  int32_t frame;  // applied to every snapshot from this frame on
  int code;       // key code of the platform
  bool down;
};

struct Shot {
  int32_t frame;
  std::string file;
};

struct RunnerOptions {
  int64_t frames = -1;  // -1: until the game takes its exit path
  bool seedGiven = false;
  uint32_t seed = 0;
  std::vector<KeyEvent> keys;
  std::vector<Shot> shots;
  std::string traceFile;
  std::string audioFile;  // absolute: the game changes directory before it is opened
  bool botGiven = false;
  uint32_t botSeed = 0;
};

// Random presses and releases of the six keys, for soak runs and benchmarks.
// Step sets the key states for the coming frame.
class Bot {
 public:
  explicit Bot(uint32_t seed) : generator_(seed) {}
  void Step();

 private:
  static double PressChance(int code);
  static double ReleaseChance(int code);
  bool Chance(double p);
  void Set(int i, bool down);
  std::mt19937 generator_;
  bool down_[6] = {};
};

// Parses the command line; on an error fills `error` and returns false.
bool ParseRunnerOptions(int argc, char** argv, RunnerOptions& options, std::string& error);
// Parses a key script ("F down KEY" / "F up KEY", '#' comments).
bool ParseKeyScript(const std::string& text, std::vector<KeyEvent>& events, std::string& error);
// Runs the game as the options say; returns the exit status.
int RunHeadless(const RunnerOptions& options);
