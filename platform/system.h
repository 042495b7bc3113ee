// What differs between operating systems below the platform operations, apart
// from files: the monotonic clock, sleeping to a deadline on it, and quit
// requests from outside the window (SIGINT and SIGTERM; on Windows Ctrl+C and
// the closing of the console). platform/posix/ and platform/windows/ hold one
// implementation each, chosen by the build. Private to platform/.
#pragma once

#include <cstdint>
#include <vector>

// Nanoseconds of a monotonic clock with an arbitrary start; never goes back.
int64_t monotonicNs();
// Sleeps until monotonicNs() reaches dueNs (no time spent spinning); returns
// at once when it has passed already.
void sleepUntilNs(int64_t dueNs);
// Makes quit requests from outside only set a flag, which
// takeOutsideQuitRequest reads and clears on the game thread.
void catchOutsideQuitRequests();
bool takeOutsideQuitRequest();

// SDL's video drivers for the session's own display servers, in the order to
// try them, each with the environment variable that names its server (null:
// the system always has one). No other driver is tried: left to itself, SDL
// would go on to drivers that show nothing.
struct SessionDisplay {
  const char* driver;
  const char* variable;
};
std::vector<SessionDisplay> sessionDisplays();
