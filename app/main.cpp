// Zorvex: the game on the SDL2 back end. It takes no arguments.
#include "app/flow.h"

int main() {
  RunGame();
}
