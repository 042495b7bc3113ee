// The SDL2 device without a real display: what happens when there is none,
// the driver named in SDL_VIDEODRIVER, key and controller events as key
// codes, quit requests from the window and from signals, the frame cap, and
// the pause while the window is away.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "platform/platform.h"

namespace {

int quitCalls = 0;

// The dummy driver, named by the user, opens a window that is never shown.
class SdlDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setUpPlatform();
    ASSERT_TRUE(openDisplay(800, 600, 16, "Zorvex"));
    quitCalls = 0;
    setQuitHandler([] { ++quitCalls; });
  }
  void TearDown() override {
    setQuitHandler(nullptr);
    shutDownPlatform();
  }
};

void pushKey(SDL_Scancode scancode, bool down, uint16_t modifiers = KMOD_NONE) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = scancode;
  event.key.keysym.mod = modifiers;
  SDL_PushEvent(&event);
}

TEST(SdlNoDisplayTest, EndsSetUpWithOneLineAndStatusOne) {
  // A machine with a graphics device might open the console itself instead.
  if (access("/dev/dri", F_OK) == 0) GTEST_SKIP() << "a direct-rendering device exists";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        setUpPlatform();
      },
      testing::ExitedWithCode(1), "zorvex: .*display");
}

TEST_F(SdlDeviceTest, KeysArriveAsDirectInputCodes) {
  struct Case {
    SDL_Scancode scancode;
    int code;
  };
  const Case cases[] = {
      {SDL_SCANCODE_ESCAPE, kKeyEscape},
      {SDL_SCANCODE_SPACE, kKeySpace},
      {SDL_SCANCODE_UP, kKeyUp},
      {SDL_SCANCODE_LEFT, kKeyLeft},
      {SDL_SCANCODE_RIGHT, kKeyRight},
      {SDL_SCANCODE_DOWN, kKeyDown},
      {SDL_SCANCODE_1, 2},
      {SDL_SCANCODE_A, 30},
      {SDL_SCANCODE_RETURN, 28},
      {SDL_SCANCODE_KP_ENTER, 156},
      {SDL_SCANCODE_RCTRL, 157},
      {SDL_SCANCODE_F12, 88},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    pushKey(c.scancode, true);
    pollKeyboard();
    EXPECT_TRUE(keyDown(c.code));
    int down = 0;
    for (int code = 0; code < kKeyCount; ++code) down += keyDown(code);
    EXPECT_EQ(down, 1);
    pushKey(c.scancode, false);
    pollKeyboard();
    EXPECT_FALSE(keyDown(c.code));
  }
}

TEST_F(SdlDeviceTest, AltEnterIsNoKeyForTheGame) {
  pushKey(SDL_SCANCODE_RETURN, true, KMOD_LALT);
  pollKeyboard();
  EXPECT_FALSE(keyDown(28));
  pushKey(SDL_SCANCODE_RETURN, false, KMOD_LALT);
  pollKeyboard();
  EXPECT_FALSE(keyReleased(28));
}

TEST_F(SdlDeviceTest, ControllerDrivesTheSameCodes) {
  auto button = [](uint8_t which, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    event.cbutton.button = which;
    event.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&event);
  };
  auto axis = [](uint8_t which, int16_t value) {
    SDL_Event event{};
    event.type = SDL_CONTROLLERAXISMOTION;
    event.caxis.axis = which;
    event.caxis.value = value;
    SDL_PushEvent(&event);
  };
  struct Case {
    uint8_t button;
    int code;
  };
  const Case cases[] = {
      {SDL_CONTROLLER_BUTTON_A, kKeySpace},         {SDL_CONTROLLER_BUTTON_START, kKeyEscape},
      {SDL_CONTROLLER_BUTTON_BACK, kKeyEscape},     {SDL_CONTROLLER_BUTTON_DPAD_UP, kKeyUp},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kKeyDown},  {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kKeyLeft},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kKeyRight}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    button(c.button, true);
    pollKeyboard();
    EXPECT_TRUE(keyDown(c.code));
    button(c.button, false);
    pollKeyboard();
    EXPECT_FALSE(keyDown(c.code));
  }

  axis(SDL_CONTROLLER_AXIS_LEFTX, -30000);
  axis(SDL_CONTROLLER_AXIS_LEFTY, 30000);
  pollKeyboard();
  EXPECT_TRUE(keyDown(kKeyLeft));
  EXPECT_TRUE(keyDown(kKeyDown));
  EXPECT_FALSE(keyDown(kKeyRight));
  // The d-pad and the stick are separate sources: letting go of one leaves
  // the arrow that the other still holds.
  button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
  axis(SDL_CONTROLLER_AXIS_LEFTY, 1000);  // inside the dead zone
  pollKeyboard();
  EXPECT_TRUE(keyDown(kKeyLeft));
  EXPECT_FALSE(keyDown(kKeyDown));
  axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  pollKeyboard();
  EXPECT_FALSE(keyDown(kKeyLeft));
}

TEST_F(SdlDeviceTest, WindowCloseAndSignalsReachTheQuitHandler) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  presentFrame();
  EXPECT_EQ(quitCalls, 1);

  // The handler runs later on the game thread, not in the signal handler.
  std::raise(SIGTERM);
  EXPECT_EQ(quitCalls, 1);
  pollKeyboard();
  EXPECT_EQ(quitCalls, 2);
  std::raise(SIGINT);
  presentFrame();
  EXPECT_EQ(quitCalls, 3);
  presentFrame();
  pollKeyboard();
  EXPECT_EQ(quitCalls, 3);
}

TEST_F(SdlDeviceTest, FramesAreNeverCloserThanTheCap) {
  // Each frame ends at least 1/61 s after the previous one ended, so n frames
  // after a moment before the first one, at least n - 1 intervals have passed
  // (however the process was scheduled in between).
  capFrameRate(60);
  const auto start = std::chrono::steady_clock::now();
  constexpr int kFrames = 10;
  for (int frame = 0; frame < kFrames; ++frame) presentFrame();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(elapsed, (kFrames - 1) * std::chrono::nanoseconds(1000000000 / 61));

  // A higher cap setting gives shorter frames, still never shorter than it.
  capFrameRate(199);
  const auto fastStart = std::chrono::steady_clock::now();
  for (int frame = 0; frame < kFrames; ++frame) presentFrame();
  EXPECT_GE(std::chrono::steady_clock::now() - fastStart,
            (kFrames - 1) * std::chrono::nanoseconds(1000000000 / 200));
}

void pushWindowEvent(SDL_WindowEventID what) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = what;
  SDL_PushEvent(&event);
}

// How long presentFrame takes when the window goes away before it and comes
// back from another thread `awayMs` later.
double secondsAwayIn(SDL_WindowEventID away, SDL_WindowEventID back, int awayMs) {
  pushWindowEvent(away);
  std::thread comeBack([=] {
    std::this_thread::sleep_for(std::chrono::milliseconds(awayMs));
    pushWindowEvent(back);  // SDL's event queue takes events from any thread
  });
  const auto start = std::chrono::steady_clock::now();
  presentFrame();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  comeBack.join();
  return seconds;
}

TEST_F(SdlDeviceTest, PresentFrameWaitsWhileTheWindowIsAway) {
  struct Case {
    SDL_WindowEventID away, back;
  };
  const Case cases[] = {
      {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
      {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
      {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.away);
    // A key held when the window goes away counts as let go.
    pushKey(SDL_SCANCODE_SPACE, true);
    pollKeyboard();
    ASSERT_TRUE(keyDown(kKeySpace));
    EXPECT_FALSE(keyReleased(kKeySpace));  // seen down, as the game does
    EXPECT_GE(secondsAwayIn(c.away, c.back, 300), 0.25);
    pollKeyboard();
    EXPECT_FALSE(keyDown(kKeySpace));
    EXPECT_TRUE(keyReleased(kKeySpace));
    // In front again: frames run at the cap.
    const auto start = std::chrono::steady_clock::now();
    presentFrame();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  }
}

TEST_F(SdlDeviceTest, QuitRequestsReachTheHandlerWhileTheWindowIsAway) {
  // Both arrive while presentFrame waits; each reaches the handler there.
  pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  std::thread requests([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    std::raise(SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  });
  presentFrame();
  requests.join();
  EXPECT_EQ(quitCalls, 2);
}

}  // namespace
