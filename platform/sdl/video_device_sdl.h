// What the SDL2 video device offers beyond platform/device.h: the choice of
// how the picture is scaled to the screen, for tests and measurements.
#pragma once

// Where a GPU renders, the renderer scales (nearest pixel to a whole multiple
// in a render target, then linearly to the fitted size). Where rendering is
// done in software (SDL's software renderer, or a software OpenGL such as
// llvmpipe), the CPU scales with tables straight into the window's surface,
// which costs far less than a software GPU's passes.
enum class SdlScaling { kChosen, kRenderer, kCpu };

// Forces the way of scaling for displays opened afterwards (kChosen: pick by
// the renderer, as the game does).
void sdlForceScaling(SdlScaling scaling);
// The way in use by the open display (kChosen when none is open).
SdlScaling sdlScalingInUse();
