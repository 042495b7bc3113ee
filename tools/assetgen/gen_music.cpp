// gen_music <score.txt> <output.mod>: compiles the music score, synthesising
// its instruments, into a four-channel tracker module.
#include <cstdio>
#include <string>

#include "tools/assetgen/lib/audio_file_io.h"
#include "tools/assetgen/lib/music_score.h"

// Exit code 2 means a usage error; 1 means reading, compiling, encoding or writing failed.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gen_music <score.txt> <output.mod>\n");
    return 2;
  }
  std::string text;
  if (!zorvex::assetgen::audio_io::ReadText(argv[1], text)) {
    std::fprintf(stderr, "%s: cannot read\n", argv[1]);
    return 1;
  }
  zorvex::assetgen::Module module;
  std::vector<uint8_t> bytes;
  std::string error;
  // Compiling and encoding share one error string, and the || stops at the first failure, so the
  // printed message comes from whichever step failed first; nothing is written unless both
  // succeed.
  if (!zorvex::assetgen::CompileScore(text, module, error) ||
      !zorvex::assetgen::EncodeMod(module, bytes, error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (!zorvex::assetgen::audio_io::WriteBytes(argv[2], bytes)) {
    std::fprintf(stderr, "%s: cannot write\n", argv[2]);
    return 1;
  }
  return 0;
}
