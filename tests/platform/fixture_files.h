// Fixture files written by the platform tests: raw bytes and PCM WAV files,
// each named after the running test so that tests run in parallel never share
// one.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fixture_files {

inline std::string ownName(const std::string& base) {
  return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" + base;
}

inline std::string writeFile(const std::string& base, const std::vector<uint8_t>& bytes) {
  const std::string path = ownName(base);
  FILE* f = std::fopen(path.c_str(), "wb");
  EXPECT_NE(f, nullptr);
  if (f != nullptr) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return path;
}

inline void put16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}
inline void put32(std::vector<uint8_t>& out, uint32_t value) {
  put16(out, static_cast<int>(value & 0xFFFF));
  put16(out, static_cast<int>(value >> 16));
}

// Writes a PCM WAV file. `values` are interleaved samples as stored: 0..255
// for 8 bits (128 is silence), -32768..32767 for 16 bits.
inline std::string writeWav(const std::string& name, int channels, int bits, int rate,
                            const std::vector<int>& values) {
  const uint32_t dataBytes = static_cast<uint32_t>(values.size() * (bits / 8));
  std::vector<uint8_t> file;
  for (char c : std::string("RIFF")) file.push_back(static_cast<uint8_t>(c));
  put32(file, 36 + dataBytes);
  for (char c : std::string("WAVEfmt ")) file.push_back(static_cast<uint8_t>(c));
  put32(file, 16);
  put16(file, 1);  // PCM
  put16(file, channels);
  put32(file, static_cast<uint32_t>(rate));
  put32(file, static_cast<uint32_t>(rate * channels * bits / 8));
  put16(file, channels * bits / 8);
  put16(file, bits);
  for (char c : std::string("data")) file.push_back(static_cast<uint8_t>(c));
  put32(file, dataBytes);
  for (int v : values) {
    if (bits == 8) {
      file.push_back(static_cast<uint8_t>(v));
    } else {
      put16(file, v);
    }
  }
  return writeFile(name, file);
}

}  // namespace fixture_files
