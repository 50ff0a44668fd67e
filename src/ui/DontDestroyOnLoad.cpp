#include "ui/DontDestroyOnLoad.h"

#include "platform/core/Engine.h"
#include "platform/core/FieldCodecs.h"
#include "platform/log/Log.h"

void DontDestroyOnLoad::onCreated() {
  ud::log("Dont destroy : " + gameObject().name());
  if (created) {
    // A later copy, from a scene entered again: only the first one survives.
    ud::engine().destroy(gameObject());
    return;
  }
  ud::engine().dontDestroyOnLoad(gameObject());
  created = true;
}

void DontDestroyOnLoad::describe(ud::ClassBuilder<DontDestroyOnLoad>& c) {
  // A static of the class, shown through a property so the driver can read it.
  c.property("created", &DontDestroyOnLoad::createdFlag, &DontDestroyOnLoad::setCreatedFlag);
}

UD_REGISTER_COMPONENT(DontDestroyOnLoad)
