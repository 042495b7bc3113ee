// The headless video and input device: no window, no pacing; the key states
// are whatever the caller last set with headlessSetKey.
#include <algorithm>
#include <iterator>

#include "platform/device.h"
#include "platform/headless.h"
#include "platform/platform.h"

namespace {
bool keys[kKeyCount];
}  // namespace

void headlessSetKey(int code, bool down) {
  if (code < 0 || code >= kKeyCount) return;
  keys[code] = down;
}

void deviceSetUp() {}
void deviceShutDown() {}
bool deviceOpenDisplay(const char* /*title*/) {
  return true;
}
void devicePresent(const uint16_t* /*pixels*/) {}
void deviceHoldFrameCap(int64_t /*minFrameNs*/) {}
void devicePumpEvents() {}
bool deviceWaitWhileAway() {
  return false;
}
void deviceKeyStates(bool* down) {
  std::copy(std::begin(keys), std::end(keys), down);
}
bool deviceTakeQuitRequest() {
  return false;
}
void deviceShowMessage(const char* /*title*/, const char* /*text*/) {}
