// ExtractPack: writes the first member of a pack into a working file in the
// program directory. It reports nothing: an empty working file is the only
// trace of a missing, empty or unreadable pack.
#pragma once

// The working file is written through this platform file slot.
constexpr int kWorkingFileSlot = 1;

void ExtractPack(const char* packName, const char* workingFileName);
