// gen_sprites SOURCE OUTPUT.bmp
//
// Builds the sprite sheet from its text source: a "sheet WIDTH HEIGHT"
// directive and one "image NAME 32 32 X Y" block per sprite. The game cuts
// its sprites at fixed rectangles, some of which overlap their neighbours, so
// an image may only colour pixels that no other image's rectangle covers;
// anything else would show up inside the neighbour's cut and is refused.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/assetgen/lib/bmp.h"
#include "tools/assetgen/lib/text_art.h"

using namespace zorvex::assetgen;

namespace {

struct Placed {
  const ArtBlock* block;
  Image image;
  int x;
  int y;
  bool covers(int px, int py) const {
    return px >= x && py >= y && px < x + image.width && py < y + image.height;
  }
};

int die(const std::string& message) {
  std::fprintf(stderr, "gen_sprites: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return die("usage: gen_sprites SOURCE OUTPUT.bmp");
  const std::string sourcePath = argv[1];
  std::string error;
  ArtSource source;
  if (!loadArtSource(sourcePath, &source, &error)) return die(error);

  int sheetWidth = 0, sheetHeight = 0;
  for (const Directive& d : source.directives) {
    if (d.words[0] == "sheet" && d.words.size() == 3 &&
        parseInt(d.words[1], 1, 4096, &sheetWidth) && parseInt(d.words[2], 1, 4096, &sheetHeight)) {
      continue;
    }
    return die(sourcePath + ": line " + std::to_string(d.line) + ": expected: sheet WIDTH HEIGHT");
  }
  if (sheetWidth == 0) return die(sourcePath + ": no sheet size given");

  std::vector<Placed> placed;
  for (const ArtBlock& block : source.blocks) {
    Placed p{&block, {}, 0, 0};
    if (block.words.size() != 2 || !parseInt(block.words[0], 0, sheetWidth - block.width, &p.x) ||
        !parseInt(block.words[1], 0, sheetHeight - block.height, &p.y)) {
      return die(sourcePath + ": line " + std::to_string(block.line) + ": image " + block.name +
                 " needs an X Y position inside the sheet");
    }
    if (!renderBlock(block, &p.image, &error)) return die(sourcePath + ": " + error);
    placed.push_back(std::move(p));
  }

  Image sheet(sheetWidth, sheetHeight);
  for (const Placed& p : placed) {
    for (int y = 0; y < p.image.height; ++y) {
      for (int x = 0; x < p.image.width; ++x) {
        const Rgb c = p.image.at(x, y);
        if (isTransparent565(c)) continue;
        const int sx = p.x + x, sy = p.y + y;
        for (const Placed& other : placed) {
          if (&other != &p && other.covers(sx, sy)) {
            return die(sourcePath + ": image " + p.block->name + " colours (" + std::to_string(x) +
                       ", " + std::to_string(y) + "), which lies in the cut of " +
                       other.block->name + "; leave it black");
          }
        }
        sheet.set(sx, sy, c);
      }
    }
  }
  if (!writeFileBytes(argv[2], encodeBmp24(sheet), &error)) return die(error);
  return 0;
}
