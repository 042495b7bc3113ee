/*
 * Streams the game's mixed audio into a 16-bit stereo WAV file. OpenWavRecorder writes a header
 * with zero lengths, and RecordFrameAudio appends one game frame of samples pulled from the
 * headless platform, counting the bytes. CloseWavRecorder seeks back and rewrites the header with
 * the final lengths. All three share file-scope state: a failed write only sets writeFailed, which
 * is reported at close. Recording or closing without an open file does nothing.
 */
#include "tools/headless/wav_recorder.h"

#include <cstdint>
#include <cstdio>

#include "platform/headless.h"

namespace {

std::FILE* wavOut = nullptr;
uint64_t dataBytes = 0;
bool writeFailed = false;

constexpr int kChannels = 2;
constexpr int kBytesPerFrame = kChannels * 2;

// Writes the lowest byte first, as WAV requires.
void putLittle(uint8_t* p, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The canonical 44-byte header. Lengths beyond 4 GB are cut to the largest
// the format can hold; the samples are still all there.
void writeHeader() {
  // 0xFFFFFFDB is 0xFFFFFFFF minus 36, so the RIFF size 36 + data still fits in 32 bits.
  const uint32_t data = dataBytes > 0xFFFFFFDBu ? 0xFFFFFFDBu : static_cast<uint32_t>(dataBytes);
  uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  putLittle(h + 4, 36 + data, 4);
  putLittle(h + 16, 16, 4);  // length of the fmt chunk
  putLittle(h + 20, 1, 2);   // PCM
  putLittle(h + 22, kChannels, 2);
  putLittle(h + 24, kHeadlessAudioRate, 4);
  putLittle(h + 28, kHeadlessAudioRate * kBytesPerFrame, 4);
  putLittle(h + 32, kBytesPerFrame, 2);
  putLittle(h + 34, 16, 2);
  h[36] = 'd';
  h[37] = 'a';
  h[38] = 't';
  h[39] = 'a';
  putLittle(h + 40, data, 4);
  if (std::fwrite(h, 1, sizeof h, wavOut) != sizeof h) writeFailed = true;
}

}  // namespace

bool OpenWavRecorder(const std::string& path) {
  wavOut = std::fopen(path.c_str(), "wb");
  if (wavOut == nullptr) return false;
  dataBytes = 0;
  writeFailed = false;
  // The header is written now so the samples start at byte 44; CloseWavRecorder later overwrites
  // it in place.
  writeHeader();
  return true;
}

void RecordFrameAudio() {
  if (wavOut == nullptr) return;
  int16_t frames[kAudioFramesPerGameFrame * kChannels];
  headlessPullAudio(frames, kAudioFramesPerGameFrame);
  uint8_t bytes[sizeof frames];
  for (int i = 0; i < kAudioFramesPerGameFrame * kChannels; ++i) {
    // The explicit byte order makes the file independent of the host's endianness.
    putLittle(bytes + 2 * i, static_cast<uint16_t>(frames[i]), 2);
  }
  if (std::fwrite(bytes, 1, sizeof bytes, wavOut) != sizeof bytes) writeFailed = true;
  // Bytes are counted even after a failed write; writeFailed already records the loss.
  dataBytes += sizeof bytes;
}

bool CloseWavRecorder() {
  if (wavOut == nullptr) return true;
  // The rewrite must land on the placeholder at offset 0, so a failed seek counts as a failure.
  if (std::fseek(wavOut, 0, SEEK_SET) != 0) writeFailed = true;
  writeHeader();
  if (std::fclose(wavOut) != 0) writeFailed = true;
  wavOut = nullptr;
  // False if any write, seek or close failed since the file was opened.
  return !writeFailed;
}
