// PackReader: reads a pack file member by member into memory. A pack is a
// plain sequence of members, each an 8-byte header (unpacked size, stored
// size: 32-bit little-endian) and its payload: the data itself when both
// sizes are equal, otherwise one compressed block. There is one reader for
// the whole program, so at most one pack is open at a time.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

// The pack file is read through this platform file slot; nothing else may
// use it while a pack is open.
constexpr int kPackFileSlot = kMaxFileSlots - 1;

// Closes any open pack, makes the program directory the current directory
// (also when the open then fails; it stays so afterwards), and opens the
// named pack for sequential reading. 1 when open, 0 when not (also when the
// program directory cannot be entered: a relative name never resolves
// anywhere else).
int openPack(const char* packName);

// Reads the next member and returns its data, owned by the reader and valid
// until the next call that reads a member header, openPack or closePack; null
// at the end of the pack (also a header cut short), without an open pack, or
// when the member cannot be delivered: a size beyond kMaxAssetBytes or more
// than the stored block can decode to, a buffer that cannot be allocated, a
// payload cut short, or a compressed block that does not decode to exactly
// the member's size (not a block, a size of its own that differs, a broken
// stream, an end marker too early). A member decoded in full is delivered
// also when its check value does not match; packMemberStatus says so.
const uint8_t* nextPackMember();

enum class PackMemberStatus {
  kNoPack,         // no pack open
  kEndOfPack,      // no further member (also a header cut short)
  kRefused,        // a member that cannot be delivered (see nextPackMember)
  kDelivered,      // delivered: stored, or decoded with a matching or no check value
  kCheckMismatch,  // delivered, but the decoded data does not match the block's check value
};
// What the last nextPackMember met.
PackMemberStatus packMemberStatus();
// packReaderProblem at a clean end of the pack (as opposed to a header cut
// short, which ends it too).
constexpr const char* kNoFurtherMember = "no further member";
// Why, in a few words, for messages: empty for a sound member, otherwise
// what is wrong with it or why there is none.
const char* packReaderProblem();

// What the member nextPackMember read last says of itself (all 0 when no
// header was read).
struct PackMemberHeader {
  uint32_t unpackedSize;
  uint32_t storedSize;
  uint32_t checkValue;  // the block's check field; 0 for a stored member or no block
};
PackMemberHeader lastPackMemberHeader();

// Whether a member with these sizes could be real: neither above
// kMaxAssetBytes, and a compressed one no larger than its block can decode
// to. Checked before anything is allocated.
bool plausibleMemberSizes(uint32_t unpackedSize, uint32_t storedSize);

// Decodes a compressed member's block of blockLength bytes into destination,
// which holds unpackedSize zeroed bytes (the member's claimed size). The
// check field is set to 0 while the decoder runs and restored afterwards, so
// that a broken stream and a check value that does not match can be told
// apart. kDelivered or kCheckMismatch when the block decodes to exactly
// unpackedSize bytes, kRefused (problem says why) otherwise.
PackMemberStatus decodeMemberBlock(uint8_t* block, uint32_t blockLength, uint8_t* destination,
                                   uint32_t unpackedSize, std::string& problem);

// The size of the member last returned; -1 when there is none or no pack is
// open.
int32_t packMemberSize();

// Closes the pack and frees the member buffer; does nothing when none is open.
void closePack();
