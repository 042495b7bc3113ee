// The clock, the sleep and the console's quit requests on Windows.
#include <windows.h>

#include <atomic>

#include "platform/system.h"

namespace {

std::atomic<bool> quitArrived{false};

// Windows runs this on a thread of its own. After a close, log-off or
// shut-down event the process ends as soon as the handler returns, so the
// handler waits there for the game thread to take the exit path (which ends
// the process) within the few seconds the system allows.
BOOL WINAPI onConsoleEvent(DWORD event) {
  quitArrived = true;
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    Sleep(4000);
  }
  return TRUE;
}

int64_t counterFrequency() {
  static const int64_t frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<int64_t>(f.QuadPart);
  }();
  return frequency;
}

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

// A high-resolution waitable timer where the system has one (Windows 10
// 1803 on); otherwise a plain one, run with the timer period raised to 1 ms
// for the length of each wait.
struct FrameTimer {
  HANDLE handle = nullptr;
  bool highResolution = false;
  FrameTimer() {
    handle = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                    TIMER_ALL_ACCESS);
    highResolution = handle != nullptr;
    if (!handle) handle = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  }
};

}  // namespace

int64_t monotonicNs() {
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  const int64_t frequency = counterFrequency();
  // Whole seconds and the rest apart, so that the product cannot overflow.
  return count.QuadPart / frequency * 1000000000 +
         count.QuadPart % frequency * 1000000000 / frequency;
}

void sleepUntilNs(int64_t dueNs) {
  static FrameTimer timer;
  const int64_t waitNs = dueNs - monotonicNs();
  if (waitNs <= 0) return;
  if (!timer.handle) {
    timeBeginPeriod(1);
    Sleep(static_cast<DWORD>((waitNs + 999999) / 1000000));
    timeEndPeriod(1);
    return;
  }
  // A negative due time is relative, in units of 100 ns.
  LARGE_INTEGER due;
  due.QuadPart = -((waitNs + 99) / 100);
  if (!timer.highResolution) timeBeginPeriod(1);
  if (SetWaitableTimer(timer.handle, &due, 0, nullptr, nullptr, FALSE)) {
    WaitForSingleObject(timer.handle, INFINITE);
  }
  if (!timer.highResolution) timeEndPeriod(1);
}

void catchOutsideQuitRequests() {
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

bool takeOutsideQuitRequest() {
  return quitArrived.exchange(false);
}

std::vector<SessionDisplay> sessionDisplays() {
  return {{"windows", nullptr}};
}
