// The SDL2 video and input device: a desktop-fullscreen window showing the
// 800x600 picture letterboxed with every source pixel the same size, keyboard
// and game-controller input as key codes, frame pacing, the pause while the
// window is away, and quit requests from the window or from signals.
#include "platform/sdl/video_device_sdl.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio_device.h"
#include "platform/core/sharp_scale.h"
#include "platform/device.h"
#include "platform/platform.h"
#include "platform/sdl/controller_input.h"
#include "platform/system.h"

// The window's icon, drawn from the ship's art by the build (gen_icons). Cross
// builds run no generators: there the window keeps the system's icon of the
// program (on Windows, the one in its resources).
#if __has_include("zorvex_window_icon.h")
#include "zorvex_window_icon.h"
#else
constexpr int kWindowIconSize = 0;
constexpr uint8_t kWindowIconRgba[] = {0};
#endif

namespace {

SDL_Window* window = nullptr;
// kRenderer: the renderer shows `texture` (800x600), through `enlarged` (a
// whole multiple of it) when the fitted scale is not whole. kCpu: no
// renderer; the CPU scales into the window's surface.
SdlScaling scaling = SdlScaling::kChosen;
SdlScaling forcedScaling = SdlScaling::kChosen;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
SDL_Texture* enlarged = nullptr;
int enlargedScale = 0;
SharpScaler cpuScaler;
bool videoStarted = false;
bool quitRequested = false;
int64_t lastFrameEndNs = 0;
// Why the player may not see the game: told by window events only, so that a
// window that never had the focus at all (an X server without a window
// manager gives none) still runs.
bool minimised = false;
bool unfocused = false;
bool soundPaused = false;

bool keyboardKeys[kKeyCount];

// The window class (X11's WM_CLASS, Wayland's app id), which the desktop
// entry names in StartupWMClass so that docks and task switchers find the
// entry's name and icon for the window. SDL reads it from the environment
// when its video subsystem starts; a class the player set is kept.
constexpr char kWindowClass[] = "example.zorvex.Zorvex";

void nameWindowClass() {
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
  SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass, 0);
}

void setWindowIcon() {
  if (kWindowIconSize == 0) return;
  // SDL copies the pixels into the window's property; the surface only lends
  // them, and it wants them writable.
  std::vector<uint8_t> pixels(std::begin(kWindowIconRgba), std::end(kWindowIconRgba));
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kWindowIconSize, kWindowIconSize, 32,
                                         kWindowIconSize * 4, SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

// SDL scancodes to DirectInput keyboard scan codes; 0: no such key.
struct ScanCodePair {
  SDL_Scancode sdl;
  uint8_t code;
};
constexpr ScanCodePair kScanCodes[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_F13, 0x64},
    {SDL_SCANCODE_F14, 0x65},
    {SDL_SCANCODE_F15, 0x66},
    {SDL_SCANCODE_INTERNATIONAL2, 0x70},
    {SDL_SCANCODE_INTERNATIONAL1, 0x73},
    {SDL_SCANCODE_INTERNATIONAL4, 0x79},
    {SDL_SCANCODE_INTERNATIONAL5, 0x7B},
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D},
    {SDL_SCANCODE_KP_EQUALS, 0x8D},
    {SDL_SCANCODE_AUDIOPREV, 0x90},
    {SDL_SCANCODE_AUDIONEXT, 0x99},
    {SDL_SCANCODE_KP_ENTER, 0x9C},
    {SDL_SCANCODE_RCTRL, 0x9D},
    {SDL_SCANCODE_MUTE, 0xA0},
    {SDL_SCANCODE_AUDIOPLAY, 0xA2},
    {SDL_SCANCODE_AUDIOSTOP, 0xA4},
    {SDL_SCANCODE_VOLUMEDOWN, 0xAE},
    {SDL_SCANCODE_VOLUMEUP, 0xB0},
    {SDL_SCANCODE_AC_HOME, 0xB2},
    {SDL_SCANCODE_KP_COMMA, 0xB3},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5},
    {SDL_SCANCODE_PRINTSCREEN, 0xB7},
    {SDL_SCANCODE_RALT, 0xB8},
    {SDL_SCANCODE_PAUSE, 0xC5},
    {SDL_SCANCODE_HOME, 0xC7},
    {SDL_SCANCODE_UP, 0xC8},
    {SDL_SCANCODE_PAGEUP, 0xC9},
    {SDL_SCANCODE_LEFT, 0xCB},
    {SDL_SCANCODE_RIGHT, 0xCD},
    {SDL_SCANCODE_END, 0xCF},
    {SDL_SCANCODE_DOWN, 0xD0},
    {SDL_SCANCODE_PAGEDOWN, 0xD1},
    {SDL_SCANCODE_INSERT, 0xD2},
    {SDL_SCANCODE_DELETE, 0xD3},
    {SDL_SCANCODE_LGUI, 0xDB},
    {SDL_SCANCODE_RGUI, 0xDC},
    {SDL_SCANCODE_APPLICATION, 0xDD},
    {SDL_SCANCODE_POWER, 0xDE},
    {SDL_SCANCODE_SLEEP, 0xDF},
    {SDL_SCANCODE_AC_SEARCH, 0xE5},
    {SDL_SCANCODE_AC_BOOKMARKS, 0xE6},
    {SDL_SCANCODE_AC_REFRESH, 0xE7},
    {SDL_SCANCODE_AC_STOP, 0xE8},
    {SDL_SCANCODE_AC_FORWARD, 0xE9},
    {SDL_SCANCODE_AC_BACK, 0xEA},
    {SDL_SCANCODE_COMPUTER, 0xEB},
    {SDL_SCANCODE_MAIL, 0xEC},
    {SDL_SCANCODE_MEDIASELECT, 0xED},
};

const std::array<uint8_t, SDL_NUM_SCANCODES>& scanCodeTable() {
  static const std::array<uint8_t, SDL_NUM_SCANCODES> table = [] {
    std::array<uint8_t, SDL_NUM_SCANCODES> t{};
    for (const ScanCodePair& pair : kScanCodes) t[pair.sdl] = pair.code;
    return t;
  }();
  return table;
}

[[noreturn]] void failSetUp(const char* why, const char* detail) {
  std::fprintf(stderr, "zorvex: %s%s%s\n", why, detail && *detail ? ": " : "",
               detail ? detail : "");
  std::exit(1);
}

void toggleFullscreen() {
  if (!window) return;
  if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) {
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowSize(window, kScreenWidth, kScreenHeight);
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  } else {
    // Cover the display first: where no window manager acts on the
    // fullscreen request, the window would otherwise stay 800x600.
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window), 0), &bounds) == 0) {
      SDL_SetWindowPosition(window, bounds.x, bounds.y);
      SDL_SetWindowSize(window, bounds.w, bounds.h);
    }
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
}

void releaseAllKeys() {
  std::fill(std::begin(keyboardKeys), std::end(keyboardKeys), false);
  releaseControllerKeys();
}

// The picture's place on an output of width x height: the largest 4:3
// rectangle, centred.
SDL_Rect fittedRect(int width, int height) {
  SDL_Rect rect{0, 0, width, height};
  if (int64_t{width} * kScreenHeight > int64_t{height} * kScreenWidth) {
    rect.w = static_cast<int>(int64_t{height} * kScreenWidth / kScreenHeight);
  } else {
    rect.h = static_cast<int>(int64_t{width} * kScreenHeight / kScreenWidth);
  }
  rect.x = (width - rect.w) / 2;
  rect.y = (height - rect.h) / 2;
  return rect;
}

// The whole multiple to enlarge to before the linear reduction; 0 where the
// plain copy is exact (a whole scale) or the screen is smaller than the picture.
int enlargementFor(const SDL_Rect& rect) {
  if (rect.w <= kScreenWidth || rect.h <= kScreenHeight) return 0;
  if (rect.w % kScreenWidth == 0 && rect.h == rect.w / kScreenWidth * kScreenHeight) return 0;
  return (rect.w + kScreenWidth - 1) / kScreenWidth;
}

bool isSoftwareRenderer(SDL_Renderer* candidate) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(candidate, &info) != 0) return true;
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  if (!info.name || std::strncmp(info.name, "opengl", 6) != 0) return false;
  // The OpenGL renderers leave their context current: ask it who draws.
  using GetString = const unsigned char* (*)(unsigned);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned kGlRenderer = 0x1F01;
  const char* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
  if (!name) return false;
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
    if (std::strstr(name, software)) return true;
  }
  return false;
}

void createRenderer() {
  renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

void destroyRenderer() {
  if (enlarged) SDL_DestroyTexture(enlarged);
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  enlarged = nullptr;
  enlargedScale = 0;
  texture = nullptr;
  renderer = nullptr;
}

// Draws `texture` onto the screen, evenly, and shows it.
void renderPicture() {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer, &width, &height);
  const SDL_Rect rect = fittedRect(width, height);
  const int scale = enlargementFor(rect);
  if (scale != 0 && scale != enlargedScale) {
    if (enlarged) SDL_DestroyTexture(enlarged);
    enlarged = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                 kScreenWidth * scale, kScreenHeight * scale);
    enlargedScale = enlarged ? scale : 0;
    if (enlarged) SDL_SetTextureScaleMode(enlarged, SDL_ScaleModeLinear);
  }
  SDL_Texture* shown = texture;
  if (scale != 0 && enlarged && SDL_SetRenderTarget(renderer, enlarged) == 0) {
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
    shown = enlarged;
  }
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, shown, nullptr, &rect);
  SDL_RenderPresent(renderer);
}

// Scales into the window's surface and shows it. Where the surface is not of
// 32-bit pixels (or smaller than the picture) SDL converts and scales instead.
void scaleIntoSurface(const uint16_t* pixels) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) return;
  const SDL_Rect rect = fittedRect(surface->w, surface->h);
  const SDL_Rect borders[] = {
      {0, 0, surface->w, rect.y},
      {0, rect.y + rect.h, surface->w, surface->h - rect.y - rect.h},
      {0, rect.y, rect.x, rect.h},
      {rect.x + rect.w, rect.y, surface->w - rect.x - rect.w, rect.h},
  };
  SDL_FillRects(surface, borders, 4, 0);
  const uint32_t format = surface->format->format;
  if ((format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) &&
      rect.w >= kScreenWidth && rect.h >= kScreenHeight) {
    setUpSharpScaler(cpuScaler, rect.w, rect.h);
    uint32_t* origin = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                   static_cast<size_t>(rect.y) * surface->pitch) +
                       rect.x;
    sharpScale(cpuScaler, pixels, origin, surface->pitch / 4);
  } else if (SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
                 const_cast<uint16_t*>(pixels), kScreenWidth, kScreenHeight, 16, kScreenWidth * 2,
                 SDL_PIXELFORMAT_RGB565)) {
    SDL_Rect target = rect;
    SDL_BlitScaled(picture, nullptr, surface, &target);
    SDL_FreeSurface(picture);
  }
  SDL_UpdateWindowSurface(window);
}

// The last picture again, for a window uncovered while the game waits.
void presentLastPicture() {
  if (scaling == SdlScaling::kCpu) {
    if (SDL_GetWindowSurface(window)) SDL_UpdateWindowSurface(window);
  } else if (texture) {
    renderPicture();
  }
}

void handleWindowEvent(uint8_t what) {
  switch (what) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // Keys let go while another window had the focus send no release.
      releaseAllKeys();
      unfocused = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      unfocused = false;
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      releaseAllKeys();
      minimised = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
      minimised = false;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      // Shown again while away: the last picture, not a new one.
      if (minimised || unfocused) presentLastPicture();
      break;
    default:
      break;
  }
}

}  // namespace

void deviceSetUp() {
  if (videoStarted) return;
  // Quit signals (Ctrl+C) are ours: they reach the game's exit path as a request.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  catchOutsideQuitRequests();
  nameWindowClass();
  const char* wanted = std::getenv("SDL_VIDEODRIVER");
  const bool driverNamed = wanted && *wanted;
  if (driverNamed) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      failSetUp("cannot open a display", SDL_GetError());
    }
  } else {
    // Only the session's own display servers are tried.
    bool started = false;
    bool anySession = false;
    std::string why;
    std::string variables;
    for (const SessionDisplay& display : sessionDisplays()) {
      const char* session = display.variable ? std::getenv(display.variable) : "";
      if (display.variable)
        variables += std::string(variables.empty() ? "" : " nor ") + display.variable;
      if (started || !(session && (*session || !display.variable))) continue;
      anySession = true;
      SDL_SetHint(SDL_HINT_VIDEODRIVER, display.driver);
      started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
      if (!started) {
        why += std::string(why.empty() ? "" : "; ") + display.driver + (*session ? " " : "") +
               session + ": " + SDL_GetError();
      }
    }
    if (!anySession) {
      failSetUp(("no display: neither " + variables +
                 " is set (SDL_VIDEODRIVER chooses another video driver)")
                    .c_str(),
                nullptr);
    }
    if (!started) failSetUp("cannot open a display", why.c_str());
  }
  // A check of its own for drivers that show nothing, whatever chose them.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driverNamed && driver &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    failSetUp(
        "no display: only an invisible video driver is available "
        "(SDL_VIDEODRIVER chooses another video driver)",
        nullptr);
  }
  if (SDL_GetNumVideoDisplays() < 1) failSetUp("no display found", SDL_GetError());
  // A controller is a bonus: without the subsystem the keyboard still works.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  videoStarted = true;
  quitRequested = false;
  releaseAllKeys();
  lastFrameEndNs = 0;
  minimised = false;
  unfocused = false;
  soundPaused = false;
}

void deviceShutDown() {
  destroyRenderer();
  if (window) SDL_DestroyWindow(window);
  window = nullptr;
  scaling = SdlScaling::kChosen;
  if (videoStarted) {
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  videoStarted = false;
}

bool deviceOpenDisplay(const char* title) {
  if (!videoStarted) return false;
  if (window) return true;
  // Created at the desktop's size: a desktop-fullscreen window made at 800x600
  // stays that small where no window manager enlarges it. The monitor's mode
  // is never changed.
  SDL_DisplayMode desktop{};
  int width = kScreenWidth;
  int height = kScreenHeight;
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
    width = desktop.w;
    height = desktop.h;
  }
  window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                            SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (!window) return false;
  setWindowIcon();
  createRenderer();
  scaling = forcedScaling;
  if (scaling == SdlScaling::kChosen) {
    scaling = !renderer || isSoftwareRenderer(renderer) ? SdlScaling::kCpu : SdlScaling::kRenderer;
  }
  if (scaling == SdlScaling::kCpu) {
    destroyRenderer();
    // The window's own surface, shown by the display server: SDL would
    // otherwise show it through a texture of a (software) renderer again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_GetWindowSurface(window)) {
      // No such surface on this display server (Wayland): the renderer
      // scales after all.
      scaling = SdlScaling::kRenderer;
      createRenderer();
    }
  }
  if (scaling == SdlScaling::kRenderer) {
    if (renderer) {
      texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                  kScreenWidth, kScreenHeight);
    }
    if (!texture) {
      deviceShutDown();
      return false;
    }
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  }
  SDL_ShowCursor(SDL_DISABLE);
  SDL_RaiseWindow(window);
  return true;
}

void devicePresent(const uint16_t* pixels) {
  if (!window) return;
  if (scaling == SdlScaling::kCpu) {
    scaleIntoSurface(pixels);
  } else if (texture) {
    SDL_UpdateTexture(texture, nullptr, pixels, kScreenWidth * 2);
    renderPicture();
  }
}

void sdlForceScaling(SdlScaling wanted) {
  forcedScaling = wanted;
}

SdlScaling sdlScalingInUse() {
  return scaling;
}

void deviceHoldFrameCap(int64_t minFrameNs) {
  // The cap holds even where the retrace is faster than the cap or ignored.
  if (minFrameNs > 0 && lastFrameEndNs != 0) sleepUntilNs(lastFrameEndNs + minFrameNs);
  lastFrameEndNs = monotonicNs();
}

void devicePumpEvents() {
  if (takeOutsideQuitRequest()) quitRequested = true;
  if (!videoStarted) return;
  const auto& table = scanCodeTable();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        quitRequested = true;
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const bool down = event.type == SDL_KEYDOWN;
        const SDL_Scancode scancode = event.key.keysym.scancode;
        if (down && !event.key.repeat && (event.key.keysym.mod & KMOD_ALT) &&
            (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER)) {
          toggleFullscreen();
          break;  // the switch itself is no key press for the game
        }
        if (scancode >= 0 && scancode < SDL_NUM_SCANCODES && table[scancode] != 0) {
          keyboardKeys[table[scancode]] = down;
        }
        break;
      }
      case SDL_WINDOWEVENT:
        handleWindowEvent(event.window.event);
        break;
      default:
        handleControllerEvent(event);
        break;
    }
  }
}

bool deviceWaitWhileAway() {
  if (!window || !(minimised || unfocused)) {
    if (soundPaused) pauseAudioDevice(false);
    soundPaused = false;
    return false;
  }
  if (!soundPaused) pauseAudioDevice(true);
  soundPaused = true;
  // Wakes for the next event, or for a signal's flag within the timeout.
  SDL_WaitEventTimeout(nullptr, 100);
  devicePumpEvents();
  if (!(minimised || unfocused)) {
    pauseAudioDevice(false);
    soundPaused = false;
    // The cap counts from the return, not from the frame before the pause.
    lastFrameEndNs = monotonicNs();
  }
  return minimised || unfocused;
}

void deviceKeyStates(bool* down) {
  for (int code = 0; code < kKeyCount; ++code) {
    down[code] = keyboardKeys[code] || controllerHoldsKey(code);
  }
}

bool deviceTakeQuitRequest() {
  if (takeOutsideQuitRequest()) quitRequested = true;
  const bool requested = quitRequested;
  quitRequested = false;
  return requested;
}

void deviceShowMessage(const char* title, const char* text) {
  // Works with or without SDL's video set up (the launcher's dialog program
  // has none); over the game's window when there is one, so that a
  // fullscreen window does not hide it. Without a display there is nothing
  // to show: the text is on stderr already.
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, window);
}
