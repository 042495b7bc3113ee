// Start-up and the exit path.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/flow.h"
#include "game/assets.h"
#include "game/game_state.h"
#include "game/playfield.h"
#include "pack/extract_pack.h"
#include "pack/pack_reader.h"
#include "platform/platform.h"

namespace {

bool (*beforeExitHook)() = nullptr;

// How long a game waits for another one started from the same folder to
// finish with the working files before it goes on without the lock.
constexpr int kLockWaitMs = 10000;

void FillStarfield() {
  // x, then y, then speed for each star: the order of the random draws matters.
  for (int i = 1; i <= 199; ++i) {
    gameState.starX[i] = random(kStarRight - kStarLeft) + kStarLeft;
    gameState.starY[i] = random(kPlayfieldBottom - kPlayfieldTop) + kPlayfieldTop;
    gameState.starSpeed[i] = random(6) + 1;
  }
}

// Set by a load that failed: the game goes on without some of its pictures
// or sound.
bool assetMissing = false;

// The game tests no result; a failed load only gets its line on stderr (and
// counts for the message box at the end of the start-up).
void ReportLoadFailure(const char* workingFile) {
  reportFailure(programDirectory() + workingFile, lastFailure());
  assetMissing = true;
}

// A player who started the game from a menu sees nothing of stderr: a start
// without some of the pictures or sound is also told in a message box, once,
// with every line printed so far (the reasons come before the failed loads).
void ShowMissingAssets() {
  if (!assetMissing) return;
  const std::string text =
      "Zorvex started without some of its pictures or sound:\n\n" + reportedFailures();
  showFailureMessage("Zorvex: files missing", text.c_str());
}

void LoadSounds() {
  bool reported = false;  // the four loads read one file: one line is enough
  for (const SoundSetting& sound : kSounds) {
    if (!loadSample(sound.number, "s1.wav") && !reported) {
      ReportLoadFailure("s1.wav");
      reported = true;
    }
    setSampleRate(sound.number, sound.hz);
    if (sound.number == kConfirmSound) setSampleVolume(kConfirmSound, kConfirmVolume);
  }
  removeFile("s1.wav");
}

void LoadSprites() {
  // The sprites are cut from the back buffer, not from the loaded image.
  if (!loadBitmapSprite(kSheetSprite, "grafik.bmp", kPlainMode)) ReportLoadFailure("grafik.bmp");
  blitSprite(kSheetSprite, 0, 0);
  for (const SpriteCut& cut : kSpriteCuts) {
    captureSprite(cut.number, cut.x, 0, kSpriteSize, kSpriteSize, kTextureMode);
  }
  removeFile("grafik.bmp");
  for (const SpriteCut& cut : kSpriteCuts) sprite3DFromSprite(cut.number, cut.number);
}

void LoadFont() {
  if (!loadBitmapSprite(kFontStripSprite, "font.bmp", kPlainMode)) ReportLoadFailure("font.bmp");
  blitSprite(kFontStripSprite, 0, 0);
  for (int i = 0; i < kGlyphCount; ++i) {
    captureSprite(kFirstGlyph + i, kGlyphSize * i, 0, kGlyphSize, kGlyphSize, kTextureMode);
  }
  removeFile("font.bmp");
  for (int i = 0; i < kGlyphCount; ++i) sprite3DFromSprite(kFirstGlyph + i, kFirstGlyph + i);
}

}  // namespace

void setBeforeExitHook(bool (*hook)()) {
  beforeExitHook = hook;
}

void FindProgramDirectoryOrExit() {
  // Without it the working files would land in whatever directory is current,
  // over the player's own files of those names: stop before touching any.
  if (findProgramDirectory()) return;
  std::fprintf(stderr, "zorvex: cannot find the program directory: %s\n", lastFailure());
  std::exit(1);
}

void StartUp() {
  gameState = GameState{};
  FindProgramDirectoryOrExit();
  setUpPlatform();
  setQuitHandler(ExitGame);

  // The marker is looked up in the directory the game was started from: no
  // pack has been opened yet, and opening one moves to the program directory.
  if (openFileForReading(0, "midas11.dll")) {
    closeFileSlot(0);
    startMusicPlayer();
    gameState.musicAvailable = 1;
  }

  FillStarfield();

  // From the first extraction to the last removal of a working file, another
  // game started from the same folder would delete or rewrite the files this
  // one is loading: it waits for this lock (without it, after the wait, the
  // game goes on as it would alone).
  const bool locked = lockProgramDirectory(kLockWaitMs);
  if (!locked) reportFailure(programDirectory(), lastFailure());

  ExtractPack("1", "game.mod");
  ExtractPack("2", "grafik.bmp");
  ExtractPack("3", "font.bmp");
  ExtractPack("4", "s1.wav");

  // Without music the module stays on disk, unloaded.
  if (gameState.musicAvailable == 1) {
    if (!loadTrackerModule(kMusicModule, "game.mod")) ReportLoadFailure("game.mod");
    removeFile("game.mod");
  }

  openDisplay(kScreenWidth, kScreenHeight, 16, "Zorvex");
  capFrameRate(60);

  LoadSounds();
  LoadSprites();
  fillBackBuffer(0, 0, 0);  // so that the font strip is drawn over black
  LoadFont();
  if (locked) unlockProgramDirectory();
  setSprite3DFiltering(1);
  ShowMissingAssets();

  // The back buffer is not cleared again: the first frame shown is the font
  // strip over black.
  TitleEntry();
}

void ExitGame() {
  const bool hookOk = !beforeExitHook || beforeExitHook();
  shutDownPlatform(closePack);
  gameState = GameState{};  // the lists' memory goes back before the process ends
  std::exit(hookOk ? 0 : 1);
}
