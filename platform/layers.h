// Set-up and shut-down of the single layers of the platform, called by
// setUpPlatform and shutDownPlatform in their fixed order. Private to platform/.
#pragma once

void setUpFiles();
void shutDownFiles();  // closes every open file slot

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
