// The program's one pack reader.
#include "pack/pack_reader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "pack/block_decoder.h"
#include "pack/block_format.h"

namespace {

struct FreeDeleter {
  void operator()(uint8_t* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<uint8_t[], FreeDeleter>;

bool packOpen = false;
PackMemberStatus status = PackMemberStatus::kNoPack;
std::string problem = "no pack is open";
PackMemberHeader header = {0, 0, 0};
Buffer memberBuffer;
int32_t memberSize = -1;

std::string hex32(uint32_t v) {
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", v);
  return text;
}

// Allocations never throw: a size too large simply gives null. A 0-byte
// member still gets a real address, so that it counts as delivered.
Buffer allocateZeroed(uint32_t size) {
  return Buffer(static_cast<uint8_t*>(std::calloc(size == 0 ? 1 : size, 1)));
}

// Ends nextPackMember without a member.
const uint8_t* refuse(PackMemberStatus why, std::string text) {
  status = why;
  problem = std::move(text);
  return nullptr;
}

}  // namespace

bool plausibleMemberSizes(uint32_t unpackedSize, uint32_t storedSize) {
  if (unpackedSize > kMaxAssetBytes || storedSize > kMaxAssetBytes) return false;
  return storedSize == unpackedSize || unpackedSize <= maxBlockOutput(storedSize);
}

PackMemberStatus decodeMemberBlock(uint8_t* block, uint32_t blockLength, uint8_t* destination,
                                   uint32_t unpackedSize, std::string& problem) {
  // A block begins with its magic "ZQ" and carries its own size; one that
  // disagrees with its member header is not the member's data, whatever it
  // decodes to.
  if (blockLength < kBlockHeaderSize || !hasBlockMagic(block)) {
    problem = "compressed member is not a block";
    return PackMemberStatus::kRefused;
  }
  if (blockUnpackedSize(block) != unpackedSize) {
    problem = "block size " + std::to_string(blockUnpackedSize(block)) +
              " differs from member size " + std::to_string(unpackedSize);
    return PackMemberStatus::kRefused;
  }
  // With the check field 0 the decoder's result is the count written, or 0
  // for a broken stream; the check value is then compared here.
  const uint32_t check = readLe32(block + kBlockCheckOffset);
  writeLe32(block + kBlockCheckOffset, 0);
  const uint32_t written = decodeBlockBounded(block, blockLength, destination, unpackedSize);
  writeLe32(block + kBlockCheckOffset, check);
  if (written != unpackedSize) {
    problem = "block does not decode to its " + std::to_string(unpackedSize) + " bytes";
    return PackMemberStatus::kRefused;
  }
  // A member decoded in full is delivered even when the check value does not
  // match, as stored packs may rely on; it is only reported. A check value
  // of fewer than 4 bytes is 0, so a nonzero field never matches there.
  const uint32_t actual = check != 0 ? blockCheckValue(destination, unpackedSize) : 0;
  if (actual != check) {
    problem = "check value does not match (block " + hex32(check) + ", data " + hex32(actual) + ")";
    return PackMemberStatus::kCheckMismatch;
  }
  problem.clear();
  return PackMemberStatus::kDelivered;
}

int openPack(const char* packName) {
  closePack();
  if (!enterProgramDirectory()) return 0;
  if (!packName || !openFileForReading(kPackFileSlot, packName)) return 0;
  packOpen = true;
  status = PackMemberStatus::kEndOfPack;
  problem = "no member read yet";
  return 1;
}

const uint8_t* nextPackMember() {
  memberSize = -1;
  header = {0, 0, 0};
  if (!packOpen) return refuse(PackMemberStatus::kNoPack, "no pack is open");

  uint8_t bytes[kMemberHeaderSize];
  // A header cut short by the end of the file ends the pack like a clean end.
  const int64_t headerBytes = readFromFileSlot(kPackFileSlot, bytes, sizeof bytes);
  if (headerBytes != sizeof bytes) {
    return refuse(PackMemberStatus::kEndOfPack,
                  headerBytes == 0 ? kNoFurtherMember : "member header cut short");
  }
  const MemberHeader member = parseMemberHeader(bytes);
  const uint32_t unpackedSize = member.unpackedSize;
  const uint32_t storedSize = member.storedSize;
  header = {unpackedSize, storedSize, 0};

  memberBuffer.reset();
  // Sizes beyond any asset, or more data than the block could hold, are
  // refused before anything is allocated: a header of 8 bytes could
  // otherwise have gigabytes of zeros written to the working file.
  if (!plausibleMemberSizes(unpackedSize, storedSize)) {
    return refuse(PackMemberStatus::kRefused, "implausible member sizes (unpacked " +
                                                  std::to_string(unpackedSize) + ", stored " +
                                                  std::to_string(storedSize) + ", at most " +
                                                  std::to_string(kMaxAssetBytes) + ")");
  }
  // Zeroed, so that bytes a broken block leaves unwritten are 0 rather than
  // old heap contents.
  memberBuffer = allocateZeroed(unpackedSize);
  if (!memberBuffer) return refuse(PackMemberStatus::kRefused, "member cannot be allocated");
  Buffer staging(static_cast<uint8_t*>(std::malloc(storedSize == 0 ? 1 : storedSize)));
  if (!staging) return refuse(PackMemberStatus::kRefused, "member cannot be allocated");

  const int64_t delivered = readFromFileSlot(kPackFileSlot, staging.get(), storedSize);
  if (delivered != storedSize) {
    memberBuffer.reset();
    return refuse(PackMemberStatus::kRefused, "member payload cut short (" +
                                                  std::to_string(delivered) + " of " +
                                                  std::to_string(storedSize) + " bytes)");
  }
  if (isStoredMember(member)) {
    std::memcpy(memberBuffer.get(), staging.get(), storedSize);
    status = PackMemberStatus::kDelivered;
    problem.clear();
  } else {
    if (storedSize >= kBlockHeaderSize) {
      header.checkValue = readLe32(staging.get() + kBlockCheckOffset);
    }
    status =
        decodeMemberBlock(staging.get(), storedSize, memberBuffer.get(), unpackedSize, problem);
    if (status == PackMemberStatus::kRefused) {
      memberBuffer.reset();
      return nullptr;
    }
  }
  // Fits: kMaxAssetBytes is below 2 GiB.
  memberSize = static_cast<int32_t>(unpackedSize);
  return memberBuffer.get();
}

PackMemberStatus packMemberStatus() {
  return status;
}

PackMemberHeader lastPackMemberHeader() {
  return header;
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
  status = PackMemberStatus::kNoPack;
  problem = "no pack is open";
  header = {0, 0, 0};
  memberBuffer.reset();
  memberSize = -1;
}
