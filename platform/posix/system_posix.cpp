// The clock, the sleep and the quit signals on Linux (POSIX).
#include <signal.h>
#include <time.h>

#include <cerrno>

#include "platform/system.h"

namespace {

volatile sig_atomic_t signalArrived = 0;

// Only a flag here: the quit request is handled later on the game thread.
void onSignal(int) {
  signalArrived = 1;
}

}  // namespace

int64_t monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void sleepUntilNs(int64_t dueNs) {
  // One sleep to an absolute deadline: a signal that cuts it short only
  // repeats the same call.
  const timespec deadline{static_cast<time_t>(dueNs / 1000000000),
                          static_cast<long>(dueNs % 1000000000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

void catchOutsideQuitRequests() {
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool takeOutsideQuitRequest() {
  if (!signalArrived) return false;
  signalArrived = 0;
  return true;
}

std::vector<SessionDisplay> sessionDisplays() {
  return {{"x11", "DISPLAY"}, {"wayland", "WAYLAND_DISPLAY"}};
}
