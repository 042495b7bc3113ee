#include "pack/extract_pack.h"

#include "pack/pack_reader.h"
#include "platform/platform.h"

void ExtractPack(const char* packName, const char* workingFileName) {
  // No result is tested: a missing pack still creates (or empties) the
  // working file, since the null member address writes nothing.
  openPack(packName);
  createFileForWriting(kWorkingFileSlot, workingFileName);
  const uint8_t* member = nextPackMember();
  const int32_t size = packMemberSize();
  writeToCurrentFile(member, size);
  closeFileSlot(kWorkingFileSlot);
  closePack();
}
