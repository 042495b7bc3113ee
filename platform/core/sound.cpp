// Sound effects: WAV samples named by numbers, played by the shared mixer at
// their own playback frequency and volume. Each sound has one voice; a restart
// while it plays hands the old playback to a fading voice, so that it dies
// away over a few milliseconds instead of breaking off mid-wave.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/audio_device.h"
#include "platform/headless.h"
#include "platform/layers.h"
#include "platform/platform.h"

namespace {

constexpr int kMinSampleRate = 1000;
constexpr int kMaxSampleRate = 90000;
// Output frames over which a cut-off playback fades to silence: 5 ms.
constexpr int kFadeFrames = kMixRate / 200;
// Restarts come at most once a game frame, 17 ms apart, so one fading voice
// is enough; the second covers a device that pulls in long gaps.
constexpr int kFadingVoices = 2;

struct Voice {
  bool playing = false;
  bool looping = false;
  uint64_t position = 0;  // in sample frames, 32.32 fixed point
  int fadeLeft = 0;       // fading voices: output frames until silence
};

struct Sample {
  bool loaded = false;
  std::vector<int16_t> pcm;  // 16-bit frames, `channels` values each
  int channels = 1;          // 1 or 2
  int frames = 0;
  int rate = 0;      // playback frequency: sample frames per second
  int volume = 100;  // 0..100, linear in amplitude
  Voice voice;
  Voice fading[kFadingVoices];
};

// Guarded by mixerLock(): the audio thread reads every field.
Sample samples[kMaxSounds];
void (*sampleHook)(int) = nullptr;

bool validSound(int n) {
  return n >= 0 && n < kMaxSounds;
}

uint32_t readLittle32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void writeLittle32(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// SDL allocates whatever a chunk header claims before it reads the chunk, so
// a few corrupt bytes could ask for gigabytes. Every length that reaches past
// the end of the image is cut to what is really there: a truncated file then
// plays the part it holds.
// Only files that begin with the RIFF and WAVE marks are handed to SDL: it
// also reads files without them, walking their chunks from another start than
// the walk below, which would let a claimed length through unchecked.
bool clampChunkLengths(std::vector<uint8_t>& wav) {
  if (wav.size() < 12 || std::memcmp(wav.data(), "RIFF", 4) != 0 ||
      std::memcmp(wav.data() + 8, "WAVE", 4) != 0) {
    return false;
  }
  const size_t size = wav.size();
  if (readLittle32(&wav[4]) > size - 8) writeLittle32(&wav[4], static_cast<uint32_t>(size - 8));
  size_t offset = 12;
  while (offset + 8 <= size) {
    const size_t available = size - offset - 8;
    size_t length = readLittle32(&wav[offset + 4]);
    if (length > available) {
      length = available;
      writeLittle32(&wav[offset + 4], static_cast<uint32_t>(length));
    }
    offset += 8 + length + (length & 1);  // chunks are padded to even lengths
  }
  return true;
}

// Decodes a WAV image into 16-bit frames, mono or stereo (files with more
// channels are mixed down to stereo by SDL). The file's own rate becomes the
// playback frequency until setSampleRate changes it.
bool decodeWav(std::vector<uint8_t> wav, Sample& sample) {
  if (!clampChunkLengths(wav)) return false;
  SDL_AudioSpec wavFormat;
  Uint8* data = nullptr;
  Uint32 length = 0;
  SDL_RWops* source = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
  if (source == nullptr) return false;
  if (SDL_LoadWAV_RW(source, 1, &wavFormat, &data, &length) == nullptr) return false;
  const int channels = wavFormat.channels >= 2 ? 2 : 1;
  SDL_AudioCVT cvt;
  bool ok = SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq,
                              AUDIO_S16SYS, channels, wavFormat.freq) >= 0;
  std::vector<Uint8> buffer;
  if (ok) {
    cvt.len = static_cast<int>(length);
    buffer.resize(static_cast<size_t>(length) * static_cast<size_t>(cvt.len_mult));
    if (length > 0) std::memcpy(buffer.data(), data, length);
    cvt.buf = buffer.data();
    ok = cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0;
    if (cvt.needed == 0) cvt.len_cvt = cvt.len;
  }
  SDL_FreeWAV(data);
  if (!ok) return false;
  const int frames = cvt.len_cvt / (2 * channels);
  if (frames <= 0) return false;
  sample.pcm.resize(static_cast<size_t>(frames) * channels);
  std::memcpy(sample.pcm.data(), buffer.data(), sample.pcm.size() * sizeof(int16_t));
  sample.channels = channels;
  sample.frames = frames;
  sample.rate = std::clamp(wavFormat.freq, kMinSampleRate, kMaxSampleRate);
  sample.loaded = true;
  return true;
}

// An empty image (a missing or unreadable file) fails to decode.
bool installSample(int n, std::vector<uint8_t> wav) {
  Sample decoded;
  const bool ok = !wav.empty() && decodeWav(std::move(wav), decoded);
  // The old sample goes away even when the new one fails: the number then
  // names nothing, as for a sound that was never loaded.
  std::lock_guard<std::mutex> guard(mixerLock());
  std::swap(samples[n], decoded);
  return ok;
}

// Adds one voice. The step between output frames is rate / kMixRate sample
// frames, so a higher playback frequency raises the pitch and shortens the
// sound, as on hardware that clocks the sample out at that frequency. A fading
// voice falls linearly from full to silent over its remaining fade frames.
void mixVoice(const Sample& s, Voice& v, float* mix, int frames) {
  const uint64_t step = (static_cast<uint64_t>(s.rate) << 32) / kMixRate;
  const uint64_t end = static_cast<uint64_t>(s.frames) << 32;
  const int16_t* pcm = s.pcm.data();
  const int last = s.frames - 1;
  const bool fading = v.fadeLeft > 0;
  const float scale = s.volume / 100.0f;
  for (int f = 0; f < frames; ++f) {
    if (v.position >= end) {
      if (!v.looping) {
        v.playing = false;
        return;
      }
      v.position %= end;  // a step can be longer than a very short sound
    }
    float gain = scale;
    if (fading) {
      if (v.fadeLeft == 0) {
        v.playing = false;
        return;
      }
      gain *= static_cast<float>(v.fadeLeft) / (kFadeFrames + 1);
      --v.fadeLeft;
    }
    const int index = static_cast<int>(v.position >> 32);
    // The frame after the last is the first again when looping; otherwise the
    // last frame is held for the final fraction of a step.
    const int next = index < last ? index + 1 : (v.looping ? 0 : last);
    const int64_t fraction = static_cast<int64_t>((v.position >> 16) & 0xFFFF);
    for (int c = 0; c < kMixChannels; ++c) {
      const int channel = s.channels == 2 ? c : 0;
      const int64_t a = pcm[index * s.channels + channel];
      const int64_t b = pcm[next * s.channels + channel];
      const int64_t value = a + (((b - a) * fraction) >> 16);
      mix[f * kMixChannels + c] += static_cast<float>(value) * gain;
    }
    v.position += step;
  }
}

}  // namespace

void mixSoundEffects(float* mix, int frames) {
  for (Sample& s : samples) {
    if (!s.loaded) continue;
    if (s.voice.playing) mixVoice(s, s.voice, mix, frames);
    for (Voice& v : s.fading) {
      if (v.playing) mixVoice(s, v, mix, frames);
    }
  }
}

void setUpSoundEffects() {
  {
    std::lock_guard<std::mutex> guard(mixerLock());
    for (Sample& s : samples) s = Sample{};
    resetLimiter();
  }
  openAudioDevice();  // without a device the game runs silently
}

void shutDownSoundEffects() {
  // The device stops pulling first, so the samples can go without the audio
  // thread touching them.
  closeAudioDevice();
  std::lock_guard<std::mutex> guard(mixerLock());
  for (Sample& s : samples) s = Sample{};
}

void setSampleHook(void (*hook)(int)) {
  sampleHook = hook;
}

bool loadSample(int n, const char* fileName) {
  if (!validSound(n) || fileName == nullptr) return false;
  std::vector<uint8_t> bytes;
  const bool read = readRegularFile(fileName, kMaxAssetBytes, bytes);
  const bool empty = bytes.empty();
  if (installSample(n, std::move(bytes))) return true;
  if (read) setFailure(empty ? "empty file" : "not a WAV sound that can be played");
  return false;
}

bool loadSampleFromMemory(int n, const void* data, int size) {
  if (!validSound(n) || data == nullptr || size < 0) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (static_cast<size_t>(size) > kMaxAssetBytes) return installSample(n, {});
  return installSample(n, std::vector<uint8_t>(bytes, bytes + size));
}

void setSampleRate(int n, int hz) {
  if (!validSound(n)) return;
  std::lock_guard<std::mutex> guard(mixerLock());
  if (samples[n].loaded) samples[n].rate = std::clamp(hz, kMinSampleRate, kMaxSampleRate);
}

void setSampleVolume(int n, int volume) {
  if (!validSound(n)) return;
  std::lock_guard<std::mutex> guard(mixerLock());
  if (samples[n].loaded) samples[n].volume = std::clamp(volume, 0, 100);
}

void startSample(int n, bool once) {
  if (!validSound(n)) return;
  if (sampleHook) sampleHook(n);
  std::lock_guard<std::mutex> guard(mixerLock());
  Sample& s = samples[n];
  if (!s.loaded) return;
  // A voice that has not yet been heard is simply started again. One that has
  // goes on in a free fading voice, or else in place of the fading voice
  // nearest to silence.
  if (s.voice.playing && s.voice.position > 0) {
    Voice* quietest = &s.fading[0];
    for (Voice& v : s.fading) {
      if (!v.playing) {
        quietest = &v;
        break;
      }
      if (v.fadeLeft < quietest->fadeLeft) quietest = &v;
    }
    *quietest = s.voice;
    quietest->fadeLeft = kFadeFrames;
  }
  s.voice.playing = true;
  s.voice.looping = !once;  // not `once`: the sound repeats until it is restarted
  s.voice.position = 0;
  s.voice.fadeLeft = 0;
}
