/*
 * Draws the background inside one beginDrawing/endDrawing bracket. First comes a filled band over
 * the playfield, then one border line at its top row and one at its bottom row. Last come the
 * stars, each moved left by its own speed and plotted in grey.
 */
#include "render/background.h"

#include "game/game_state.h"
#include "game/playfield.h"
#include "platform/platform.h"

namespace {
constexpr Colour kBandColour{0, 0, 40};
constexpr Colour kBorderColour{200, 0, 240};
constexpr int kStarGrey = 200;
constexpr int kFirstStar = 1;
constexpr int kLastStar = 199;
}  // namespace

void DrawBackground() {
  beginDrawing();
  drawBox(kPlayfieldLeft, kPlayfieldTop, kPlayfieldRight, kPlayfieldBottom - kPlayfieldTop,
          kBandColour);
  drawLine(kPlayfieldLeft, kPlayfieldTop, kPlayfieldRight, kPlayfieldTop, kBorderColour);
  drawLine(kPlayfieldLeft, kPlayfieldBottom, kPlayfieldRight, kPlayfieldBottom, kBorderColour);
  setDrawingColour(kStarGrey, kStarGrey, kStarGrey);
  // Slot 0 is skipped, so only indices 1 to 199 move and are drawn.
  for (int i = kFirstStar; i <= kLastStar; ++i) {
    gameState.starX[i] -= gameState.starSpeed[i];
    // A star left of kStarLeft jumps to kStarWrapX and is plotted there in the same frame; its row
    // stays as it was.
    if (gameState.starX[i] < kStarLeft) gameState.starX[i] = kStarWrapX;
    plotPixel(gameState.starX[i], gameState.starY[i]);
  }
  endDrawing();
}
