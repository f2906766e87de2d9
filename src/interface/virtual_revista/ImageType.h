#pragma once
#include <array>
#include <utility>

namespace KivUtils::Interface {

// The picture format the magazine's spreads are made in.
enum class ImageType { JPG = 0, PNG = 1 };
inline constexpr auto EnumEntries(ImageType*) {
  return std::array{std::pair{"JPG", ImageType::JPG}, std::pair{"PNG", ImageType::PNG}};
}

}  // namespace KivUtils::Interface
