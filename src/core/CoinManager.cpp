/*
 * Adds to or takes from the stored coin balance and mirrors the result in a label. UpdateCoins
 * writes through Preferences, which saves at once, then calls ShowCoins, which reads the balance
 * back from there.
 */
#include "core/CoinManager.h"

#include <cstdint>
#include <limits>

#include "core/Preferences.h"
#include "platform/core/FieldCodecs.h"
#include "platform/math/Text.h"
#include "platform/widgets/Text.h"

void CoinManager::describe(ud::ClassBuilder<CoinManager>& c) {
  c.single(Instance);
  c.field("CoinsText", &CoinManager::CoinsText);
  c.op("UpdateCoins", &CoinManager::UpdateCoins);
  c.op("ShowCoins", &CoinManager::ShowCoins);
}

void CoinManager::onCreated() {
  Instance.set(this);
  ShowCoins();
}

void CoinManager::UpdateCoins(std::int32_t Ammt) {
  Preferences& prefs = Preferences::Instance();
  // The balance is a 32-bit value: a sum past its range stops at the end
  // rather than wrapping.
  const std::int64_t sum = std::int64_t{prefs.Coins()} + Ammt;
  // A balance of 2147483600 plus 100 is 2147483700 in 64 bits and is stored as 2147483647.
  const std::int64_t lo = std::numeric_limits<std::int32_t>::min();
  const std::int64_t hi = std::numeric_limits<std::int32_t>::max();
  prefs.SetCoins(static_cast<std::int32_t>(sum < lo ? lo : (sum > hi ? hi : sum)));
  ShowCoins();
}

void CoinManager::ShowCoins() {
  CoinsText->setText(ud::toText(Preferences::Instance().Coins()) + " $");
}

UD_REGISTER_COMPONENT(CoinManager)
