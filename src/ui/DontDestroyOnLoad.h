// Keeps the first object of the run that carries it alive across scene
// loads; every later copy (a scene entered again) destroys its own object.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"

class DontDestroyOnLoad : public ud::Component {
  UD_COMPONENT(DontDestroyOnLoad)

  // Set once the first such component of the run has kept its object.
  inline static bool created = false;

  void onCreated() override;
  static void describe(ud::ClassBuilder<DontDestroyOnLoad>& c);

 private:
  bool createdFlag() const { return created; }
  void setCreatedFlag(bool v) { created = v; }
};
