// gen_icons SPRITES.txt OUTPUT_DIR
//
// The desktop icons: the player ship of the sprite sheet's source (the image
// named "ship") as zorvex-N.png for each size the icon theme asks for, with
// whole-number scaling so the pixel art stays sharp, on a see-through square.
#include <array>
#include <cstdio>
#include <string>

#include "tools/assetgen/lib/icon.h"
#include "tools/assetgen/lib/png_writer.h"
#include "tools/assetgen/lib/text_art.h"

using namespace zorvex::assetgen;

namespace {

constexpr std::array<int, 6> kIconSizes{16, 32, 48, 64, 128, 256};

int die(const std::string& message) {
  std::fprintf(stderr, "gen_icons: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return die("usage: gen_icons SPRITES.txt OUTPUT_DIR");
  const std::string sourcePath = argv[1];
  std::string error;
  ArtSource source;
  if (!loadArtSource(sourcePath, &source, &error)) return die(error);
  const ArtBlock* ship = nullptr;
  for (const ArtBlock& block : source.blocks) {
    if (block.name == "ship") ship = &block;
  }
  if (!ship) return die(sourcePath + ": no image named ship");
  Image art;
  if (!renderBlock(*ship, &art, &error)) return die(sourcePath + ": " + error);
  if (visibleBox(art).width == 0) return die(sourcePath + ": image ship is all black");
  for (int size : kIconSizes) {
    const std::string path = std::string(argv[2]) + "/zorvex-" + std::to_string(size) + ".png";
    if (!writePngRgba(path, makeIcon(art, size), &error)) return die(error);
  }
  return 0;
}
