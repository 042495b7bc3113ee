// The browser's video and input device: the 800x600 picture handed to the
// page's script as it is, keyboard and gamepad through SDL2's Emscripten back
// end, the page's touch controls, and frame pacing by handing control back to
// the browser until its next animation frame (Asyncify unwinds the game's own
// loop and resumes it there).
#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "platform/core/sharp_scale.h"
#include "platform/device.h"
#include "platform/platform.h"
#include "platform/sdl/controller_input.h"

namespace {

// The page's script shows the picture: Module.zorvexShowFrame uploads the 5-6-5
// pixels unchanged (WebGL converts them) and records the frame count. The
// view of the back buffer is made once, and again only if the memory grows
// (which replaces HEAPU16's buffer) or the buffer moves.
EM_JS(void, webShowPicture, (const uint16_t* pixels, int width, int height, int frames), {
  var view = Module.zorvexPicture;
  if (!view || view.buffer != HEAPU16.buffer || view.byteOffset != pixels) {
    view = Module.zorvexPicture = HEAPU16.subarray(pixels >> 1, (pixels >> 1) + width * height);
  }
  Module.zorvexShowFrame(view, width, height, frames);
});

// The keys held on the page's touch controls, one bit each (see kTouchKeys).
EM_JS(int, webTouchKeys, (), { return Module.zorvexTouchKeys ? Module.zorvexTouchKeys() : 0; });

// Returns the time stamp of the next animation frame in milliseconds. The
// game's stack is unwound while the browser runs and rewound on the frame.
// The exit path ends the runtime from inside the resumed game; its ExitStatus
// is the normal end of the program, not an error for the page's console.
// A page that has given up on the game (a start-up failure that leaves it
// without pictures) sets Module.zorvexHalted: the game then sleeps for good.
EM_JS(double, webWaitForAnimationFrame, (), {
  return Asyncify.handleSleep(function(wakeUp) {
    requestAnimationFrame(function(time) {
      if (Module.zorvexHalted) return;
      try {
        wakeUp(time);
      } catch (e) {
        if (!(e instanceof ExitStatus)) throw e;
      }
    });
  });
});

SDL_Window* window = nullptr;
bool videoStarted = false;
int presentedFrames = 0;

// Frame pacing: game frames earned by the time that passed, in frames of the
// cap. Up to half a frame of credit is kept, so that animation frames that
// arrive a little early on a 60 Hz display are not skipped, while a faster
// display still gets no more than the cap's frames per second on average.
double frameCredit = 0.0;
double lastFrameTimeMs = -1.0;
constexpr double kMaxFrameCredit = 1.5;

// The 2D canvas's scaler and its picture (see zorvexSharpScale).
SharpScaler canvasScaler;
std::vector<uint32_t> canvasPixels;

bool keyboardKeys[kKeyCount];
bool touchKeys[kKeyCount];

// The bits of webTouchKeys, in the order of the page's controls.
constexpr uint8_t kTouchKeys[] = {kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeySpace, kKeyEscape};

// The keys the game reads, as DirectInput scan codes. Other keys are left to
// the browser (F5, F11, Ctrl+W and the like keep working on the page).
struct ScanCodePair {
  SDL_Scancode sdl;
  uint8_t code;
};
constexpr ScanCodePair kScanCodes[] = {
    {SDL_SCANCODE_ESCAPE, kKeyEscape}, {SDL_SCANCODE_SPACE, kKeySpace},
    {SDL_SCANCODE_UP, kKeyUp},         {SDL_SCANCODE_DOWN, kKeyDown},
    {SDL_SCANCODE_LEFT, kKeyLeft},     {SDL_SCANCODE_RIGHT, kKeyRight},
};

void releaseAllKeys() {
  std::fill(std::begin(keyboardKeys), std::end(keyboardKeys), false);
  std::fill(std::begin(touchKeys), std::end(touchKeys), false);
  releaseControllerKeys();
}

void handleKey(SDL_Scancode scancode, bool down) {
  for (const ScanCodePair& pair : kScanCodes) {
    if (pair.sdl == scancode) keyboardKeys[pair.code] = down;
  }
}

// Touch controls feed the same key codes as the keyboard.
void readTouchKeys() {
  const int held = webTouchKeys();
  for (size_t bit = 0; bit < std::size(kTouchKeys); ++bit) {
    touchKeys[kTouchKeys[bit]] = (held >> bit) & 1;
  }
}

void pumpEvents() {
  if (!videoStarted) return;
  readTouchKeys();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        handleKey(event.key.keysym.scancode, event.type == SDL_KEYDOWN);
        break;
      case SDL_WINDOWEVENT:
        // Keys let go while the page had no focus send no release.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAllKeys();
        break;
      default:
        // SDL_QUIT is ignored: a page is closed by the browser, not by the game.
        handleControllerEvent(event);
        break;
    }
  }
}

}  // namespace

void deviceSetUp() {
  if (videoStarted) return;
  // Without video there are no key events; the page would still show frames.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return;
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  videoStarted = true;
  releaseAllKeys();
  presentedFrames = 0;
  frameCredit = 0.0;
  lastFrameTimeMs = -1.0;
}

void deviceShutDown() {
  if (window) SDL_DestroyWindow(window);
  window = nullptr;
  if (videoStarted) {
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  videoStarted = false;
}

bool deviceOpenDisplay(const char* title) {
  if (!videoStarted) return false;
  if (window) return true;
  // The window is the page's hidden canvas (#canvas): SDL only sets the page
  // title with it. The picture is drawn into another canvas by the page's
  // script, at the size the page chooses.
  window = SDL_CreateWindow(title, 0, 0, kScreenWidth, kScreenHeight, 0);
  if (!window) return false;
  // Text input would let the space bar through to the page, which scrolls.
  SDL_StopTextInput();
  return true;
}

void devicePresent(const uint16_t* pixels) {
  if (!window) return;
  webShowPicture(pixels, kScreenWidth, kScreenHeight, ++presentedFrames);
}

void deviceHoldFrameCap(int64_t minFrameNs) {
  const double frameMs = minFrameNs > 0 ? static_cast<double>(minFrameNs) / 1e6 : 0.0;
  for (;;) {
    const double now = webWaitForAnimationFrame();
    if (frameMs <= 0.0 || lastFrameTimeMs < 0.0) {
      lastFrameTimeMs = now;
      break;
    }
    frameCredit = std::min(frameCredit + (now - lastFrameTimeMs) / frameMs, kMaxFrameCredit);
    lastFrameTimeMs = now;
    if (frameCredit >= 1.0) {
      frameCredit -= 1.0;
      break;
    }
  }
  // The keys pressed while the browser ran count for the coming frame.
  pumpEvents();
}

void devicePumpEvents() {
  pumpEvents();
}

// Never away: a hidden page gets no animation frames, so the game already
// waits in deviceHoldFrameCap, and the page's script holds the sound. A page
// that is shown but has lost the focus plays on, with its keys let go.
bool deviceWaitWhileAway() {
  return false;
}

void deviceKeyStates(bool* down) {
  for (int code = 0; code < kKeyCount; ++code) {
    down[code] = keyboardKeys[code] || touchKeys[code] || controllerHoldsKey(code);
  }
}

// The 2D canvas's sharp scaling, called by the page's script where the
// canvas is larger than the picture: the desktop's CPU scaler, which takes
// the page from the nearest whole multiple to the canvas in one pass, every
// game pixel covering the same area. Returns the picture (5-6-5 at `pixels`)
// scaled to width x height as RGBA bytes for the canvas's ImageData; the
// buffer stays valid until the next call, or null below the picture's size.
extern "C" EMSCRIPTEN_KEEPALIVE const uint32_t* zorvexSharpScale(const uint16_t* pixels, int width,
                                                                 int height) {
  if (width < kScreenWidth || height < kScreenHeight) return nullptr;
  setUpSharpScaler(canvasScaler, width, height, SharpScaleOrder::kRgbaBytes);
  canvasPixels.resize(static_cast<size_t>(width) * height);
  sharpScale(canvasScaler, pixels, canvasPixels.data(), width);
  return canvasPixels.data();
}

bool deviceTakeQuitRequest() {
  return false;
}

// The page has no message box to offer; the lines are in the browser's
// console.
void deviceShowMessage(const char* /*title*/, const char* /*text*/) {}
