/*
 * Decides which level is played and switches its content on. onStart takes the number from test
 * mode or from Preferences, brings it into range with PlayableLevel, optionally moves the player,
 * and activates one entry of Levels. The two static helpers also serve other components:
 * HeliManager shares the range rule, and the load checks use FindInScene to learn the level count.
 */
#include "core/LevelManager.h"

#include <string>
#include <vector>

#include "core/Preferences.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/log/Log.h"
#include "platform/math/Text.h"

void LevelManager::describe(ud::ClassBuilder<LevelManager>& c) {
  c.field("Levels", &LevelManager::Levels);
  c.field("Player", &LevelManager::Player);
  c.field("respawnPlayer", &LevelManager::respawnPlayer);
  c.field("playerSpawns", &LevelManager::playerSpawns);
  c.field("curLevel", &LevelManager::curLevel);
  c.field("testLevel", &LevelManager::testLevel);
  c.field("testLevelNum", &LevelManager::testLevelNum);
  c.order(-110);

  c.check([](const LevelManager& m) -> ud::Status {
    if (m.Levels.empty()) return ud::fail("Levels must hold one content object per level");
    for (std::size_t i = 0; i < m.Levels.size(); ++i)
      if (!m.Levels[i]) return ud::fail("Levels entry " + std::to_string(i) + " is empty");
    // The spawn list matters only when the player is to be moved, so its length is not checked
    // otherwise.
    if (m.respawnPlayer && m.playerSpawns.size() != m.Levels.size())
      return ud::fail("playerSpawns holds " + std::to_string(m.playerSpawns.size()) +
                      " entries but Levels holds " + std::to_string(m.Levels.size()) +
                      " (one spawn point per level)");
    return {};
  });
}

std::int32_t LevelManager::PlayableLevel(std::int32_t stored, std::size_t levelCount) {
  const auto last = static_cast<std::int32_t>(levelCount);
  // With 10 levels, 12 gives 10, 0 gives 1 and 7 stays 7. A count of 0 still gives 1, so a caller
  // must rule out an empty list before indexing with the result.
  if (stored > last) return last < 1 ? 1 : last;
  return stored < 1 ? 1 : stored;
}

const LevelManager* LevelManager::FindInScene(const ud::Component& member) {
  const ud::GameObject* root = &member.gameObject();
  while (root->parent()) root = root->parent();
  std::vector<const ud::GameObject*> open{root};
  while (!open.empty()) {
    const ud::GameObject* o = open.back();
    open.pop_back();
    // Skipping an object here skips everything below it too, as its children are never pushed.
    if (o->markedForDestroy()) continue;
    if (const auto* m = o->getComponent<LevelManager>()) return m;
    // The stack hands back the last entry first, so children go on in reverse: for A, B, C the
    // search visits A and its whole subtree before B.
    for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) open.push_back(*it);
  }
  return nullptr;
}

void LevelManager::onStart() {
  Preferences& prefs = Preferences::Instance();
  std::int32_t wanted;
  if (testLevel) {
    wanted = testLevelNum;
    // Test mode replaces the stored level, so components that start later and read Preferences
    // follow the same number.
    prefs.SetLevel(testLevelNum);
  } else {
    wanted = prefs.Level();
  }
  if (Levels.empty()) {
    reportError("Levels is empty: no level to switch on");
    return;
  }
  curLevel = PlayableLevel(wanted, Levels.size());
  if (curLevel != wanted)
    reportError("level " + ud::toText(wanted) + " is outside 1.." + ud::toText(Levels.size()) +
                "; playing level " + ud::toText(curLevel));
  const auto index = static_cast<std::size_t>(curLevel - 1);

  if (Player && respawnPlayer) {
    // A missing spawn point is reported and leaves the player in place; the level is still
    // switched on below.
    if (index < playerSpawns.size()) {
      const ud::GameObject& spawn = *playerSpawns[index];
      Player->setPositionAndRotation(spawn.position(), spawn.rotation());
    } else {
      reportError("playerSpawns has no entry for level " + ud::toText(curLevel));
    }
  }
  Levels[index]->setActive(true);
  ud::log("level " + ud::toText(prefs.Level()));
}

UD_REGISTER_COMPONENT(LevelManager)
