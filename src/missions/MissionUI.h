// The briefing panel: at a level's start it shows the level's mission text;
// buttons close and reopen it.
#pragma once

#include <string>
#include <vector>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace ud {
class Text;
}

class MissionUI : public ud::Component {
  UD_COMPONENT(MissionUI)

  ud::Ref<ud::Text> txtMission;
  ud::ObjectRef panelMission;
  std::vector<std::string> missions;  // entry L - 1 belongs to level L

  void btnCloseBriefing();
  void btnOpenBriefing();

  void onStart() override;
  static void describe(ud::ClassBuilder<MissionUI>& c);
};
