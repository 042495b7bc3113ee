#include "render/glyph_text.h"

#include "platform/platform.h"

void DrawGlyphText(const char* text, int32_t x, int32_t y, int32_t glyphWidth,
                   int32_t glyphHeight, int32_t alpha) {
  // The position index starts at 1: the cell in front of the first character
  // stays empty, and the callers' coordinates count on it.
  int32_t i = 1;
  for (const char* p = text; *p != '\0'; ++p, ++i) {
    const int c = static_cast<unsigned char>(*p);
    setSprite3DSize(c, glyphWidth, glyphHeight);
    drawSprite3D(c, x + i * glyphWidth, y, alpha);
  }
}
