#pragma once

#include <cstdint>

// Draws text in one line with the font glyphs (3D sprites 48..90, numbered by
// character code). The first character's cell starts one glyph width right of
// x; cells abut. A character without a glyph leaves its cell empty. Runs only
// inside an open 3D-sprite pass. Each glyph keeps the size last set for it.
void DrawGlyphText(const char* text, int32_t x, int32_t y, int32_t glyphWidth,
                   int32_t glyphHeight, int32_t alpha);
