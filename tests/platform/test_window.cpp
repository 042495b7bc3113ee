// The SDL2 device in a real window on a virtual X server: the picture where
// the letterboxing puts it, the window's title, key presses sent by xdotool
// arriving as key codes, and Alt+Enter switching to an 800x600 window.
#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace {

// Xvfb at 1280x720: the 800x600 picture scales by 1.2 to 960x720 and sits
// between two black borders 160 pixels wide.
constexpr int kDesktopWidth = 1280;
// The screenshot is checked against these sizes, and the probes below place the picture at x = 160
// + 1.2 * picture x and y = 1.2 * picture y.
constexpr int kDesktopHeight = 720;

// Returns the command's standard output, or an empty string if popen fails; the exit status from
// pclose is dropped, so callers judge success only by the text printed, such as "up\n".
std::string run(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  pclose(pipe);
  return output;
}

// One Xvfb serves every test in the suite through the static server and display, and each test
// opens its own platform window on it.
class WindowTest : public ::testing::Test {
 protected:
  // Process id of the running Xvfb; 0 means none, which ends the search loop once set and makes
  // SetUp skip.
  static pid_t server;
  static std::string display;

  // The start number depends on the pid so that runs in parallel tend to try different displays:
  // pid 1234 gives 1234 % 50 = 34, so the search starts at :124. A display whose lock file exists
  // is passed over.
  static void SetUpTestSuite() {
    // A display number of our own, free of other X servers.
    for (int number = 90 + getpid() % 50; number < 200 && server == 0; ++number) {
      const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
      struct stat info;
      if (stat(lock.c_str(), &info) == 0) continue;
      const std::string name = ":" + std::to_string(number);
      const pid_t child = fork();
      // In the child, execlp replaces the process; _exit(127) is reached only if the exec fails,
      // and _exit skips the parent's atexit handlers and stdio buffers copied by fork.
      if (child == 0) {
        const std::string screen =
            std::to_string(kDesktopWidth) + "x" + std::to_string(kDesktopHeight) + "x24";
        execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
      }
      // If fork fails, the search stops with server still 0, so every test is skipped.
      if (child < 0) return;
      // Up to 100 polls 50 ms apart, about five seconds, until xdpyinfo can reach the new server.
      for (int wait = 0; wait < 100; ++wait) {
        if (run("xdpyinfo -display " + name + " >/dev/null 2>&1 && echo up") == "up\n") {
          server = child;
          display = name;
          break;
        }
        int status;
        // Xvfb exited on its own, for example because the display was taken, so the next number is
        // tried.
        if (waitpid(child, &status, WNOHANG) == child) break;  // Xvfb gave up
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      // The wait ran out while Xvfb still runs: it is stopped and reaped before the next number,
      // leaving no stray server.
      if (server == 0 && waitpid(child, nullptr, WNOHANG) == 0) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
      }
    }
  }

  static void TearDownTestSuite() {
    if (server > 0) {
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
    }
    server = 0;
  }

  // DISPLAY points at our server, and WAYLAND_DISPLAY and SDL_VIDEODRIVER are cleared so that
  // neither steers SDL elsewhere; audio goes to SDL's dummy driver.
  void SetUp() override {
    if (server == 0) GTEST_SKIP() << "Xvfb could not start";
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setUpPlatform();
    ASSERT_TRUE(openDisplay(800, 600, 16, "Zorvex"));
    capFrameRate(60);
  }
  void TearDown() override {
    // A skipped SetUp never called setUpPlatform, so there is nothing to shut down then.
    if (server != 0) shutDownPlatform();
  }

  std::string xdotool(const std::string& arguments) {
    return run("DISPLAY=" + display + " xdotool " + arguments + " 2>/dev/null");
  }
};
pid_t WindowTest::server = 0;
std::string WindowTest::display;

// Runs frames for about `ms` milliseconds so that the window handles events.
void runFrames(int ms) {
  // Busy loop of frames; presentFrame is capped at 60 per second by SetUp, and pollKeyboard lets
  // the window handle its events.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    presentFrame();
    pollKeyboard();
  }
}

struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  // Three bytes per pixel, computed in size_t: (360 * 1280 + 640) * 3 = 1384320 for the desktop
  // centre.
  const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// ImageMagick's import saves the root window as a PNG named by the pid, read back with libpng's
// simplified API; on any failure width and height stay 0, so the size assertions fail.
Screenshot takeScreenshot(const std::string& display) {
  Screenshot shot;
  const std::string path = "window_test_" + std::to_string(getpid()) + ".png";
  run("import -display " + display + " -window root png24:" + path + " 2>/dev/null");
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return shot;
  image.format = PNG_FORMAT_RGB;
  // The buffer is sized after the format is set to RGB, so it holds three bytes per pixel.
  shot.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, shot.rgb.data(), 0, nullptr)) {
    shot.width = static_cast<int>(image.width);
    shot.height = static_cast<int>(image.height);
  }
  std::remove(path.c_str());
  return shot;
}

TEST_F(WindowTest, PictureIsLetterboxedInAFullscreenWindow) {
  // Left half red, right half blue, a green square in the middle.
  fillBackBuffer(255, 0, 0);
  drawBox(400, 0, 400, 600, Colour{0, 0, 255});
  drawBox(350, 250, 100, 100, Colour{0, 255, 0});
  runFrames(500);
  EXPECT_NE(xdotool("search --name '^Zorvex$'"), "");

  const Screenshot shot = takeScreenshot(display);
  ASSERT_EQ(shot.width, kDesktopWidth);
  ASSERT_EQ(shot.height, kDesktopHeight);
  struct Probe {
    int x, y;  // desktop pixel
    int red, green, blue;
  };
  // The square, picture x 350..449, covers desktop x 580..699: 512 is red to its left and 588
  // inside it. Desktop x 636 and 644 map to picture x 396.7 and 403.3, either side of the red and
  // blue split.
  const Probe probes[] = {
      {5, 360, 0, 0, 0},           {155, 10, 0, 0, 0},     // left border
      {1125, 360, 0, 0, 0},        {1275, 700, 0, 0, 0},   // right border
      {163, 3, 255, 0, 0},         {163, 716, 255, 0, 0},  // picture corners
      {636, 360 - 100, 255, 0, 0}, {644, 360 - 100, 0, 0, 255},
      {1116, 716, 0, 0, 255},      {640, 360, 0, 255, 0},  // the square
      {160 + 352, 360, 255, 0, 0}, {160 + 428, 360, 0, 255, 0},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(testing::Message() << "at " << p.x << "," << p.y);
    const uint8_t* got = shot.at(p.x, p.y);
    EXPECT_NEAR(got[0], p.red, 2);
    EXPECT_NEAR(got[1], p.green, 2);
    EXPECT_NEAR(got[2], p.blue, 2);
  }
}

TEST_F(WindowTest, KeysFromXdotoolArriveAsCodes) {
  runFrames(300);
  // --sync waits until the window has focus, so the keys sent next go to it.
  xdotool("search --name '^Zorvex$' windowfocus --sync");
  struct Key {
    const char* name;
    int code;
  };
  const Key keys[] = {
      {"Up", kKeyUp},       {"Down", kKeyDown},     {"Left", kKeyLeft}, {"Right", kKeyRight},
      {"space", kKeySpace}, {"Escape", kKeyEscape}, {"a", 30},          {"Return", 28}};
  for (const Key& key : keys) {
    SCOPED_TRACE(key.name);
    // Each key held about 100 ms, sent while the frames run.
    const std::string command = "DISPLAY=" + display + " xdotool keydown " + key.name +
                                " sleep 0.1 keyup " + key.name + " >/dev/null 2>&1 &";
    // Sent in the background so frames keep running while xdotool holds the key; the loop ends at
    // the release or after three seconds.
    std::system(command.c_str());
    std::set<int> seen;
    bool released = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end && !released) {
      presentFrame();
      pollKeyboard();
      // Every code is checked each frame, so any other key reported makes seen differ from the
      // single expected code.
      for (int code = 0; code < kKeyCount; ++code) {
        if (keyDown(code)) seen.insert(code);
      }
      released = keyReleased(key.code);
    }
    EXPECT_EQ(seen, std::set<int>{key.code});
    EXPECT_TRUE(released);
  }
}

TEST_F(WindowTest, AltEnterSwitchesToAnOrdinaryWindowAndBack) {
  runFrames(300);
  xdotool("search --name '^Zorvex$' windowfocus --sync");
  const std::string before = xdotool("search --name '^Zorvex$' getwindowgeometry");
  EXPECT_NE(before.find(std::to_string(kDesktopWidth) + "x" + std::to_string(kDesktopHeight)),
            std::string::npos)
      << before;
  // The toggle is sent in the background and 700 ms of frames give the window time to handle it;
  // keyDown(28) then shows that Return pressed with Alt never reached the game.
  std::system(("DISPLAY=" + display + " xdotool key alt+Return >/dev/null 2>&1 &").c_str());
  runFrames(700);
  const std::string windowed = xdotool("search --name '^Zorvex$' getwindowgeometry");
  EXPECT_NE(windowed.find("800x600"), std::string::npos) << windowed;
  EXPECT_FALSE(keyDown(28));

  std::system(("DISPLAY=" + display + " xdotool key alt+Return >/dev/null 2>&1 &").c_str());
  runFrames(700);
  const std::string again = xdotool("search --name '^Zorvex$' getwindowgeometry");
  EXPECT_NE(again.find(std::to_string(kDesktopWidth) + "x" + std::to_string(kDesktopHeight)),
            std::string::npos)
      << again;
}

}  // namespace
