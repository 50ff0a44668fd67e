// Places the helicopter chosen in the shop and the helicopter camera at the
// level's spawn points, gives the helicopter the level's start heading and
// switches it on; then serves as the handle to the helicopter in play (start
// engine, carry flags, revive point).
//
// Its start step runs before every other start step of the scene (order
// -100): the helicopter's single instance exists only once it is switched on
// here, and the level controller and the input binder read it in theirs.
#pragma once

#include <vector>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

class TolvikHelicopter;

class HeliManager : public ud::Component {
  UD_COMPONENT(HeliManager)

  static inline ud::Single<HeliManager> Instance{"HeliManager.Instance"};
  std::vector<ud::ObjectRef> AllHeli;  // in shop order, each with a TolvikHelicopter, all off
  ud::ObjectRef RevivePosition;
  ud::ObjectRef CurrentHeli;
  std::vector<ud::ObjectRef> SpawnPoint;
  std::vector<float> XtargetRot;
  ud::ObjectRef HeliCam;
  std::vector<ud::ObjectRef> CamSpawnPoints;

  void onCreated() override;
  void onStart() override;

  void StartEngine();
  void SavePosition();
  void Revive();
  void AttachCage();
  void AttachWaterTank();

  static void describe(ud::ClassBuilder<HeliManager>& c);

 private:
  // The current helicopter's flight model; reports and returns nullptr when
  // the object carries none.
  TolvikHelicopter* CurrentModel();
};
