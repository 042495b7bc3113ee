// gen_sound <parameters.txt> <output.wav>: synthesises the game's sound-effect
// sample from its parameter text.
#include <cstdio>
#include <string>

#include "tools/assetgen/lib/audio_file_io.h"
#include "tools/assetgen/lib/sound_synth.h"
#include "tools/assetgen/lib/wav_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gen_sound <parameters.txt> <output.wav>\n");
    // Exit code 2 means a usage error; every later failure exits with 1.
    return 2;
  }
  std::string text;
  if (!zorvex::assetgen::audio_io::ReadText(argv[1], text)) {
    std::fprintf(stderr, "%s: cannot read\n", argv[1]);
    return 1;
  }
  zorvex::assetgen::SoundParams params;
  std::string error;
  // The parsed params drive both steps: synthesis reads them, and their rate and bits also set the
  // WAV header's sample rate and depth.
  if (!zorvex::assetgen::ParseSoundParams(text, params, error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  const auto samples = zorvex::assetgen::SynthesiseSound(params);
  // The encoded bytes are a temporary passed straight to WriteBytes; a failed open, write or flush
  // reports "cannot write".
  if (!zorvex::assetgen::audio_io::WriteBytes(
          argv[2], zorvex::assetgen::EncodeMonoWav(samples, params.rate, params.bits))) {
    std::fprintf(stderr, "%s: cannot write\n", argv[2]);
    return 1;
  }
  return 0;
}
