#include "core/Preferences.h"

#include "platform/core/Engine.h"
#include "platform/store/Store.h"

namespace {

// The ten keys in the order they are loaded and saved, with their load
// defaults.
struct Key {
  const char* name;
  std::int32_t fallback;
};
constexpr Key kKeyTable[] = {
    {"level", 1},   {"levelUnlock", 1}, {"rateUs", 1}, {"control", 1},  {"sound", 1},
    {"quality", 0}, {"coins", 0},       {"heliID", 0}, {"tutorial", 0}, {"mode", 0},
};

}  // namespace

Preferences& Preferences::Instance() {
  if (!_instance) {
    _instance = std::make_unique<Preferences>();
    _instance->Load();
  } else if (_instance->ReadStore() != _instance->synced_) {
    // The store is not the one we last read or wrote (another engine), or
    // someone wrote our keys around us: the store is the truth.
    _instance->Load();
  }
  return *_instance;
}

Preferences::Values Preferences::ReadStore() const {
  const ud::Store& store = ud::engine().store();
  Values v{};
  for (std::size_t i = 0; i < kKeys; ++i)
    v[i] = store.getInt(kKeyTable[i].name, kKeyTable[i].fallback);
  return v;
}

Preferences::Values Preferences::Fields() const {
  return {_level,         _levelUnlock, _rateUs, _control,  _SoundStatus,
          _QualityStatus, _Coins,       _HeliID, _Tutorial, _mode};
}

void Preferences::Assign(const Values& v) {
  _level = v[0];
  _levelUnlock = v[1];
  _rateUs = v[2];
  _control = v[3];
  _SoundStatus = v[4];
  _QualityStatus = v[5];
  _Coins = v[6];
  _HeliID = v[7];
  _Tutorial = v[8];
  _mode = v[9];
}

void Preferences::Load() {
  synced_ = ReadStore();
  Assign(synced_);
}

void Preferences::Save() {
  ud::Store& store = ud::engine().store();
  const Values v = Fields();
  for (std::size_t i = 0; i < kKeys; ++i) store.setInt(kKeyTable[i].name, v[i]);
  store.save();
  synced_ = v;
}

void Preferences::Reset() {
  ud::Store& store = ud::engine().store();
  store.deleteAll();
  store.save();
  Load();
}
