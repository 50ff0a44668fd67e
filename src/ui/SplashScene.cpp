/*
 * onStart returns at once; the sequence does the waiting, then loads the scene.
 */
#include "ui/SplashScene.h"

#include "platform/core/Engine.h"

void SplashScene::onStart() {
  startSequence(openMainMenu());
}

ud::Sequence SplashScene::openMainMenu() {
  co_await ud::wait(1.0);
  ud::engine().loadScene("MainMenu");
}

UD_REGISTER_COMPONENT(SplashScene)
