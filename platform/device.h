// The video and input device under the shared core. Private to platform/.
//
// Three implementations are linked in by choice of library: sdl/ (a real
// window, events, frame pacing), headless/ (nothing on screen, keys from the
// caller) and web/ (the page's canvas, frame pacing by the browser). Everything the player sees is computed by the core; the device
// only shows the finished 800x600 picture and reports keys and quit requests.
#pragma once

#include <cstdint>

// Called while the screen layer is set up. The SDL device ends the process
// here (one line on stderr, exit status 1) when no display can be used.
void deviceSetUp();
void deviceShutDown();

// Opens the window that shows the back buffer. False when it cannot.
bool deviceOpenDisplay(const char* title);

// Shows an 800x600 picture of 5-6-5 pixels (in step with the retrace where
// the driver offers it).
void devicePresent(const uint16_t* pixels);

// Holds the frame cap: returns no sooner than minFrameNs nanoseconds after the
// previous call returned (0: no cap).
void deviceHoldFrameCap(int64_t minFrameNs);

// Handles pending window, keyboard and controller events.
void devicePumpEvents();

// The pause while the player looks away. True while the window is minimised
// or has lost the keyboard focus: the device has then stopped the sound and
// first waited, without spinning, up to a tenth of a second for events and
// handled them. False (at once) while the window is in front, after the sound
// has been started again. presentFrame repeats the call, and runs the exit
// path on a quit request, until it returns false. The headless device is never
// away.
bool deviceWaitWhileAway();

// Copies the current state of every key code (0..255) into down.
void deviceKeyStates(bool* down);

// True once after the window was closed or SIGINT/SIGTERM arrived.
bool deviceTakeQuitRequest();

// Shows a message box and waits until it is dismissed (see
// showFailureMessage); the headless device shows nothing.
void deviceShowMessage(const char* title, const char* text);
