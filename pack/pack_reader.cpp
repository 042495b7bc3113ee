// The program's one pack reader.
#include "pack/pack_reader.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "pack/block_decoder.h"

namespace {

struct FreeDeleter {
  void operator()(uint8_t* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<uint8_t[], FreeDeleter>;

bool packOpen = false;
std::string problem = "no pack is open";
Buffer memberBuffer;
int32_t memberSize = -1;

uint32_t load32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Sizes beyond any asset, or more data than the block could hold, are
// refused before anything is allocated: a header of 8 bytes could otherwise
// have gigabytes of zeros written to the working file.
bool PlausibleSizes(uint32_t unpackedSize, uint32_t storedSize) {
  if (unpackedSize > kMaxMemberSize || storedSize > kMaxMemberSize) return false;
  return storedSize == unpackedSize || unpackedSize <= maxBlockOutput(storedSize);
}

// Allocations never throw: a size too large simply gives null. A 0-byte
// member still gets a real address, so that it counts as delivered.
Buffer allocateZeroed(uint32_t size) {
  return Buffer(static_cast<uint8_t*>(std::calloc(size == 0 ? 1 : size, 1)));
}

}  // namespace

int openPack(const char* packName) {
  closePack();
  if (!enterProgramDirectory()) return 0;
  if (!packName || !openFileForReading(kPackFileSlot, packName)) return 0;
  packOpen = true;
  return 1;
}

const uint8_t* nextPackMember() {
  memberSize = -1;
  problem = "no pack is open";
  if (!packOpen) return nullptr;

  uint8_t header[8];
  // A header cut short by the end of the file ends the pack like a clean end.
  const int64_t headerBytes = readFromFileSlot(kPackFileSlot, header, sizeof header);
  if (headerBytes != sizeof header) {
    problem = headerBytes == 0 ? "no further member" : "member header cut short";
    return nullptr;
  }
  const uint32_t unpackedSize = load32(header);
  const uint32_t storedSize = load32(header + 4);

  memberBuffer.reset();
  if (!PlausibleSizes(unpackedSize, storedSize)) {
    problem = "implausible member sizes (unpacked " + std::to_string(unpackedSize) + ", stored " +
              std::to_string(storedSize) + ")";
    return nullptr;
  }
  problem = "member cannot be allocated";
  // Zeroed, so that bytes a broken block leaves unwritten are 0 rather than
  // old heap contents.
  memberBuffer = allocateZeroed(unpackedSize);
  if (!memberBuffer) return nullptr;
  Buffer staging(static_cast<uint8_t*>(std::malloc(storedSize == 0 ? 1 : storedSize)));
  if (!staging) return nullptr;

  const int64_t delivered = readFromFileSlot(kPackFileSlot, staging.get(), storedSize);
  if (delivered != storedSize) {
    // Treated like a member that cannot be allocated: a short payload would
    // be missing data with nothing to tell.
    memberBuffer.reset();
    problem = "member payload cut short (" + std::to_string(delivered) + " of " +
              std::to_string(storedSize) + " bytes)";
    return nullptr;
  }
  if (storedSize == unpackedSize) {
    std::memcpy(memberBuffer.get(), staging.get(), storedSize);
  } else {
    // The result is not consulted: a member whose check value does not match
    // is delivered with what was decoded.
    decodeBlockBounded(staging.get(), storedSize, memberBuffer.get(), unpackedSize);
  }
  // Fits: kMaxMemberSize is below 2 GiB.
  memberSize = static_cast<int32_t>(unpackedSize);
  problem = "";
  return memberBuffer.get();
}

const char* packReaderProblem() {
  return problem.c_str();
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
