#pragma once
#include <string>

#include "engine/core/Math.h"
#include "engine/text/TextLabel.h"

namespace KivUtils::Interface {

// Text and layout of the loading screen's line, from the text resource "loadingScreenTextConfig".
class LoadingScreenTextConfig {
 public:
  std::string Text;
  Engine::Vec3 Position;
  int FontSize = 0;
  float Width = 0;
  float Height = 0;
  Engine::Color TextColor{0, 0, 0, 0};
  int SortingOrder = 0;
  std::string TextAlignment;

  Engine::TextAlignment GetAlignment() const { return alignment_; }

  static LoadingScreenTextConfig GetConfig();
  static LoadingScreenTextConfig Defaults();
  std::string ToJson() const;

 private:
  Engine::TextAlignment alignment_ = Engine::TextAlignment::Center;
};

}  // namespace KivUtils::Interface
