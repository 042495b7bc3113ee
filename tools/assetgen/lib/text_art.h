// Pixel art kept as plain text, so pictures can be reviewed and edited in any
// text editor. A source is a sequence of lines:
//
//   # a comment (a line whose first non-blank character is '#')
//   colour C R G B            the pixel character C stands for that colour
//   image NAME W H [WORD...]  followed by exactly H rows of exactly W characters
//   anything else             a directive: its words are handed to the generator
//
// A colour applies to every image after it and may be redefined later, so
// each image can bring its own palette. Blank lines between blocks are ignored;
// the rows of an image are taken as they are (trailing blanks removed), so '#'
// may be a pixel character there.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/assetgen/lib/image.h"

namespace zorvex::assetgen {

struct ArtBlock {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<std::string> words;  // the header's words after W and H
  std::vector<std::string> rows;   // height rows of width characters
  std::map<char, Rgb> legend;      // the colours defined before this image
  int line = 0;                    // line number of the header, for messages
};

struct Directive {
  std::vector<std::string> words;
  int line = 0;
};

struct ArtSource {
  std::vector<ArtBlock> blocks;
  std::vector<Directive> directives;
};

std::vector<std::string> splitWords(const std::string& line);

bool parseArtSource(const std::string& text, ArtSource* source, std::string* error);
bool loadArtSource(const std::string& path, ArtSource* source, std::string* error);

// Turns a block into an image through its legend; every character must have a colour.
bool renderBlock(const ArtBlock& block, Image* image, std::string* error);

// Strict whole-string integer parse within [lo, hi].
bool parseInt(const std::string& word, int lo, int hi, int* value);

}  // namespace zorvex::assetgen
