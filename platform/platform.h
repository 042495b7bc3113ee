// The operations the game uses to draw, read keys, make sound and touch files.
//
// Plain procedures over numbered objects. Every operation first checks its
// number: a number out of range, or one whose object was never created, makes
// the call return at once (false / 0 where there is a result). The game never
// tests a result; tools and tests may.
//
// One shared core implements everything that is not a device. The window, the
// event pump, frame pacing and the audio device come from one of three back
// ends chosen at link time: zorvex_platform_sdl (the game on the desktop),
// zorvex_platform_headless (tests, tools, benchmarks; see headless.h) or
// zorvex_platform_web (the game in the browser, built by web.sh).
#pragma once

#include <cstdint>
#include <string>

// ---------------------------------------------------------------- set-up

// Sets up the layers in this order: memory, 2D drawing, files, random numbers
// (seeded once from the millisecond tick count), screen and sprites, 3D
// sprites, keyboard, sound effects. With the SDL back end, a machine without a
// usable display ends the process here: one line on stderr, exit status 1.
void setUpPlatform();

// Ends the layers in this order: files (every open file slot closed),
// keyboard, module player (module freed, playback stopped if it was started),
// packs (closeOpenPack, when given: the pack reader lives above this layer),
// sound effects, screen and sprites, 3D sprites, memory.
void shutDownPlatform(void (*closeOpenPack)() = nullptr);

// Called when the player closes the window or the process gets SIGINT or
// SIGTERM. The game installs its exit path here. The handler is called from
// presentFrame or pollKeyboard on the game thread, never from a signal handler.
void setQuitHandler(void (*handler)());

// Milliseconds of the monotonic clock, which counts from boot (as the tick
// count the game was made for does) and wraps at 2^32; differs from run to run.
uint32_t tickCountMs();

// ---------------------------------------------------------------- screen

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

// Opens the 800x600 16-bit (5-6-5) display with the given window title.
bool openDisplay(int width, int height, int bitsPerPixel, const char* title);
// Presented frames are at least 1/(fps + 1) s apart.
void capFrameRate(int fps);
// Shows the back buffer (in step with the retrace where the driver offers it),
// then holds the frame cap.
void presentFrame();
void fillBackBuffer(int red, int green, int blue);

// ---------------------------------------------------------------- sprites

enum SpriteMode { kPlainMode = 0, kTextureMode = 1 };
constexpr int kMaxSprites = 256;  // sprite and 3D-sprite numbers 0..255

// Loads a BMP file as sprite n, converted to the screen format.
bool loadBitmapSprite(int n, const char* fileName, int mode);
// Copies sprite n opaquely onto the back buffer with its top left at (x, y).
void blitSprite(int n, int x, int y);
// Makes sprite n from a rectangle of the back buffer; black is transparent.
bool captureSprite(int n, int x, int y, int width, int height, int mode);
// True when the two sprites' 2D images, with top-left corners at the given
// points, share a screen pixel that is non-black in both. Rectangles that only
// touch along an edge do not collide; a number without an image gives false.
bool spritesCollide(int a, int xA, int yA, int b, int xB, int yB);

// ---------------------------------------------------------------- 3D sprites

// Makes 3D sprite n3d from sprite n (same image; size = image size, angle 0).
bool sprite3DFromSprite(int n3d, int nSprite);
// 1: bilinear when drawn larger than the image; 0: nearest pixel.
void setSprite3DFiltering(int quality);
bool beginSprite3DPass();
void endSprite3DPass();
// Drawn size of the quad, upright; 0 or less in either direction draws nothing.
void setSprite3DSize(int n, int width, int height);
// Absolute angle in whole degrees, clockwise on screen about the quad centre.
void setSprite3DAngle(int n, int degrees);
// Top-left corner of the (unturned) quad at (x, y). Black texels never change
// the screen; the others give colour * a + screen * (1 - a), a = alpha / 255.
void drawSprite3D(int n, int x, int y, int alpha);
constexpr int kOpaque = 255;  // the alpha that covers the screen where the texel is not black

// ---------------------------------------------------------------- 2D drawing

struct Colour {
  uint8_t red, green, blue;
};

bool beginDrawing();
void endDrawing();
// Fills x..x+width-1, y..y+height-1; the colour stays current afterwards.
void drawBox(int x, int y, int width, int height, Colour colour);
// Both end points included; the colour stays current afterwards.
void drawLine(int x1, int y1, int x2, int y2, Colour colour);
void setDrawingColour(int red, int green, int blue);
// A pixel outside the screen is not drawn.
void plotPixel(int x, int y);

// ---------------------------------------------------------------- keyboard

// Key codes: DirectInput keyboard scan codes.
constexpr int kKeyEscape = 1;
constexpr int kKeySpace = 57;
constexpr int kKeyUp = 200;
constexpr int kKeyLeft = 203;
constexpr int kKeyRight = 205;
constexpr int kKeyDown = 208;
constexpr int kKeyCount = 256;

// Takes the keyboard snapshot that keyDown and keyReleased read.
void pollKeyboard();
bool keyDown(int code);
// Per-key flag: a call that sees the key down sets the flag and returns false;
// a call that sees it up returns the flag and clears it.
bool keyReleased(int code);

// ---------------------------------------------------------------- sound

constexpr int kMaxSounds = 16;

bool loadSample(int n, const char* fileName);
// Playback frequency, 1000..90000 Hz: pitch and length follow it.
void setSampleRate(int n, int hz);
// 0..100, linear in amplitude; 100 until set.
void setSampleVolume(int n, int volume);
// Restarts sound n from its beginning (once: play it once).
void startSample(int n, bool once);

// ---------------------------------------------------------------- music

bool startMusicPlayer();
bool loadTrackerModule(int n, const char* fileName);
// Stops whatever module plays and starts module n from its very beginning,
// looping for ever.
void restartMusic(int n);
void setTrackerVolume(int n, int volume);  // 0..100

// ---------------------------------------------------------------- files

constexpr int kMaxFileSlots = 8;

// The largest file the game takes as an asset: a pack member, a module, a
// bitmap or a sample. Far above anything the game ships (the largest is a few
// hundred KiB), and small enough that a damaged or hostile size field cannot
// make the game allocate or write gigabytes.
constexpr uint32_t kMaxAssetBytes = 64u << 20;

// Opens an existing file for sequential reading under slot number. The open
// never blocks, and only a regular file opens: a FIFO, a device or a directory
// counts as missing (lastFailure says why).
bool openFileForReading(int slot, const char* fileName);
// Reads up to length bytes from the file of that slot; returns how many came.
int64_t readFromFileSlot(int slot, void* buffer, int64_t length);
// Makes a new file under slot number and makes it the current file; on
// failure there is no current file. Whatever stands at the name (an old file,
// a symbolic or hard link, a FIFO, a device) is removed first and the file is
// created exclusively without following links, so nothing outside is ever
// written through the name. A directory at the name is left alone: the call
// fails. On Windows a symbolic link or junction is left alone too (the call
// fails): removing one through Windows' calls may remove what it points to.
bool createFileForWriting(int slot, const char* fileName);
// Writes to the current file; nothing without one, with a null address or a
// length of 0 or less. False only when a write fails (lastFailure says why).
bool writeToCurrentFile(const void* data, int64_t length);
void closeFileSlot(int slot);
bool removeFile(const char* fileName);

// Finds the directory of the running executable and holds it open for the
// rest of the run, so that it can be entered and locked later whatever
// happens to its path. False when it cannot be found or opened (/proc not
// mounted, a path beyond the system's limit); lastFailure says why. On
// Windows the path comes from GetModuleFileNameW.
bool findProgramDirectory();
// The directory of the running executable with its trailing separator ('/';
// '\\' on Windows), in UTF-8: the one findProgramDirectory holds, else as
// found now; empty when unknown.
std::string programDirectory();
// Makes the program directory the current directory. False, leaving the
// current directory as it was, when it cannot be found or entered.
bool enterProgramDirectory();
bool setCurrentDirectory(const std::string& path);
// Takes an exclusive advisory lock on the program directory itself (flock on
// its descriptor; on Windows a mutex named after the directory's identity: no
// file is left behind and the end of the process releases it), waiting up to
// waitMs for another holder. False when the lock is not
// had; the caller then goes on without it.
bool lockProgramDirectory(int waitMs);
void unlockProgramDirectory();

// Why the last failed file operation or load failed, in a few words ("No such
// file or directory", "not a regular file"), for messages.
const char* lastFailure();
// One line on stderr: "zorvex: WHAT: CAUSE". The game stays silent on screen;
// this explains a failure to a player who started it from a terminal.
void reportFailure(const std::string& what, const char* cause);
// Turns the lines of reportFailure off (fuzzers) or on again (the default).
void setFailureReports(bool on);
// Every line reportFailure has printed so far, in order.
std::string reportedFailures();

// Shows a failure to a player who started the game from a menu and cannot see
// stderr: a message box with the title, the text and an OK button (over the
// game's window when it is open), returning once it is dismissed. The SDL
// device shows it; the headless device does nothing, so that tests and tools
// never wait for a player.
void showFailureMessage(const char* title, const char* text);

// ---------------------------------------------------------------- random

// A uniform integer from 0 to n inclusive.
int32_t random(int32_t n);
