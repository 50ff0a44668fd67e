/*
 * Turns the stored helicopter and level numbers into a helicopter placed in the scene. onStart
 * picks CurrentHeli, sets its position, heading and camera while it is still off, and switches it
 * on last. The other public actions work on CurrentHeli or its flight model, so they need that
 * start step to have run. Calls to the model go through CurrentModel, which reports a missing one
 * and lets the action do nothing. The load check demands complete lists, and onStart still guards
 * its own indexes.
 */
#include "core/HeliManager.h"

#include <algorithm>
#include <string>

#include "core/LevelManager.h"
#include "core/Preferences.h"
#include "flight/TolvikHelicopter.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/log/Log.h"
#include "platform/math/Text.h"

namespace {

std::string countText(const char* list, std::size_t n) {
  return std::string(list) + " holds " + std::to_string(n);
}

}  // namespace

void HeliManager::describe(ud::ClassBuilder<HeliManager>& c) {
  c.single(Instance);
  c.field("AllHeli", &HeliManager::AllHeli);
  c.field("RevivePosition", &HeliManager::RevivePosition);
  c.field("CurrentHeli", &HeliManager::CurrentHeli);
  c.field("SpawnPoint", &HeliManager::SpawnPoint);
  c.field("XtargetRot", &HeliManager::XtargetRot);
  c.field("HeliCam", &HeliManager::HeliCam);
  c.field("CamSpawnPoints", &HeliManager::CamSpawnPoints);
  c.order(-100);

  c.op("StartEngine", &HeliManager::StartEngine);
  c.op("SavePosition", &HeliManager::SavePosition);
  c.op("Revive", &HeliManager::Revive);
  c.op("AttachCage", &HeliManager::AttachCage);
  c.op("AttachWaterTank", &HeliManager::AttachWaterTank);

  c.check([](const HeliManager& h) -> ud::Status {
    if (h.AllHeli.empty()) return ud::fail("AllHeli must hold at least one helicopter");
    for (std::size_t i = 0; i < h.AllHeli.size(); ++i) {
      if (!h.AllHeli[i]) return ud::fail("AllHeli entry " + std::to_string(i) + " is empty");
      if (!h.AllHeli[i]->getComponent<TolvikHelicopter>())
        return ud::fail("AllHeli entry " + std::to_string(i) + " ('" + h.AllHeli[i]->path() +
                        "') has no TolvikHelicopter");
    }
    // Every per-level list holds one entry per level; the level count is the
    // length of the scene's LevelManager.Levels.
    const LevelManager* levels = LevelManager::FindInScene(h);
    // Without a LevelManager the length of SpawnPoint becomes the yardstick, so its own comparison
    // below holds by definition and the other two lists are measured against it.
    const std::size_t n = levels ? levels->Levels.size() : h.SpawnPoint.size();
    const char* what = levels ? "LevelManager.Levels" : "SpawnPoint";
    // With 10 levels and 9 camera points the message reads "CamSpawnPoints holds 9 entries but
    // LevelManager.Levels holds 10 (one entry per level)".
    const auto mismatch = [&](const char* list, std::size_t size) {
      return ud::fail(countText(list, size) + " entries but " + countText(what, n) +
                      " (one entry per level)");
    };
    if (h.SpawnPoint.size() != n) return mismatch("SpawnPoint", h.SpawnPoint.size());
    if (h.XtargetRot.size() != n) return mismatch("XtargetRot", h.XtargetRot.size());
    if (h.CamSpawnPoints.size() != n) return mismatch("CamSpawnPoints", h.CamSpawnPoints.size());
    if (n == 0) return ud::fail("SpawnPoint must hold one spawn point per level");
    // All three lists are known to hold n entries by now, so one index serves both object lists.
    for (std::size_t i = 0; i < n; ++i) {
      if (!h.SpawnPoint[i]) return ud::fail("SpawnPoint entry " + std::to_string(i) + " is empty");
      if (!h.CamSpawnPoints[i])
        return ud::fail("CamSpawnPoints entry " + std::to_string(i) + " is empty");
    }
    return {};
  });
}

void HeliManager::onCreated() {
  Instance.set(this);
}

void HeliManager::onStart() {
  Preferences& prefs = Preferences::Instance();
  if (AllHeli.empty()) {
    reportError("AllHeli is empty: no helicopter to fly");
    return;
  }
  std::int32_t heli = prefs.HeliID();
  // The stored number is an index into AllHeli: with four helicopters 0 to 3 pass, while 4 or -1
  // is reported and becomes 0. The fallback is used for this flight only and is not written back
  // to the store.
  if (heli < 0 || static_cast<std::size_t>(heli) >= AllHeli.size()) {
    reportError("stored helicopter " + ud::toText(heli) + " is outside 0.." +
                ud::toText(AllHeli.size() - 1) + "; flying helicopter 0");
    heli = 0;
  }
  CurrentHeli = AllHeli[static_cast<std::size_t>(heli)];

  // The level manager reports a stored level out of range; here it is only
  // brought into range the same way (the lists are as long as its Levels).
  const std::size_t levels =
      std::min({SpawnPoint.size(), XtargetRot.size(), CamSpawnPoints.size()});
  // With an empty list there is no valid index, so the helicopter stays switched off although
  // CurrentHeli is already set.
  if (levels == 0) {
    reportError("SpawnPoint, XtargetRot and CamSpawnPoints need one entry per level");
    return;
  }
  // Levels count from 1 and the lists from 0. The shortest list sets the limit, so the index fits
  // all three: lengths 10, 10 and 9 with stored level 10 give level 9, index 8.
  const auto index =
      static_cast<std::size_t>(LevelManager::PlayableLevel(prefs.Level(), levels) - 1);

  const ud::GameObject& spawn = *SpawnPoint[index];
  CurrentHeli->setPositionAndRotation(spawn.position(), spawn.rotation());
  // Changes just the y part of the target rotation, and does so before the helicopter is switched
  // on, so the heading is there when the flight model starts.
  if (TolvikHelicopter* model = CurrentModel()) model->xTargetRot.y = XtargetRot[index];
  const ud::GameObject& camSpawn = *CamSpawnPoints[index];
  HeliCam->setPositionAndRotation(camSpawn.position(), camSpawn.rotation());
  // Switching it on creates its flight model, which registers as the
  // helicopter's single instance.
  CurrentHeli->setActive(true);
}

TolvikHelicopter* HeliManager::CurrentModel() {
  // CurrentHeli is dereferenced without a test, so it must be set before this is called.
  auto* model = CurrentHeli->getComponent<TolvikHelicopter>();
  if (!model) reportError("CurrentHeli '" + CurrentHeli->path() + "' has no TolvikHelicopter");
  return model;
}

void HeliManager::StartEngine() {
  ud::log("StartEngine");
  if (TolvikHelicopter* model = CurrentModel()) model->StartHeli();
}

void HeliManager::SavePosition() {
  const ud::GameObject& heli = *CurrentHeli;
  // RevivePosition serves as the memory for Revive. Each save overwrites the last, and until the
  // first save Revive uses wherever that object stands.
  RevivePosition->setPositionAndRotation(heli.position(), heli.rotation());
}

void HeliManager::Revive() {
  const ud::GameObject& revive = *RevivePosition;
  // Restores position and rotation only; nothing else about the helicopter is reset here.
  CurrentHeli->setPositionAndRotation(revive.position(), revive.rotation());
}

void HeliManager::AttachCage() {
  // The carry flags are only ever raised by this class; clearing them is left to other code.
  if (TolvikHelicopter* model = CurrentModel()) model->isAttachCage = true;
}

void HeliManager::AttachWaterTank() {
  if (TolvikHelicopter* model = CurrentModel()) model->isAttachWaterTank = true;
}

UD_REGISTER_COMPONENT(HeliManager)
