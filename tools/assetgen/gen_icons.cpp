// gen_icons SPRITES.txt OUTPUT_DIR
//
// The icons: the player ship of the sprite sheet's source (the image named
// "ship") as zorvex-N.png for each size the icon theme and the web app
// manifest ask for, on a see-through square, zorvex.ico with the sizes a
// Windows program's icon resource wants, and zorvex_window_icon.h: the 64 px
// icon as a C++ table, which the desktop game gives its window.
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/assetgen/lib/icon.h"
#include "tools/assetgen/lib/png_writer.h"
#include "tools/assetgen/lib/text_art.h"

using namespace zorvex::assetgen;

namespace {

// 16 to 256 for the desktop's icon theme, 192 and 512 for the web app.
constexpr std::array<int, 8> kPngSizes{16, 32, 48, 64, 128, 192, 256, 512};
constexpr std::array<int, 4> kIcoSizes{16, 32, 48, 256};
// Twice the art: sharp, and a size docks and task switchers show unscaled.
constexpr int kWindowIconSize = 64;

// A header defining kWindowIconSize and kWindowIconRgba (size * size pixels,
// four bytes each: red, green, blue, alpha), sixteen bytes a line.
std::string windowIconHeader(const RgbaImage& icon) {
  std::string text =
      "// Made by gen_icons from the ship's art: the game window's icon.\n"
      "#pragma once\n#include <cstdint>\n"
      "constexpr int kWindowIconSize = " +
      std::to_string(icon.width) + ";\nconstexpr uint8_t kWindowIconRgba[] = {";
  for (size_t i = 0; i < icon.rgba.size(); ++i) {
    text += (i % 16 == 0 ? "\n" : " ") + std::to_string(icon.rgba[i]) + ",";
  }
  return text + "\n};\n";
}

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
  const std::string outDir = argv[2];
  for (int size : kPngSizes) {
    const std::string path = outDir + "/zorvex-" + std::to_string(size) + ".png";
    if (!writePngRgba(path, makeIcon(art, size), &error)) return die(error);
  }
  std::vector<RgbaImage> icoImages;
  for (int size : kIcoSizes) icoImages.push_back(makeIcon(art, size));
  std::vector<uint8_t> ico;
  if (!encodeIco(icoImages, &ico, &error)) return die(outDir + "/zorvex.ico: " + error);
  if (!writeFileBytes(outDir + "/zorvex.ico", ico, &error)) return die(error);
  const std::string header = windowIconHeader(makeIcon(art, kWindowIconSize));
  if (!writeFileBytes(outDir + "/zorvex_window_icon.h", {header.begin(), header.end()}, &error)) {
    return die(error);
  }
  return 0;
}
