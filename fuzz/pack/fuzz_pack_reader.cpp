// Any bytes as a pack file: read every member, touch every byte the reader
// hands out, then extract the first member the way the game does.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "pack/extract_pack.h"
#include "pack/pack_reader.h"
#include "platform/platform.h"

namespace {

uint32_t load32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Members claiming more than this are skipped by the harness only: the
// reader would allocate them, which is fine but slow and beyond the fuzzer's
// memory limit.
constexpr uint32_t kMaxClaimedSize = 1u << 20;

bool sizesWithinLimit(const uint8_t* data, size_t size) {
  size_t position = 0;
  while (size - position >= 8) {
    const uint32_t unpackedSize = load32(data + position);
    const uint32_t storedSize = load32(data + position + 4);
    if (unpackedSize > kMaxClaimedSize || storedSize > kMaxClaimedSize) return false;
    position += 8 + std::min<size_t>(storedSize, size - position - 8);
  }
  return true;
}

const std::string& scratch(const char* what) {
  static const std::string pack = "/tmp/zorvex-fuzz-pack-" + std::to_string(getpid());
  static const std::string work = pack + ".out";
  return what[0] == 'p' ? pack : work;
}

// openPack makes the program directory current; libFuzzer opens the next
// input by the name it was given, which may be relative to where it started.
int startDirectory() {
  static const int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return fd;
}

void testOneInput(const uint8_t* data, size_t size) {
  if (!sizesWithinLimit(data, size)) return;
  FILE* file = std::fopen(scratch("pack").c_str(), "wb");
  if (!file) return;
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);

  if (openPack(scratch("pack").c_str()) != 1) __builtin_trap();
  volatile uint8_t sink = 0;
  for (int member = 0; member < 64; ++member) {
    const uint8_t* bytes = nextPackMember();
    const int32_t memberSize = packMemberSize();
    if (!bytes) {
      if (memberSize != -1) __builtin_trap();
      break;
    }
    if (memberSize < 0) __builtin_trap();
    for (int32_t i = 0; i < memberSize; ++i) sink = sink + bytes[i];
  }
  closePack();
  if (packMemberSize() != -1 || nextPackMember() != nullptr) __builtin_trap();

  ExtractPack(scratch("pack").c_str(), scratch("work").c_str());
  std::remove(scratch("work").c_str());
  std::remove(scratch("pack").c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setFailureReports(false);  // a line for every broken input would flood the log
  startDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testOneInput(data, size);
  if (startDirectory() < 0 || fchdir(startDirectory()) != 0) __builtin_trap();
  return 0;
}
