/*
 * Opens the panel at start and fills in the text for the level number held by Preferences. The
 * buttons switch only the panel, so reopening it shows the same briefing. The check in describe
 * compares the number of texts with the number of levels, while onStart guards the index at run
 * time.
 */
#include "missions/MissionUI.h"

#include "core/LevelManager.h"
#include "core/Preferences.h"
#include "platform/core/FieldCodecs.h"
#include "platform/math/Text.h"
#include "platform/widgets/Text.h"

void MissionUI::onStart() {
  panelMission->setActive(true);
  std::int32_t level = Preferences::Instance().Level();
  // With 3 texts, levels 1 to 3 read entries 0 to 2, while 0 and 4 are reported. Testing level < 1
  // first keeps a negative number from turning into a huge unsigned one in the cast.
  if (level < 1 || static_cast<std::size_t>(level) > missions.size()) {
    // The panel stays shown with its text unchanged.
    reportError("no mission text for level " + ud::toText(level) + " (missions holds " +
                ud::toText(missions.size()) + ")");
    return;
  }
  txtMission->text = missions[static_cast<std::size_t>(level) - 1];
}

void MissionUI::btnCloseBriefing() {
  panelMission->setActive(false);
}

void MissionUI::btnOpenBriefing() {
  panelMission->setActive(true);
}

void MissionUI::describe(ud::ClassBuilder<MissionUI>& c) {
  c.field("txtMission", &MissionUI::txtMission)
      .field("panelMission", &MissionUI::panelMission)
      .field("missions", &MissionUI::missions);
  c.op("btnCloseBriefing", &MissionUI::btnCloseBriefing)
      .op("btnOpenBriefing", &MissionUI::btnOpenBriefing);
  // One mission text per level, when the scene's level list is in reach.
  c.check([](const MissionUI& ui) -> ud::Status {
    const LevelManager* levels = LevelManager::FindInScene(ui);
    // With no LevelManager found there is nothing to compare, and the check passes.
    if (!levels || ui.missions.size() == levels->Levels.size()) return {};
    return ud::fail("missions holds " + ud::toText(ui.missions.size()) +
                    " entries but LevelManager.Levels " + ud::toText(levels->Levels.size()) +
                    " (one entry per level)");
  });
}

UD_REGISTER_COMPONENT(MissionUI)
