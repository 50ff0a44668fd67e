// The loading scene's component: fills its bar over one second, then loads
// "GamePlay". The bar measures nothing; it is a fixed-time animation.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace ud {
class Image;
}

class LoadingScene : public ud::Component {
  UD_COMPONENT(LoadingScene)

  ud::Ref<ud::Image> LoadingBar;  // a filled image; its fill amount is the progress

  void onStart() override;
  static void describe(ud::ClassBuilder<LoadingScene>& c);
};
