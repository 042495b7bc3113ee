// The SDL2 device in a real window on a virtual X server: the picture where
// the letterboxing puts it, every source pixel the same size on screens of
// whole and of fractional scales, the window's title, key presses sent by xdotool
// arriving as key codes, and Alt+Enter switching to an 800x600 window.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/screen.h"
#include "platform/platform.h"
#include "platform/sdl/video_device_sdl.h"

namespace {

// Xvfb at 1280x720: the 800x600 picture scales by 1.2 to 960x720 and sits
// between two black borders 160 pixels wide.
constexpr int kDesktopWidth = 1280;
constexpr int kDesktopHeight = 720;

std::string run(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  pclose(pipe);
  return output;
}

struct XServer {
  pid_t pid = 0;
  std::string display;
};

// Starts Xvfb with one screen of width x height on a display number of its
// own, free of other X servers. pid 0: it could not start.
XServer startXServer(int width, int height) {
  XServer server;
  for (int number = 90 + getpid() % 50; number < 200 && server.pid == 0; ++number) {
    const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
    struct stat info;
    if (stat(lock.c_str(), &info) == 0) continue;
    const std::string name = ":" + std::to_string(number);
    const pid_t child = fork();
    if (child == 0) {
      // The server goes when this test program goes, however it ends, and
      // holds none of its output: ctest waits for that output to close.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
      const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
      // -noreset: the tests of a suite share one server, which would
      // otherwise reset when one test's window closes and turn away the
      // next test's connection while it does.
      execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
             "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    if (child < 0) return server;
    for (int wait = 0; wait < 100; ++wait) {
      if (run("xdpyinfo -display " + name + " >/dev/null 2>&1 && echo up") == "up\n") {
        server.pid = child;
        server.display = name;
        break;
      }
      int status;
      if (waitpid(child, &status, WNOHANG) == child) break;  // Xvfb gave up
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (server.pid == 0 && waitpid(child, nullptr, WNOHANG) == 0) {
      kill(child, SIGTERM);
      waitpid(child, nullptr, 0);
    }
  }
  return server;
}

void stopXServer(XServer& server) {
  if (server.pid > 0) {
    kill(server.pid, SIGTERM);
    waitpid(server.pid, nullptr, 0);
  }
  server.pid = 0;
}

// The platform on the given display, as the game opens it.
void openOn(const std::string& display) {
  setenv("DISPLAY", display.c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setUpPlatform();
  ASSERT_TRUE(openDisplay(800, 600, 16, "Zorvex"));
  capFrameRate(60);
}

class WindowTest : public ::testing::Test {
 protected:
  static pid_t server;
  static std::string display;

  static void SetUpTestSuite() {
    XServer started = startXServer(kDesktopWidth, kDesktopHeight);
    server = started.pid;
    display = started.display;
  }

  static void TearDownTestSuite() {
    if (server > 0) {
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
    }
    server = 0;
  }

  void SetUp() override {
    if (server == 0) GTEST_SKIP() << "Xvfb could not start";
    openOn(display);
  }
  void TearDown() override {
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
  const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

Screenshot takeScreenshot(const std::string& display) {
  Screenshot shot;
  const std::string path = "window_test_" + std::to_string(getpid()) + ".png";
  run("import -display " + display + " -window root png24:" + path + " 2>/dev/null");
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return shot;
  image.format = PNG_FORMAT_RGB;
  shot.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, shot.rgb.data(), 0, nullptr)) {
    shot.width = static_cast<int>(image.width);
    shot.height = static_cast<int>(image.height);
  }
  std::remove(path.c_str());
  return shot;
}

// A picture in which nearly every pixel differs from its neighbours, so that a
// pixel shown in the wrong place or at the wrong size cannot go unnoticed.
uint16_t patternPixel(int x, int y) {
  const uint32_t hash = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
  return static_cast<uint16_t>(hash >> 9);
}
void drawPattern() {
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) backBuffer()[y * kScreenWidth + x] = patternPixel(x, y);
  }
}

// Pixels of the screenshot from (left, top) on that differ by more than 2 in a
// channel from the pattern enlarged `scale` times by whole blocks.
int blocksOffPattern(const Screenshot& shot, int left, int top, int scale) {
  int wrong = 0;
  for (int y = 0; y < kScreenHeight * scale; ++y) {
    for (int x = 0; x < kScreenWidth * scale; ++x) {
      const uint16_t pixel = patternPixel(x / scale, y / scale);
      const int r = pixel >> 11, g = (pixel >> 5) & 63, b = pixel & 31;
      const int expected[3] = {r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2};
      const uint8_t* got = shot.at(left + x, top + y);
      for (int c = 0; c < 3; ++c) {
        if (std::abs(got[c] - expected[c]) > 2) {
          ++wrong;
          break;
        }
      }
    }
  }
  return wrong;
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
    std::system(command.c_str());
    std::set<int> seen;
    bool released = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end && !released) {
      presentFrame();
      pollKeyboard();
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
  std::system(("DISPLAY=" + display + " xdotool key alt+Return >/dev/null 2>&1 &").c_str());
  drawPattern();
  runFrames(700);
  const std::string windowed = xdotool("search --name '^Zorvex$' getwindowgeometry");
  EXPECT_NE(windowed.find("800x600"), std::string::npos) << windowed;
  EXPECT_FALSE(keyDown(28));
  // The window shows the picture pixel for pixel.
  int left = -1, top = -1;
  const size_t position = windowed.find("Position: ");
  ASSERT_NE(position, std::string::npos) << windowed;
  ASSERT_EQ(std::sscanf(windowed.c_str() + position, "Position: %d,%d", &left, &top), 2);
  const Screenshot shot = takeScreenshot(display);
  ASSERT_GE(left, 0);
  ASSERT_GE(top, 0);
  ASSERT_LE(left + kScreenWidth, shot.width);
  ASSERT_LE(top + kScreenHeight, shot.height);
  EXPECT_EQ(blocksOffPattern(shot, left, top, 1), 0);

  std::system(("DISPLAY=" + display + " xdotool key alt+Return >/dev/null 2>&1 &").c_str());
  runFrames(700);
  const std::string again = xdotool("search --name '^Zorvex$' getwindowgeometry");
  EXPECT_NE(again.find(std::to_string(kDesktopWidth) + "x" + std::to_string(kDesktopHeight)),
            std::string::npos)
      << again;
}

// While another window has the focus presentFrame waits: no frame, the audio
// device paused; a signal still reaches the quit handler; the game goes on
// when the focus comes back.
double secondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
double quitSeconds = 0;
bool audioPausedAtQuit = false;

bool anyAudioDeviceIs(SDL_AudioStatus status) {
  for (SDL_AudioDeviceID id = 1; id < 16; ++id) {
    if (SDL_GetAudioDeviceStatus(id) == status) return true;
  }
  return false;
}

TEST_F(WindowTest, NothingAdvancesWhileAnotherWindowHasTheFocus) {
  ASSERT_TRUE(anyAudioDeviceIs(SDL_AUDIO_PLAYING));
  runFrames(300);
  std::string game = xdotool("search --name '^Zorvex$'");
  game = game.substr(0, game.find('\n'));
  ASSERT_NE(game, "");
  xdotool("windowfocus --sync " + game);
  runFrames(200);
  const pid_t other = fork();
  if (other == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    if (!std::freopen("/dev/null", "w", stdout)) _exit(127);
    execlp("xev", "xev", "-geometry", "100x100+0+0", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(other, 0);
  std::string otherWindow = xdotool("search --sync --name '^Event Tester$'");
  otherWindow = otherWindow.substr(0, otherWindow.find('\n'));
  ASSERT_NE(otherWindow, "");
  quitSeconds = 0;
  setQuitHandler([] {
    quitSeconds = secondsNow();
    audioPausedAtQuit = anyAudioDeviceIs(SDL_AUDIO_PAUSED);
  });
  // Away from 0.3 s to about 1.8 s, a SIGTERM at about 1 s.
  const std::string script = "(sleep 0.3; xdotool windowfocus --sync " + otherWindow +
                             "; sleep 0.7; kill -TERM " + std::to_string(getpid()) +
                             "; sleep 0.8; xdotool windowfocus --sync " + game + ")";
  std::system(("DISPLAY=" + display + " sh -c '" + script + "' >/dev/null 2>&1 &").c_str());
  // Until 40 frames after the signal's, however slowly the machine runs.
  std::vector<double> frameEnds;
  const double end = secondsNow() + 15;
  size_t framesAfterQuit = 0;
  while (secondsNow() < end && framesAfterQuit < 40) {
    presentFrame();
    frameEnds.push_back(secondsNow());
    if (quitSeconds != 0) ++framesAfterQuit;
  }
  setQuitHandler(nullptr);
  kill(other, SIGTERM);
  waitpid(other, nullptr, 0);

  // One long wait, the signal handled inside it, frames again afterwards.
  size_t longest = 1;
  for (size_t i = 1; i < frameEnds.size(); ++i) {
    if (frameEnds[i] - frameEnds[i - 1] > frameEnds[longest] - frameEnds[longest - 1]) longest = i;
  }
  ASSERT_GT(frameEnds.size(), 2u);
  EXPECT_GT(frameEnds[longest] - frameEnds[longest - 1], 1.0);
  EXPECT_GT(quitSeconds, frameEnds[longest - 1]);
  EXPECT_LT(quitSeconds, frameEnds[longest]);
  EXPECT_TRUE(audioPausedAtQuit);
  EXPECT_GE(frameEnds.size() - longest, 39u) << "the game did not go on";
  EXPECT_TRUE(anyAudioDeviceIs(SDL_AUDIO_PLAYING));
}

// Fullscreen on other screens, each way of scaling: the way the game picks
// (here, under a software OpenGL, the CPU's) and the renderer's own (the way a
// GPU scales).
class EvenPixelsTest : public ::testing::TestWithParam<SdlScaling> {
 protected:
  XServer server;

  void open(int width, int height) {
    server = startXServer(width, height);
    if (server.pid == 0) GTEST_SKIP() << "Xvfb could not start";
    sdlForceScaling(GetParam());
    openOn(server.display);
  }
  void TearDown() override {
    sdlForceScaling(SdlScaling::kChosen);
    if (server.pid != 0) {
      shutDownPlatform();
      stopXServer(server);
    }
  }
};

TEST_P(EvenPixelsTest, WholeScaleShowsExactSquareBlocks) {
  // 1920x1200 fits the picture exactly twice: 1600x1200 between borders of 160.
  open(1920, 1200);
  drawPattern();
  runFrames(400);
  const Screenshot shot = takeScreenshot(server.display);
  ASSERT_EQ(shot.width, 1920);
  ASSERT_EQ(shot.height, 1200);
  // Xvfb draws OpenGL in software: the game's own choice is the CPU.
  EXPECT_EQ(sdlScalingInUse(), GetParam() == SdlScaling::kChosen ? SdlScaling::kCpu : GetParam());
  EXPECT_EQ(blocksOffPattern(shot, 160, 0, 2), 0);
  for (int y = 0; y < 1200; y += 7) {
    EXPECT_EQ(shot.at(159, y)[1], 0);
    EXPECT_EQ(shot.at(1760, y)[1], 0);
  }
}

TEST_P(EvenPixelsTest, EveryLoneStarCoversTheSameArea) {
  // 1920x1080 fits 1.8 times: 1440x1080 from x = 240. By nearest pixel a
  // star would cover 1, 2 or 4 screen pixels; evenly scaled, each covers
  // 1.8 x 1.8 = 3.24 pixels' worth of light, softened only at its edges.
  open(1920, 1080);
  fillBackBuffer(0, 0, 0);
  struct Star {
    int x, y;
  };
  std::vector<Star> stars;
  // Steps of 7 and 9 pixels meet every phase of the scale's 5-pixel pattern.
  for (int y = 4; y < kScreenHeight - 4; y += 9) {
    for (int x = 4; x < kScreenWidth - 4; x += 7) stars.push_back({x, y});
  }
  for (const Star& star : stars) backBuffer()[star.y * kScreenWidth + star.x] = 0xFFFF;
  runFrames(400);
  const Screenshot shot = takeScreenshot(server.display);
  ASSERT_EQ(shot.width, 1920);
  ASSERT_EQ(shot.height, 1080);

  const bool cpu = sdlScalingInUse() == SdlScaling::kCpu;
  double least = 1e9, most = 0;
  for (const Star& star : stars) {
    // Every screen pixel that shows any of the star: its own 1.8-pixel square
    // and one pixel around it.
    const int left = 240 + star.x * 9 / 5 - 1, right = 240 + ((star.x + 1) * 9 + 4) / 5 + 1;
    const int top = star.y * 9 / 5 - 1, bottom = ((star.y + 1) * 9 + 4) / 5 + 1;
    double area = 0;
    std::set<int> litColumns, litRows;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        const uint8_t* got = shot.at(x, y);
        area += got[1] / 255.0;
        if (got[1] > 2) {
          litColumns.insert(x);
          litRows.insert(y);
        }
      }
    }
    least = std::min(least, area);
    most = std::max(most, area);
    // The edges soften by at most one screen pixel: 3 columns and rows at
    // most (the renderer's linear filter may reach a fourth, faintly).
    EXPECT_LE(litColumns.size(), cpu ? 3u : 4u) << star.x << "," << star.y;
    EXPECT_LE(litRows.size(), cpu ? 3u : 4u) << star.x << "," << star.y;
  }
  // Within 1 % (rounding) on the CPU; the renderer's linear filter samples a
  // star at steps of 1.11 enlarged pixels, which moves its sum a few percent.
  const double tolerance = cpu ? 0.01 : 0.05;
  EXPECT_NEAR(least, 3.24, 3.24 * tolerance);
  EXPECT_NEAR(most, 3.24, 3.24 * tolerance);
}

INSTANTIATE_TEST_SUITE_P(Scaling, EvenPixelsTest,
                         ::testing::Values(SdlScaling::kChosen, SdlScaling::kRenderer),
                         [](const auto& info) {
                           return info.param == SdlScaling::kChosen ? std::string("Chosen")
                                                                    : std::string("Renderer");
                         });

}  // namespace
