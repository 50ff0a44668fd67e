// The player's progress and settings: ten integers kept in the engine's
// persistent store ("level", "levelUnlock", "rateUs", "sound", "quality",
// "coins", "heliID", "tutorial", "mode", "control").
//
// Not a component: one object for the whole process, made on the first call
// of Instance() and loaded from the store then. Every property write stores
// the field and saves all ten keys at once, so there is never unsaved state
// here.
//
// The store read is that of the engine running at the moment of use
// (ud::engine().store()). Instance() checks, at each call, that the ten keys
// still hold what this object last read or wrote; when they do not (a new
// engine with another store, as in tests, or a key written around us), it
// loads again. A caller that sets a backing field and then calls Save() keeps
// its change: the fields are not compared, only the store against what we
// last synced with it. No reset hook is needed for tests.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

class Preferences {
 public:
  // The one object; created and loaded on first use.
  static Preferences& Instance();

  Preferences() = default;

  std::int32_t Level() const { return _level; }
  void SetLevel(std::int32_t v) { Set(_level, v); }
  std::int32_t LevelUnlock() const { return _levelUnlock; }
  void SetLevelUnlock(std::int32_t v) { Set(_levelUnlock, v); }
  std::int32_t RateUs() const { return _rateUs; }
  void SetRateUs(std::int32_t v) { Set(_rateUs, v); }
  std::int32_t SoundStatus() const { return _SoundStatus; }
  void SetSoundStatus(std::int32_t v) { Set(_SoundStatus, v); }
  std::int32_t QualityStatus() const { return _QualityStatus; }
  void SetQualityStatus(std::int32_t v) { Set(_QualityStatus, v); }
  std::int32_t Coins() const { return _Coins; }
  void SetCoins(std::int32_t v) { Set(_Coins, v); }
  std::int32_t HeliID() const { return _HeliID; }
  void SetHeliID(std::int32_t v) { Set(_HeliID, v); }
  std::int32_t Tutorial() const { return _Tutorial; }
  void SetTutorial(std::int32_t v) { Set(_Tutorial, v); }
  std::int32_t Mode() const { return _mode; }
  void SetMode(std::int32_t v) { Set(_mode, v); }
  std::int32_t Control() const { return _control; }
  void SetControl(std::int32_t v) { Set(_control, v); }

  // Reads the ten keys with their defaults, in the order level, levelUnlock,
  // rateUs, control, sound, quality, coins, heliID, tutorial, mode.
  void Load();
  // Writes the ten fields in the same order, then saves the store.
  void Save();
  // Deletes every key of the store (not only these ten), saves, then loads.
  void Reset();

  // Backing fields: a caller may set one and call Save() itself.
  std::int32_t _level = 1;
  std::int32_t _levelUnlock = 1;
  std::int32_t _rateUs = 1;
  std::int32_t _SoundStatus = 1;
  std::int32_t _QualityStatus = 0;
  std::int32_t _Coins = 0;
  std::int32_t _HeliID = 0;
  std::int32_t _Tutorial = 0;
  std::int32_t _mode = 0;
  std::int32_t _control = 1;

 private:
  static constexpr std::size_t kKeys = 10;
  using Values = std::array<std::int32_t, kKeys>;

  void Set(std::int32_t& field, std::int32_t value) {
    field = value;
    Save();
  }
  Values ReadStore() const;  // the ten keys in Load order, with their defaults
  Values Fields() const;     // the ten fields in Load order
  void Assign(const Values& values);

  static inline std::unique_ptr<Preferences> _instance;
  Values synced_{};  // what the store held when we last read or wrote it
};
