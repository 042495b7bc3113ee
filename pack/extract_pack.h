// ExtractPack: writes the first member of a pack into a working file in the
// program directory. The game tests no result: an empty working file is what
// a missing, empty or unreadable pack leaves. Each failure, and a member used
// although its check value does not match, is also told in one line on
// stderr.
#pragma once

// The working file is written through this platform file slot.
constexpr int kWorkingFileSlot = 1;

void ExtractPack(const char* packName, const char* workingFileName);
