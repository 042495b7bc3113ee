// Game controllers as key codes, for the devices that read their input through
// SDL: the desktop window and the browser page. Private to platform/.
#pragma once

#include <SDL.h>

// Handles a controller event (plugged in, unplugged, button, stick); false for
// every other event, which is left to the caller.
bool handleControllerEvent(const SDL_Event& event);

// Lets go of every key a controller holds.
void releaseControllerKeys();

// True while a controller holds the key code (0..kKeyCount-1) down.
bool controllerHoldsKey(int code);
