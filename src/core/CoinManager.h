// Changes the persisted coin balance (Preferences.Coins) and keeps a coin
// label up to date. One per scene that shows coins.
#pragma once

#include <cstdint>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace ud {
class Text;
}

class CoinManager : public ud::Component {
  UD_COMPONENT(CoinManager)

  static inline ud::Single<CoinManager> Instance{"CoinManager.Instance"};
  ud::Ref<ud::Text> CoinsText;

  void onCreated() override;

  // Adds Ammt (negative spends) to the balance, saves it, refreshes the label.
  void UpdateCoins(std::int32_t Ammt);
  // "<balance> $".
  void ShowCoins();

  static void describe(ud::ClassBuilder<CoinManager>& c);
};
