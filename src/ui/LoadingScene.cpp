/*
 * Chains the scene change to the bar's tween: loading starts from its completion, after the time
 * scale is back at 1.
 */
#include "ui/LoadingScene.h"

#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/widgets/Image.h"

void LoadingScene::onStart() {
  ud::engine().setTimeScale(1.0);
  ud::tweenFill(*LoadingBar, 1.0f, 1.0, [] { ud::engine().loadScene("GamePlay"); });
}

void LoadingScene::describe(ud::ClassBuilder<LoadingScene>& c) {
  c.field("LoadingBar", &LoadingScene::LoadingBar);
}

UD_REGISTER_COMPONENT(LoadingScene)
