// Whole-file reads and writes for the sound and music generators.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zorvex::assetgen::audio_io {

// Reads the file in binary mode, so no newline translation, replacing text. It returns false if
// the file cannot be opened or the stream goes bad mid-read; an empty file gives an empty string
// and true.
inline bool ReadText(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Creates or truncates path and writes every byte; the result is the stream state after flush, so
// a failed write or flush returns false.
inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

}  // namespace zorvex::assetgen::audio_io
