/*
 * Builds deterministic sample files from a seed: a 24-bit BMP sprite sheet, an 8-bit mono WAV, a
 * four-channel tracker module, word text and random bytes. Each function seeds its own
 * std::mt19937, so the same arguments always give the same bytes. The WAV and BMP headers are
 * assembled with the little-endian helpers below, while the module writes its big-endian sample
 * fields byte by byte. The content mixes repetition with a little noise, so it is neither all
 * repeats nor all random.
 */
#include "tools/zpack/sample_data.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

namespace sample_data {
namespace {

// Low byte first; the casts keep only the low 16 bits of v.
void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
// Two little-endian halves, low half first, so 54 becomes 36 00 00 00.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
// Copies up to the terminating NUL without writing it, so "BM" adds exactly 2 bytes.
void putText(std::vector<uint8_t>& out, const char* text) {
  for (; *text; ++text) out.push_back(static_cast<uint8_t>(*text));
}

}  // namespace

std::vector<uint8_t> spriteSheetBmp(int width, int height, uint32_t seed) {
  std::mt19937 random(seed);
  // Pixels are kept as B, G, R with the top row first; anything not plotted stays black.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3, 0);
  // Clips to the image, so a sprite reaching past an edge is cut off instead of written out of
  // range.
  auto plot = [&](int x, int y, int r, int g, int b) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
    p[0] = static_cast<uint8_t>(b);
    p[1] = static_cast<uint8_t>(g);
    p[2] = static_cast<uint8_t>(r);
  };
  const int cell = 48;
  // One 48-pixel row of cells per sprite design; a strip of height % 48 rows at the bottom stays
  // black.
  for (int row = 0; row + cell <= height; row += cell) {
    // One sprite design per row, drawn in a few frames that differ a little.
    const int red = static_cast<int>(random() % 256), green = static_cast<int>(random() % 256),
              blue = static_cast<int>(random() % 256);
    // Radius 10 to 21, so the widest sprite (43 pixels) fits inside its 48-pixel cell.
    const int radius = 10 + static_cast<int>(random() % 12);
    const int frames = 3 + static_cast<int>(random() % 5);
    for (int frame = 0; frame < frames && (frame + 1) * cell <= width; ++frame) {
      const int cx = frame * cell + cell / 2, cy = row + cell / 2;
      for (int y = -radius; y <= radius; ++y) {
        for (int x = -radius; x <= radius; ++x) {
          const int d = x * x + y * y;
          if (d > radius * radius) continue;
          // Shading from the centre, a frame-dependent stripe, a little dither.
          const double shade = 1.0 - 0.7 * d / (radius * radius);
          const bool stripe = ((x + y + frame * 3) / 4) % 3 == 0;
          const int dither = static_cast<int>(random() % 3);
          const double k = stripe ? shade * 0.6 : shade;
          plot(cx + x, cy + y, static_cast<int>(red * k) + dither, static_cast<int>(green * k),
               static_cast<int>(blue * k));
        }
      }
    }
  }
  // Rows are padded to a multiple of 4 bytes: width 10 gives 30 bytes, rounded up to 32.
  const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
  std::vector<uint8_t> bmp;
  putText(bmp, "BM");
  // 54 bytes of headers (14 for the file header, 40 for the info header) before the pixels.
  put32(bmp, 54 + imageBytes);
  put32(bmp, 0);
  put32(bmp, 54);
  put32(bmp, 40);
  put32(bmp, static_cast<uint32_t>(width));
  put32(bmp, static_cast<uint32_t>(height));
  put16(bmp, 1);
  put16(bmp, 24);
  // No compression, the image size, 2835 pixels per metre on both axes, and no palette.
  for (uint32_t v : {0u, imageBytes, 2835u, 2835u, 0u, 0u}) put32(bmp, v);
  for (int y = height - 1; y >= 0; --y) {  // bottom-up rows
    const uint8_t* row = &pixels[static_cast<size_t>(y) * width * 3];
    bmp.insert(bmp.end(), row, row + static_cast<size_t>(width) * 3);
    bmp.resize(bmp.size() + (rowBytes - static_cast<uint32_t>(width) * 3), 0);
  }
  return bmp;
}

std::vector<uint8_t> soundWav(uint32_t sampleCount, uint32_t seed) {
  std::mt19937 random(seed);
  // Unsigned 8-bit PCM, where 128 is silence.
  std::vector<uint8_t> samples(sampleCount, 128);
  double phase = 0, frequency = 0.05, amplitude = 0;
  for (uint32_t i = 0; i < sampleCount; ++i) {
    // Every 4000 samples a new tone starts: 0.01 to 0.109 radians per sample and amplitude 40 to
    // 119, which then decays by 0.05% each sample.
    if (i % 4000 == 0) {
      frequency = 0.01 + (random() % 100) / 1000.0;
      amplitude = 40 + random() % 80;
    }
    amplitude *= 0.9995;
    phase += frequency;
    // Noise of -4 to 4 steps, each step amplitude / 60, so it fades along with the tone.
    const double noise = (static_cast<int>(random() % 9) - 4) * (amplitude / 60.0);
    const double value = 128 + amplitude * std::sin(phase) + noise;
    samples[i] = static_cast<uint8_t>(std::lround(std::fmin(255, std::fmax(0, value))));
  }
  std::vector<uint8_t> wav;
  putText(wav, "RIFF");
  // 36 = "WAVE" (4) + the fmt chunk (24) + the data chunk header (8).
  put32(wav, 36 + sampleCount);
  putText(wav, "WAVEfmt ");
  put32(wav, 16);
  // PCM, 1 channel, 22050 Hz, 22050 bytes a second, 1 byte per frame, 8 bits.
  put16(wav, 1);
  put16(wav, 1);
  put32(wav, 22050);
  put32(wav, 22050);
  put16(wav, 1);
  put16(wav, 8);
  putText(wav, "data");
  put32(wav, sampleCount);
  wav.insert(wav.end(), samples.begin(), samples.end());
  return wav;
}

std::vector<uint8_t> trackerModule(int patternCount, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> mod(20, 0);  // title
  const int kSamples = 31;
  std::vector<uint32_t> lengths(kSamples, 0);
  for (int s = 0; s < kSamples; ++s) {
    std::vector<uint8_t> name(22, 0);
    mod.insert(mod.end(), name.begin(), name.end());
    // Only the first 8 samples hold data, 2000 to 7999 bytes each; the header stores the length in
    // 2-byte words, high byte first.
    lengths[s] = s < 8 ? 2000 + random() % 6000 : 0;
    mod.push_back(static_cast<uint8_t>(lengths[s] / 2 >> 8));
    mod.push_back(static_cast<uint8_t>(lengths[s] / 2));
    mod.push_back(0);   // finetune
    mod.push_back(64);  // volume
    // Repeat start 0 and repeat length 1 word.
    mod.push_back(0);
    mod.push_back(0);
    mod.push_back(0);
    mod.push_back(1);
  }
  // Song length, the byte 127, then a 128-entry order table playing patterns 0 to patternCount - 1
  // once each.
  mod.push_back(static_cast<uint8_t>(patternCount));
  mod.push_back(127);
  for (int i = 0; i < 128; ++i) mod.push_back(static_cast<uint8_t>(i < patternCount ? i : 0));
  putText(mod, "M.K.");
  static const uint16_t kPeriods[] = {428, 381, 339, 320, 285, 254, 226, 214, 190, 170};
  for (int p = 0; p < patternCount; ++p) {
    for (int row = 0; row < 64; ++row) {
      for (int channel = 0; channel < 4; ++channel) {
        uint8_t note[4] = {0, 0, 0, 0};
        // Channel 0 plays every 8 rows and the others every 4, with extra random notes one time in
        // six.
        const bool beat = (row % (channel == 0 ? 8 : 4)) == 0;
        if (beat || random() % 6 == 0) {
          // Channel c uses sample 1 + 2c or 2 + 2c, so only samples 1 to 8, the ones with data.
          const int sample = 1 + channel * 2 + static_cast<int>(random() % 2);
          const uint16_t period = kPeriods[(random() % 4 + p + channel * 2) % 10];
          note[0] = static_cast<uint8_t>((sample & 0xF0) | (period >> 8));
          note[1] = static_cast<uint8_t>(period);
          // Effect C, one note in four, with its volume (32 to 63) in the next byte.
          note[2] = static_cast<uint8_t>((sample & 0x0F) << 4 | (random() % 4 == 0 ? 0xC : 0));
          note[3] = static_cast<uint8_t>(note[2] & 0xF ? 32 + random() % 32 : 0);
        }
        mod.insert(mod.end(), note, note + 4);
      }
    }
  }
  // Sample data follows the patterns in sample order; the empty samples add no bytes.
  for (int s = 0; s < kSamples; ++s) {
    // Signed 8-bit: a decaying wave with a little noise, a different timbre each.
    double phase = 0, amplitude = 100;
    const double step = 0.05 + s * 0.03;
    for (uint32_t i = 0; i < lengths[s]; ++i) {
      phase += step;
      amplitude *= 0.9993;
      // Odd samples are sines; even ones are square waves of ±0.7.
      const double wave = s % 2 ? std::sin(phase) : (std::fmod(phase, 6.283) < 3.14 ? 0.7 : -0.7);
      const int value = static_cast<int>(amplitude * wave) + static_cast<int>(random() % 5) - 2;
      mod.push_back(
          static_cast<uint8_t>(static_cast<int8_t>(std::max(-128, std::min(127, value)))));
    }
  }
  return mod;
}

std::vector<uint8_t> text(uint32_t size, uint32_t seed) {
  static const char* kWords[] = {"the",    "ship", "fires", "a",      "volley", "of",
                                 "shots",  "at",   "every", "enemy",  "wave",   "that",
                                 "enters", "from", "left",  "right",  "and",    "score",
                                 "rises",  "when", "bonus", "drops,", "energy", "falls."};
  std::mt19937 random(seed);
  std::vector<uint8_t> out;
  while (out.size() < size) {
    const std::string word = kWords[random() % (sizeof kWords / sizeof *kWords)];
    out.insert(out.end(), word.begin(), word.end());
    out.push_back(random() % 12 == 0 ? '\n' : ' ');
  }
  // Trims to exactly size bytes, so the last word may be cut short.
  out.resize(size);
  return out;
}

std::vector<uint8_t> randomBytes(uint32_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> out(size);
  for (auto& b : out) b = static_cast<uint8_t>(random());
  return out;
}

}  // namespace sample_data
