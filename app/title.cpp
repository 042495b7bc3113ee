// The title screen: pages, menu, decorative bars.
#include <cmath>

#include "app/flow.h"
#include "game/assets.h"
#include "game/game_state.h"
#include "platform/platform.h"
#include "render/background.h"
#include "render/glyph_text.h"

namespace {

// One line of a title page, drawn only while its page equals gameState.titlePage; width and height
// are the glyph size handed to DrawGlyphText.
struct PageText {
  int page;
  const char* text;
  int x, y, width, height;
};

// Texts are drawn in table order; ':' stands between words.
constexpr PageText kPageTexts[] = {
    {1, "MORVANTIK", 130, 120, 50, 50},
    {1, "PRESENTS", 300, 190, 20, 20},
    {1, "DA:ZORVEX:32K", 110, 220, 40, 40},
    {2, "CREDITZ", 50, 120, 40, 40},
    {2, "CODE:GFX:AND:SFX:BY:MORVANTIK", 100, 200, 20, 20},
    {2, "GREAT:MODULE:BY:KELTO:OF:VELUMAR", 90, 230, 20, 20},
    {2, "COMPO:FOR:40K:INTRO::VAXO", 240, 260, 12, 12},
    {3, "GREETZ", 50, 120, 40, 40},
    {3, "FLY:TO::ALL:GRIMBLETON", 100, 180, 20, 20},
    {3, "ALL:OUR:FRIENDS:AND:CONTACTS", 100, 210, 20, 20},
    {3, "ALL:32KB:GAMEMAKER", 100, 240, 20, 20},
    {3, "AND:TO:YOU:", 100, 270, 20, 20},
    {4, "ABOUT", 50, 120, 40, 40},
    {4, "8:MINUTES:MOD:SOUND", 100, 200, 20, 20},
    {4, "100:KB:GFX::38:KB:EXE:FILE", 100, 230, 20, 20},
    {4, "32KB:IS:TO:MUCH:FOR:THIS::I:KNOW", 150, 260, 12, 12},
    {4, "NEEDS:MIDAS11:DLL", 500, 200, 12, 12},
};

struct MenuEntry {
  const char* text;
  int x, y;
};
// Entry n of the menu sits at index n - 1, so the order here must match the MenuChoice numbers.
constexpr MenuEntry kMenu[] = {
    {"START", 340, 320}, {"CREDITZ", 320, 350}, {"GREETZ", 330, 380},
    {"ABOUT", 340, 410}, {"EXIT", 350, 440},
};
constexpr int kMenuGlyphSize = 20;
constexpr int kHighlightAlpha = kOpaque;
constexpr int kDimAlpha = 125;

// Credits, greetings and about carry the same numbers as the pages 2 to 4 of kPageTexts, which
// lets a choice stand directly for a page.
enum MenuChoice { kStart = 1, kCredits = 2, kGreetings = 3, kAbout = 4, kExit = 5 };

constexpr int kLeftBarsX = 130;
constexpr int kRightBarsX = 510;
constexpr int kBarSpacing = 40;
constexpr int kBarWidth = 20;
constexpr int kBarBottom = 470;
constexpr int kBarMaxHeight = 140;

// Draws four bars 40 apart from firstX, each with a fresh height from random(140) standing on y =
// 470; firstX 130 puts them at 130, 170, 210 and 250.
void DrawBarGroup(int firstX) {
  for (int i = 0; i < 4; ++i) {
    gameState.barHeight = random(kBarMaxHeight);
    DrawGlyphText("I", firstX + kBarSpacing * i, kBarBottom - gameState.barHeight, kBarWidth,
                  gameState.barHeight, kOpaque);
  }
}

void DrawPage() {
  for (const PageText& line : kPageTexts) {
    if (line.page == gameState.titlePage) {
      DrawGlyphText(line.text, line.x, line.y, line.width, line.height, kOpaque);
    }
  }
}

void DrawMenu() {
  for (int entry = 1; entry <= 5; ++entry) {
    const MenuEntry& item = kMenu[entry - 1];
    // Only the selected entry is drawn fully opaque; the other four use alpha 125.
    const int alpha = entry == gameState.menuSelection ? kHighlightAlpha : kDimAlpha;
    DrawGlyphText(item.text, item.x, item.y, kMenuGlyphSize, kMenuGlyphSize, alpha);
  }
}

// The wobble only advances on title frames; the enemies of a game are all
// drawn with the offset the title screen left behind.
void AdvanceWobble() {
  gameState.wobblePhase = gameState.wobblePhase + 1.0f;
  // The phase climbs by whole steps from 0, so it meets exactly 360 and wraps back to 0.
  if (gameState.wobblePhase == 360.0f) gameState.wobblePhase = 0.0f;
  // The phase is taken as radians, on purpose: the sine jumps to and fro.
  gameState.wobbleSine = static_cast<float>(std::sin(static_cast<double>(gameState.wobblePhase)));
}

}  // namespace

// Restarts the music when it is available and shows page 1 with Start selected.
void TitleEntry() {
  if (gameState.musicAvailable == 1) {
    restartMusic(kMusicModule);
    setTrackerVolume(kMusicModule, 100);
  }
  gameState.menuSelection = kStart;
  gameState.titlePage = 1;
  activeScreen = Screen::Title;
}

void TitleFrame() {
  presentFrame();
  fillBackBuffer(0, 0, 0);
  DrawBackground();
  AdvanceWobble();

  if (beginSprite3DPass()) {
    DrawBarGroup(kLeftBarsX);
    DrawBarGroup(kRightBarsX);
    DrawPage();
    DrawMenu();
    endSprite3DPass();
  }

  // The snapshot is taken before the key tests, so they see only this frame's releases.
  pollKeyboard();
  // Up is applied before Down when both are let go in the same frame.
  if (keyReleased(kKeyUp) && gameState.menuSelection > kStart) gameState.menuSelection -= 1;
  if (keyReleased(kKeyDown) && gameState.menuSelection < kExit) gameState.menuSelection += 1;
  if (keyReleased(kKeySpace)) {
    // The confirm sound starts before the choice is acted on, Exit included.
    startSample(kConfirmSound, true);
    switch (gameState.menuSelection) {
      case kStart:
        GameStart();
        break;
      case kCredits:
      case kGreetings:
      case kAbout:
        // A page is chosen by copying the menu number, e.g. Greetings (3) shows the page 3 texts.
        gameState.titlePage = gameState.menuSelection;
        break;
      case kExit:
        // ExitGame never returns, so no break follows it.
        ExitGame();
    }
  }
}
