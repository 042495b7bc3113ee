#include "pack/extract_pack.h"

#include <string>

#include "pack/pack_reader.h"
#include "platform/platform.h"

namespace {

// The full path of a name as the extraction resolves it, for messages.
std::string InProgramDirectory(const char* name) {
  const std::string text = name ? name : "";
  return !text.empty() && text[0] == '/' ? text : programDirectory() + text;
}

}  // namespace

void ExtractPack(const char* packName, const char* workingFileName) {
  // A working file is made in the program directory or nowhere: a relative
  // name must never land in whatever directory is current.
  if (!enterProgramDirectory()) {
    reportFailure("cannot enter the program directory", lastFailure());
    return;
  }
  // The game tests no result: a missing pack still creates (or empties) the
  // working file, since the null member address writes nothing. The results
  // are looked at only to explain a failure on stderr.
  const bool packOpened = openPack(packName) == 1;
  if (!packOpened) reportFailure(InProgramDirectory(packName), lastFailure());
  if (!createFileForWriting(kWorkingFileSlot, workingFileName)) {
    reportFailure(InProgramDirectory(workingFileName), lastFailure());
  }
  const uint8_t* member = nextPackMember();
  // Also a member that is delivered although its check value does not match:
  // the game uses it, but never without a word.
  if (packOpened && packMemberStatus() != PackMemberStatus::kDelivered) {
    reportFailure(InProgramDirectory(packName), packReaderProblem());
  }
  const int32_t size = packMemberSize();
  if (!writeToCurrentFile(member, size)) {
    reportFailure(InProgramDirectory(workingFileName), lastFailure());
  }
  closeFileSlot(kWorkingFileSlot);
  closePack();
}
