// Game controllers as key codes: the d-pad or the left stick steers, the south
// button is the space bar, Start and Back are Escape.
#include "platform/sdl/controller_input.h"

#include <algorithm>
#include <iterator>

#include "platform/platform.h"

namespace {

// Controller-driven codes, one source per cause so that releasing the d-pad
// does not cancel an arrow still held by the stick.
enum ControllerSource { kButtons = 0, kStick = 1, kSourceCount = 2 };
bool controllerKeys[kSourceCount][kKeyCount];

void handleButton(uint8_t button, bool down) {
  int code = 0;
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      code = kKeyUp;
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      code = kKeyDown;
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      code = kKeyLeft;
      break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      code = kKeyRight;
      break;
    case SDL_CONTROLLER_BUTTON_A:
      code = kKeySpace;
      break;
    case SDL_CONTROLLER_BUTTON_START:
    case SDL_CONTROLLER_BUTTON_BACK:
      code = kKeyEscape;
      break;
    default:
      return;
  }
  controllerKeys[kButtons][code] = down;
}

void handleAxis(uint8_t axis, int16_t value) {
  constexpr int kDeadZone = 12000;  // of 32767
  if (axis == SDL_CONTROLLER_AXIS_LEFTX) {
    controllerKeys[kStick][kKeyLeft] = value < -kDeadZone;
    controllerKeys[kStick][kKeyRight] = value > kDeadZone;
  } else if (axis == SDL_CONTROLLER_AXIS_LEFTY) {
    controllerKeys[kStick][kKeyUp] = value < -kDeadZone;
    controllerKeys[kStick][kKeyDown] = value > kDeadZone;
  }
}

}  // namespace

bool handleControllerEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      SDL_GameControllerOpen(event.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED: {
      SDL_GameController* controller = SDL_GameControllerFromInstanceID(event.cdevice.which);
      if (controller) SDL_GameControllerClose(controller);
      releaseControllerKeys();
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      handleButton(event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    case SDL_CONTROLLERAXISMOTION:
      handleAxis(event.caxis.axis, event.caxis.value);
      return true;
    default:
      return false;
  }
}

void releaseControllerKeys() {
  for (auto& source : controllerKeys) std::fill(std::begin(source), std::end(source), false);
}

bool controllerHoldsKey(int code) {
  return code >= 0 && code < kKeyCount &&
         (controllerKeys[kButtons][code] || controllerKeys[kStick][code]);
}
