/*
 * Keeps the active screen, starting at Title, and hands each frame to that screen's procedure;
 * RunGame repeats frames after StartUp.
 */
#include "app/flow.h"

Screen activeScreen = Screen::Title;

void RunFrame() {
  switch (activeScreen) {
    case Screen::Title:
      TitleFrame();
      break;
    case Screen::PressFire:
      PressFireFrame();
      break;
    case Screen::Play:
      PlayFrame();
      break;
    case Screen::GameOver:
      GameOverFrame();
      break;
  }
}

void RunGame() {
  StartUp();
  for (;;) RunFrame();
}
