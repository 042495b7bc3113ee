// The program's one pack reader.
#include "pack/pack_reader.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "pack/block_decoder.h"

namespace {

struct FreeDeleter {
  void operator()(uint8_t* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<uint8_t[], FreeDeleter>;

bool packOpen = false;
Buffer memberBuffer;
int32_t memberSize = -1;

uint32_t load32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Allocations never throw: a size too large simply gives null. A 0-byte
// member still gets a real address, so that it counts as delivered.
Buffer allocateZeroed(uint32_t size) {
  return Buffer(static_cast<uint8_t*>(std::calloc(size == 0 ? 1 : size, 1)));
}

}  // namespace

int openPack(const char* packName) {
  closePack();
  setCurrentDirectory(programDirectory());
  if (!packName || !openFileForReading(kPackFileSlot, packName)) return 0;
  packOpen = true;
  return 1;
}

const uint8_t* nextPackMember() {
  memberSize = -1;
  if (!packOpen) return nullptr;

  uint8_t header[8];
  // A header cut short by the end of the file ends the pack like a clean end.
  if (readFromFileSlot(kPackFileSlot, header, sizeof header) != sizeof header) return nullptr;
  const uint32_t unpackedSize = load32(header);
  const uint32_t storedSize = load32(header + 4);

  memberBuffer.reset();
  // Zeroed, so that bytes a short or broken payload leaves unwritten are 0
  // rather than old heap contents.
  memberBuffer = allocateZeroed(unpackedSize);
  if (!memberBuffer) return nullptr;
  Buffer staging(static_cast<uint8_t*>(std::malloc(storedSize == 0 ? 1 : storedSize)));
  if (!staging) return nullptr;

  const int64_t delivered = readFromFileSlot(kPackFileSlot, staging.get(), storedSize);
  if (storedSize == unpackedSize) {
    std::memcpy(memberBuffer.get(), staging.get(), static_cast<size_t>(delivered));
  } else {
    // The result is not consulted: a member whose check value does not match
    // is delivered with what was decoded.
    decodeBlockBounded(staging.get(), static_cast<size_t>(delivered), memberBuffer.get(),
                       unpackedSize);
  }
  // Sizes of 2 GiB and more do not fit the signed size; such a member is
  // still delivered, with the size wrapped as the 32-bit field reads.
  memberSize = static_cast<int32_t>(unpackedSize);
  return memberBuffer.get();
}

int32_t packMemberSize() {
  return packOpen ? memberSize : -1;
}

void closePack() {
  if (packOpen) closeFileSlot(kPackFileSlot);
  packOpen = false;
  memberBuffer.reset();
  memberSize = -1;
}
