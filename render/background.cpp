#include "render/background.h"

#include "game/game_state.h"
#include "platform/platform.h"

namespace {
constexpr Colour kBandColour{0, 0, 40};
constexpr Colour kBorderColour{200, 0, 240};
constexpr int kStarGrey = 200;
constexpr int kFirstStar = 1;
constexpr int kLastStar = 199;
}  // namespace

void DrawBackground() {
  // Column 0 stays black: the band and lines start at x = 1.
  beginDrawing();
  drawBox(1, 100, 799, 400, kBandColour);
  drawLine(1, 100, 799, 100, kBorderColour);
  drawLine(1, 500, 799, 500, kBorderColour);
  setDrawingColour(kStarGrey, kStarGrey, kStarGrey);
  for (int i = kFirstStar; i <= kLastStar; ++i) {
    gameState.starX[i] -= gameState.starSpeed[i];
    // A wrapped star waits one frame just beyond the right edge, unseen.
    if (gameState.starX[i] < 10) gameState.starX[i] = 800;
    plotPixel(gameState.starX[i], gameState.starY[i]);
  }
  endDrawing();
}
