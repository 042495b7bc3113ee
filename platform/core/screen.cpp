// Set-up and shut-down of the platform, the back buffer and its presentation.
#include "platform/core/screen.h"

#include <algorithm>
#include <cstdlib>

#include "platform/device.h"
#include "platform/headless.h"
#include "platform/layers.h"
#include "platform/platform.h"
#include "platform/system.h"

namespace {

uint16_t screenPixels[kScreenWidth * kScreenHeight];
int64_t minFrameNs = 0;
int presentedFrames = 0;
void (*presentHook)(int) = nullptr;
void (*quitHandler)() = nullptr;

}  // namespace

uint16_t* backBuffer() {
  return screenPixels;
}
const uint16_t* backBufferPixels() {
  return screenPixels;
}

// Milliseconds of the monotonic clock, which counts from boot: like the tick
// count the game was made for, it differs from run to run, so seeding the
// random numbers from it gives a new starfield every time.
uint32_t tickCountMs() {
  return static_cast<uint32_t>(static_cast<uint64_t>(monotonicNs()) / 1000000u);
}

void setUpPlatform() {
  // Memory and 2D drawing need no set-up: the back buffer is static.
  setUpFiles();
  setUpRandom();
  setUpScreen();
  setUpSprites3D();
  setUpKeyboard();
  setUpSoundEffects();
}

void shutDownPlatform(void (*closeOpenPack)()) {
  shutDownFiles();
  shutDownKeyboard();
  shutDownMusicPlayer();
  if (closeOpenPack) closeOpenPack();
  shutDownSoundEffects();
  shutDownScreen();
  shutDownSprites3D();
}

void setQuitHandler(void (*handler)()) {
  quitHandler = handler;
}

void handleQuitRequest() {
  if (!deviceTakeQuitRequest()) return;
  if (quitHandler) {
    quitHandler();
    return;
  }
  // Without an installed exit path a closed window still ends the program.
  shutDownPlatform();
  std::exit(0);
}

void setUpScreen() {
  std::fill(std::begin(screenPixels), std::end(screenPixels), uint16_t{0});
  presentedFrames = 0;
  minFrameNs = 0;
  deviceSetUp();
}

bool openDisplay(int width, int height, int bitsPerPixel, const char* title) {
  if (width != kScreenWidth || height != kScreenHeight || bitsPerPixel != 16) return false;
  return deviceOpenDisplay(title ? title : "");
}

void showFailureMessage(const char* title, const char* text) {
  if (title && text) deviceShowMessage(title, text);
}

void capFrameRate(int fps) {
  minFrameNs = fps > 0 ? 1000000000 / (int64_t{fps} + 1) : 0;
}

void presentFrame() {
  ++presentedFrames;
  if (presentHook) presentHook(presentedFrames);
  devicePresent(screenPixels);
  devicePumpEvents();
  handleQuitRequest();
  deviceHoldFrameCap(minFrameNs);
  // While the player looks away no frame advances; a close or a signal still
  // takes the exit path from here.
  while (deviceWaitWhileAway()) handleQuitRequest();
}

void setPresentHook(void (*hook)(int)) {
  presentHook = hook;
}

void fillBackBuffer(int red, int green, int blue) {
  const uint16_t colour = packRgb565(red, green, blue);
  std::fill(std::begin(screenPixels), std::end(screenPixels), colour);
}
