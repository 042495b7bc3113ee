// zorvex-message TITLE TEXT: shows TEXT in a message box titled TITLE and
// returns when the player dismisses it. Installed beside the game, so that the
// launcher can show its own failures to a player who started it from the
// desktop menu, where nobody reads stderr.
#include <cstdio>

#include "platform/platform.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: zorvex-message TITLE TEXT\n", stderr);
    return 2;
  }
  showFailureMessage(argv[1], argv[2]);
  return 0;
}
