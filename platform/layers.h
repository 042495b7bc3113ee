// Set-up and shut-down of the single layers of the platform, called by
// setUpPlatform and shutDownPlatform in their fixed order. Private to platform/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

void setUpFiles();
void shutDownFiles();  // closes every open file slot

// Reads a whole file for a loader: opened without blocking, regular files of
// at most maxBytes only. False (bytes empty, lastFailure set) otherwise.
bool readRegularFile(const char* fileName, size_t maxBytes, std::vector<uint8_t>& bytes);
// The two halves of readRegularFile that every system shares: how many bytes
// to ask for (one beyond the limit, to see a file too large; fileSize -1 when
// unknown), and the result once `got` bytes came (`failed`: a read error).
uint64_t wholeReadLength(int64_t fileSize, size_t maxBytes);
bool finishWholeRead(std::vector<uint8_t>& bytes, int64_t got, bool failed, size_t maxBytes);
// Sets what lastFailure reports.
void setFailure(const char* cause);

void setUpRandom();  // seeds from the tick count, or from headlessSetSeed

void setUpScreen();  // screen and sprites
void shutDownScreen();
void setUpSprites3D();
void shutDownSprites3D();
void setUpKeyboard();
void shutDownKeyboard();

void setUpSoundEffects();
void shutDownSoundEffects();
void shutDownMusicPlayer();  // frees modules; stops playback if it was started
