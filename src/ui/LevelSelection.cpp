/*
 * Sets up the level buttons from stored progress and passes the player's choice on. onStart
 * unlocks or locks each button by its index, adds marks and best times for finished levels, and
 * shows the object of the stored mode. The button handlers write to Preferences first and then
 * open a loading panel or reload the scene, so the next screen reads the new values. Levels count
 * from 1 in storage and events, while the lists here count from 0.
 */
#include "ui/LevelSelection.h"

#include <string>

#include "ads/CustomAnalytics.h"
#include "core/GameManager.h"
#include "core/Preferences.h"
#include "core/SoundManager.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/math/Text.h"
#include "platform/store/Store.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Text.h"
#include "ui/ModeSelection.h"
#include "ui/Panels.h"

void LevelSelection::onStart() {
  ud::engine().setTimeScale(1.0);
  const std::int32_t unlocked = Preferences::Instance().LevelUnlock();
  for (std::size_t i = 0; i < levels.size(); ++i) {
    ud::Button& button = *levels[i];
    // With three levels unlocked, indices 0 to 2 pass and index 3 is locked, as 3 > 2. The signed
    // 64-bit comparison keeps a stored 0 working: the limit becomes -1 and every level locks,
    // where an unsigned subtraction would wrap.
    if (static_cast<std::int64_t>(i) > static_cast<std::int64_t>(unlocked) - 1) {
      lockLevel(button, i);
    } else {
      button.interactable = true;
      if (ud::GameObject* lock = button.gameObject().findChild("lock"))
        lock->setActive(false);
      else
        reportError("level button '" + button.gameObject().path() + "' has no child named 'lock'");
    }
  }
  showBestTimes();
  // Mode 0 is stunt; any other stored number counts as rescue, so exactly one of the two objects
  // is shown.
  const bool rescue = Preferences::Instance().Mode() != 0;
  StuntMode->setActive(!rescue);
  RescueMode->setActive(rescue);
}

// A finished level shows its mark (child "Done") and its best time in place
// of its caption (child "Caption"); buttons without those children show
// nothing more.
void LevelSelection::showBestTimes() {
  const ud::Store& store = ud::engine().store();
  for (std::size_t i = 0; i < levels.size(); ++i) {
    ud::GameObject& button = levels[i]->gameObject();
    // Times are stored in tenths of a second under the level number, hence the + 1. An absent key
    // reads as 0, which means not finished; 754 shows as "75.4 s".
    const std::int32_t tenths =
        store.getInt(GameManager::BestTimeKey(static_cast<std::int32_t>(i) + 1), 0);
    const bool done = tenths > 0;
    if (ud::GameObject* mark = button.findChild("Done")) mark->setActive(done);
    // An unfinished level keeps the caption the scene gave it.
    if (!done) continue;
    if (ud::GameObject* caption = button.findChild("Caption"))
      if (auto* text = caption->getComponent<ud::Text>())
        text->text = ud::formatF1(tenths / 10.0) + " s";
  }
}

// The level stays locked: not responding, its lock visible with the level's
// picture.
void LevelSelection::lockLevel(ud::Button& button, std::size_t index) {
  // Done before the lock is looked up, so a button whose lock child or image is missing still does
  // not respond.
  button.interactable = false;
  ud::GameObject* lock = button.gameObject().findChild("lock");
  // A missing child and a child without an image both end as null here and share one error
  // message.
  ud::Image* image = lock ? lock->getComponent<ud::Image>() : nullptr;
  if (!image) {
    reportError("level button '" + button.gameObject().path() +
                "' has no child named 'lock' with an image");
    return;
  }
  // The common picture serves every lock unless multipleLocks is set; then the entry with the
  // button's own index is used.
  if (!multipleLocks) {
    image->sprite = lockSprite;
  } else if (index < multipleLockSprite.size()) {
    image->sprite = multipleLockSprite[index];
  } else {
    // The scene check refuses such a file; a list shortened at run time
    // keeps the common picture.
    reportError("multipleLockSprite has no entry " + ud::toText(index) + "; using lockSprite");
    image->sprite = lockSprite;
  }
}

void LevelSelection::btnSelectLevel(int levelNum) {
  // The argument is the level number, not the button's index: the first button passes 1.
  Preferences::Instance().SetLevel(levelNum);
  PlaySound();
  showIfHidden(heliLoading);
  CustomAnalytics::EventMessage("selected_level_" + ud::toText(levelNum) + "_of_" +
                                ModeSelection::gameMode);
}

void LevelSelection::btn_back() {
  PlaySound();
  showIfHidden(modeLoading);
  CustomAnalytics::EventMessage("back_to_modes_from_levels");
}

// Free and unconditional: every level opens, and the reload locks nothing.
void LevelSelection::btnUnlockAllLevel() {
  PlaySound();
  // Must be stored before the reload, because the new scene's onStart reads it to decide the
  // locks. With ten levels the stored 10 makes the limit 9, which no index exceeds.
  Preferences::Instance().SetLevelUnlock(static_cast<std::int32_t>(levels.size()));
  ud::engine().loadScene("LevelSelection");
  CustomAnalytics::EventMessage("wants_to_unlock_all_levels");
}

void LevelSelection::PlaySound() {
  SoundManager::Instance->PlayBtnClick();
}

void LevelSelection::describe(ud::ClassBuilder<LevelSelection>& c) {
  c.field("levels", &LevelSelection::levels)
      .field("lockSprite", &LevelSelection::lockSprite)
      .field("multipleLocks", &LevelSelection::multipleLocks)
      .field("multipleLockSprite", &LevelSelection::multipleLockSprite)
      .field("RescueMode", &LevelSelection::RescueMode)
      .field("StuntMode", &LevelSelection::StuntMode)
      .field("heliLoading", &LevelSelection::heliLoading)
      .field("modeLoading", &LevelSelection::modeLoading);
  c.op("btnSelectLevel", &LevelSelection::btnSelectLevel)
      .op("btn_back", &LevelSelection::btn_back)
      .op("btnUnlockAllLevel", &LevelSelection::btnUnlockAllLevel);
  c.check([](const LevelSelection& s) -> ud::Status {
    // Extra pictures are accepted; too few would send the last levels to the fallback in
    // lockLevel.
    if (s.multipleLocks && s.multipleLockSprite.size() < s.levels.size())
      return ud::fail("multipleLocks wants a lock picture per level: " +
                      ud::toText(s.multipleLockSprite.size()) + " pictures for " +
                      ud::toText(s.levels.size()) + " levels");
    return {};
  });
}

UD_REGISTER_COMPONENT(LevelSelection)
