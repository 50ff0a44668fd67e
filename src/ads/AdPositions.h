// Where banners sit. The manager always creates banners at TOP and medium
// banners at BOTTOM_LEFT; the position given to a show is passed along but
// does not move a banner.
#pragma once

#include <utility>

#include "platform/core/ClassInfo.h"

enum class BannerAdPosition { TOP = 0, BOTTOM = 1 };
enum class MediumBannerAdPosition { BOTTOM_RIGHT = 0, BOTTOM_LEFT = 1 };

namespace ud {
template <>
struct EnumNames<BannerAdPosition> {
  static constexpr std::pair<const char*, int> names[] = {{"TOP", 0}, {"BOTTOM", 1}};
};
template <>
struct EnumNames<MediumBannerAdPosition> {
  static constexpr std::pair<const char*, int> names[] = {{"BOTTOM_RIGHT", 0}, {"BOTTOM_LEFT", 1}};
};
}  // namespace ud
