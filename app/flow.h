// The game's screens and the frame driver.
//
// Each screen's frame is one procedure that begins with presentFrame. The game
// runs RunFrame for ever; the headless runner runs it a counted number of
// times. Every change of screen happens inside a frame procedure and takes
// effect with the next frame.
#pragma once

enum class Screen { Title, PressFire, Play, GameOver };

extern Screen activeScreen;

// Finds the program directory (the executable's own folder, where the packs
// are read and the working files made). When it cannot be found, prints one
// line naming the reason and ends the process with status 1, before any file
// is touched. StartUp begins with it; the headless runner calls it earlier.
void FindProgramDirectoryOrExit();
// The start-up: clears the state, sets up the platform, unpacks and loads the
// assets and enters the title screen.
void StartUp();
// Runs one frame of the active screen.
void RunFrame();
// StartUp, then frames until the exit path ends the process. Never returns.
[[noreturn]] void RunGame();

// The exit path: shuts the platform down and ends the process with status 0.
[[noreturn]] void ExitGame();
// Called by ExitGame before anything is shut down (the headless runner writes
// its last trace line here). When the hook returns false the process ends
// with status 1 instead of 0.
void setBeforeExitHook(bool (*hook)());

// Screen entries and frames, in the order a game passes through them.
void TitleEntry();
void TitleFrame();
void GameStart();
void PressFireFrame();
void PlayFrame();
void GameOverFrame();
