/*
 * Reads pixel art from text and turns it into images. loadArtSource reads the file and
 * parseArtSource splits it into lines with trailing blanks removed. "colour" lines update a
 * running legend, each image header takes the rows straight after it along with a copy of that
 * legend, and every other non-comment line becomes a directive. renderBlock then maps each
 * character of a block through its own legend. Every failure message carries a 1-based line number
 * and ends the parse at once.
 */
#include "tools/assetgen/lib/text_art.h"

#include <charconv>
#include <sstream>

namespace zorvex::assetgen {
namespace {

// Dropping trailing blanks and '\r' keeps CRLF files and stray spaces from changing a row's width;
// "ab \r" becomes "ab". A blank therefore cannot be the last pixel of a row.
std::string trimRight(const std::string& s) {
  size_t end = s.size();
  while (end > 0 && (s[end - 1] == ' ' || s[end - 1] == '\t' || s[end - 1] == '\r')) --end;
  return s.substr(0, end);
}

// Always returns false, so callers can write "return fail(...)".
bool fail(std::string* error, int line, const std::string& what) {
  *error = "line " + std::to_string(line) + ": " + what;
  return false;
}

}  // namespace

std::vector<std::string> splitWords(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

bool parseInt(const std::string& word, int lo, int hi, int* value) {
  int v = 0;
  const char* end = word.data() + word.size();
  // from_chars accepts no leading whitespace or '+'. The ptr check rejects trailing text such as
  // "12x", and "256" fails when hi is 255.
  auto [ptr, ec] = std::from_chars(word.data(), end, v);
  if (ec != std::errc() || ptr != end || v < lo || v > hi) return false;
  *value = v;
  return true;
}

bool parseArtSource(const std::string& text, ArtSource* source, std::string* error) {
  std::vector<std::string> lines;
  {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(trimRight(line));
  }
  *source = {};
  std::map<char, Rgb> legend;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int lineNo = static_cast<int>(i) + 1;
    const std::vector<std::string> words = splitWords(lines[i]);
    // Words from operator>> are never empty, so words[0][0] is safe to read; a first word starting
    // with '#' marks a comment line.
    if (words.empty() || words[0][0] == '#') continue;
    if (words[0] == "colour") {
      int r = 0, g = 0, b = 0;
      if (words.size() != 5 || words[1].size() != 1 || !parseInt(words[2], 0, 255, &r) ||
          !parseInt(words[3], 0, 255, &g) || !parseInt(words[4], 0, 255, &b)) {
        return fail(error, lineNo, "expected: colour C R G B (one character, 0..255 each)");
      }
      // Redefining a character overwrites its colour for later images only, because each block
      // already holds its own copy.
      legend[words[1][0]] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                             static_cast<uint8_t>(b)};
    } else if (words[0] == "image") {
      ArtBlock block;
      if (words.size() < 4 || !parseInt(words[2], 1, 4096, &block.width) ||
          !parseInt(words[3], 1, 4096, &block.height)) {
        return fail(error, lineNo, "expected: image NAME WIDTH HEIGHT [WORD...]");
      }
      block.name = words[1];
      block.words.assign(words.begin() + 4, words.end());
      block.legend = legend;
      block.line = lineNo;
      // Rows are the lines right after the header, with no skipping of blank or '#' lines. Each
      // row must be exactly width characters long after trimming.
      for (int row = 0; row < block.height; ++row) {
        const size_t at = i + 1 + row;
        if (at >= lines.size()) {
          return fail(error, lineNo, "image " + block.name + " ends before its last row");
        }
        if (lines[at].size() != static_cast<size_t>(block.width)) {
          // The message names the row's own line (at + 1), not the header's line.
          return fail(error, static_cast<int>(at) + 1,
                      "row of image " + block.name + " is " + std::to_string(lines[at].size()) +
                          " characters wide, expected " + std::to_string(block.width));
        }
        block.rows.push_back(lines[at]);
      }
      // Skips the rows so that the loop's ++i lands after them. For a header at i = 3 with height
      // 2, the rows are 4 and 5, i becomes 5, and the scan resumes at 6.
      i += block.height;
      source->blocks.push_back(std::move(block));
    } else {
      source->directives.push_back({words, lineNo});
    }
  }
  return true;
}

bool loadArtSource(const std::string& path, ArtSource* source, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!readFileBytes(path, &bytes, error)) return false;
  if (!parseArtSource(std::string(bytes.begin(), bytes.end()), source, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}

bool renderBlock(const ArtBlock& block, Image* image, std::string* error) {
  *image = Image(block.width, block.height);
  for (int y = 0; y < block.height; ++y) {
    for (int x = 0; x < block.width; ++x) {
      const char c = block.rows[y][x];
      auto it = block.legend.find(c);
      if (it == block.legend.end()) {
        // The offending row's line is the header line + 1 + y.
        return fail(error, block.line + 1 + y,
                    std::string("image ") + block.name + ": character '" + c + "' has no colour");
      }
      image->set(x, y, it->second);
    }
  }
  return true;
}

}  // namespace zorvex::assetgen
