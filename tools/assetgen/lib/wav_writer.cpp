/*
 * Builds and parses PCM RIFF WAVE files in memory, using little-endian put and read helpers.
 * EncodeMonoWav writes a 44-byte header, the samples and a pad byte when the data size is odd.
 * DecodeWav walks chunks from offset 12, requires "fmt " before "data", and returns the first
 * channel of the first data chunk widened to 16 bits.
 */
#include "tools/assetgen/lib/wav_writer.h"

namespace zorvex::assetgen {
namespace {

void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xff));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xff));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value & 0xffff);
  Put16(out, value >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

uint32_t Read16(const std::vector<uint8_t>& in, size_t at) {
  return static_cast<uint32_t>(in[at]) | static_cast<uint32_t>(in[at + 1]) << 8;
}

uint32_t Read32(const std::vector<uint8_t>& in, size_t at) {
  return Read16(in, at) | Read16(in, at + 2) << 16;
}

bool TagAt(const std::vector<uint8_t>& in, size_t at, const char* tag) {
  for (int i = 0; i < 4; ++i) {
    if (in[at + i] != static_cast<uint8_t>(tag[i])) return false;
  }
  return true;
}

}  // namespace

std::vector<uint8_t> EncodeMonoWav(const std::vector<int16_t>& samples, int sampleRate, int bits) {
  const uint32_t bytesPerFrame = bits == 8 ? 1 : 2;
  const uint32_t dataSize = static_cast<uint32_t>(samples.size()) * bytesPerFrame;
  // With 3 samples at 8 bits, dataSize is 3 and padding is 1, so the RIFF size is 36 + 3 + 1 = 40.
  const uint32_t padding = dataSize & 1;  // chunks are word-aligned
  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  // 36 counts "WAVE" (4), the fmt chunk header and body (8 + 16) and the data chunk header (8).
  Put32(out, 36 + dataSize + padding);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, static_cast<uint32_t>(sampleRate));
  // Byte rate is rate times block size; 50000 Hz at 16 bits gives 100000.
  Put32(out, static_cast<uint32_t>(sampleRate) * bytesPerFrame);
  Put16(out, bytesPerFrame);
  Put16(out, static_cast<uint32_t>(bits));
  PutTag(out, "data");
  Put32(out, dataSize);
  for (int16_t s : samples) {
    if (bits == 8) {
      // The top byte plus 128 maps -32768 to 0, 0 to 128 and 32767 to 255.
      out.push_back(static_cast<uint8_t>((s >> 8) + 128));
    } else {
      Put16(out, static_cast<uint16_t>(s));
    }
  }
  if (padding) out.push_back(0);
  return out;
}

bool DecodeWav(const std::vector<uint8_t>& bytes, WavInfo& info, std::string& error) {
  info = WavInfo{};
  if (bytes.size() < 12 || !TagAt(bytes, 0, "RIFF") || !TagAt(bytes, 8, "WAVE")) {
    error = "not a RIFF WAVE file";
    return false;
  }
  bool haveFormat = false;
  size_t at = 12;
  // A tail shorter than one 8-byte chunk header is ignored.
  while (at + 8 <= bytes.size()) {
    const uint32_t size = Read32(bytes, at + 4);
    const size_t body = at + 8;
    // Comparing against the remaining bytes, rather than computing body + size, cannot overflow.
    if (size > bytes.size() - body) {
      error = "chunk runs past the end of the file";
      return false;
    }
    if (TagAt(bytes, at, "fmt ")) {
      if (size < 16 || Read16(bytes, body) != 1) {
        error = "format chunk is not plain PCM";
        return false;
      }
      info.channels = static_cast<int>(Read16(bytes, body + 2));
      info.sampleRate = static_cast<int>(Read32(bytes, body + 4));
      // Bits per sample sits at offset 14 of the fmt body; byte rate and block align are not
      // checked.
      info.bits = static_cast<int>(Read16(bytes, body + 14));
      if (info.channels < 1 || (info.bits != 8 && info.bits != 16)) {
        error = "unsupported channel count or sample size";
        return false;
      }
      haveFormat = true;
    } else if (TagAt(bytes, at, "data")) {
      if (!haveFormat) {
        error = "data chunk before format chunk";
        return false;
      }
      const size_t frameBytes = static_cast<size_t>(info.channels) * (info.bits / 8);
      // A partial trailing frame is dropped: stereo 16-bit data of 10 bytes gives 2 frames.
      info.frames = static_cast<int>(size / frameBytes);
      for (int f = 0; f < info.frames; ++f) {
        // Only the first sample of each frame is read; the other channels are skipped.
        const size_t p = body + f * frameBytes;
        if (info.bits == 8) {
          // Undoes the 8-bit offset: 200 becomes (200 - 128) * 256 = 18432.
          info.samples.push_back(static_cast<int16_t>((bytes[p] - 128) * 256));
        } else {
          info.samples.push_back(static_cast<int16_t>(Read16(bytes, p)));
        }
      }
      return true;
    }
    // Odd-sized chunks are followed by a pad byte, so a size of 3 moves to body + 4.
    at = body + size + (size & 1);
  }
  error = haveFormat ? "no data chunk" : "no format chunk";
  return false;
}

}  // namespace zorvex::assetgen
