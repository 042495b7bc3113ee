// PackReader: reads a pack file member by member into memory. A pack is a
// plain sequence of members, each an 8-byte header (unpacked size, stored
// size: 32-bit little-endian) and its payload: the data itself when both
// sizes are equal, otherwise one compressed block. There is one reader for
// the whole program, so at most one pack is open at a time.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// The pack file is read through this platform file slot; nothing else may
// use it while a pack is open.
constexpr int kPackFileSlot = kMaxFileSlots - 1;

// No member size is taken above this, far beyond any real asset: a member
// claiming more is treated like one that cannot be allocated, and zpack
// refuses files larger than this.
constexpr uint32_t kMaxMemberSize = 256u << 20;

// Closes any open pack, makes the program directory the current directory
// (also when the open then fails; it stays so afterwards), and opens the
// named pack for sequential reading. 1 when open, 0 when not (also when the
// program directory cannot be entered: a relative name never resolves
// anywhere else).
int openPack(const char* packName);

// Reads the next member and returns its data, owned by the reader and valid
// until the next call that reads a member header, openPack or closePack; null
// at the end of the pack (also a header cut short), without an open pack, or
// when the member cannot be delivered: a buffer cannot be allocated, a size
// is beyond kMaxMemberSize or more than the stored block can decode to, or
// the payload is cut short. A compressed member is decoded into a zeroed
// buffer, so bytes a broken block leaves unwritten are 0.
const uint8_t* nextPackMember();

// Why the last nextPackMember gave null, in a few words, for messages.
const char* packReaderProblem();

// The size of the member last returned; -1 when there is none or no pack is
// open.
int32_t packMemberSize();

// Closes the pack and frees the member buffer; does nothing when none is open.
void closePack();
