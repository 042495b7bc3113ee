// The keyboard snapshot and the per-key release flags.
#include <algorithm>
#include <iterator>

#include "platform/core/screen.h"
#include "platform/device.h"
#include "platform/layers.h"
#include "platform/platform.h"

namespace {

bool snapshot[kKeyCount];
// Set by a keyReleased call that saw the key down; cleared by the first
// keyReleased call that sees it up.
bool seenDown[kKeyCount];

bool validKey(int code) {
  return code >= 0 && code < kKeyCount;
}

}  // namespace

void setUpKeyboard() {
  std::fill(std::begin(snapshot), std::end(snapshot), false);
  std::fill(std::begin(seenDown), std::end(seenDown), false);
}

void shutDownKeyboard() {
  setUpKeyboard();
}

void pollKeyboard() {
  devicePumpEvents();
  deviceKeyStates(snapshot);
  handleQuitRequest();
}

bool keyDown(int code) {
  return validKey(code) && snapshot[code];
}

bool keyReleased(int code) {
  if (!validKey(code)) return false;
  if (snapshot[code]) {
    seenDown[code] = true;
    return false;
  }
  const bool released = seenDown[code];
  seenDown[code] = false;
  return released;
}
