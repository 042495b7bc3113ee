// zorvex-headless: the game without a window, driven by a key script or a bot.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/headless/runner.h"

namespace {
// Printed on --help and after every command-line error.
const char kUsage[] =
    "usage: zorvex-headless [--frames N] [--seed S] [--keys FILE] [--shot F:FILE]...\n"
    "                       [--trace FILE] [--audio FILE] [--bot SEED]\n"
    "  --frames N     run frames 1 to N, then stop (default: until EXIT)\n"
    "  --seed S       seed of the game's random numbers (default: the tick count)\n"
    "  --keys FILE    key script: lines 'F down KEY' / 'F up KEY', KEY one of\n"
    "                 esc space up down left right; '#' starts a comment\n"
    "  --shot F:FILE  write the picture shown by the F-th frame as PNG\n"
    "  --trace FILE   write one JSON object per frame\n"
    "  --audio FILE   write the mixed sound as a 16-bit stereo WAV at 48 kHz,\n"
    "                 800 sample frames per frame (music when the marker is there)\n"
    "  --bot SEED     random presses and releases instead of a script\n";
}

int main(int argc, char** argv) {
  // Help is looked for anywhere before parsing, because ParseRunnerOptions pairs every option with
  // a value and would reject "--help" as unknown.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  RunnerOptions options;
  std::string error;
  if (!ParseRunnerOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "zorvex-headless: %s\n%s", error.c_str(), kUsage);
    // Status 2 marks a bad command line, apart from RunHeadless's own failure status 1.
    return 2;
  }
  // The runner's result becomes the process exit status: 0 when every output was written, 1
  // otherwise.
  return RunHeadless(options);
}
