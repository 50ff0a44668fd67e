// The first scene's component: moves on to "MainMenu" one second after the
// splash scene starts.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Sequence.h"

class SplashScene : public ud::Component {
  UD_COMPONENT(SplashScene)

  void onStart() override;

 private:
  ud::Sequence openMainMenu();
};
