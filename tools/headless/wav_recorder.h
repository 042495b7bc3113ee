// The --audio option of zorvex-headless: the run's mixed output, pulled from
// the headless device frame by frame and written as a 16-bit stereo WAV file.
#pragma once

#include <string>

// Sample frames mixed for each game frame: 48000 Hz over 60 frames a second.
constexpr int kAudioFramesPerGameFrame = 800;

// Creates the file (its header is completed by CloseWavRecorder); false with
// errno set when it cannot be created.
bool OpenWavRecorder(const std::string& path);
// Mixes the next game frame's sound and appends it. Does nothing when no file
// is open.
void RecordFrameAudio();
// Writes the final lengths into the header and closes the file; false on a
// write error. Safe when nothing is open.
bool CloseWavRecorder();
