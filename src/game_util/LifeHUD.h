#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Fields.h"

namespace KivUtils::GameUtil {

// A row of hearts: one goes out for each life lost.
class LifeHUD : public Engine::Component {
 public:
  std::vector<Engine::Handle<Engine::SpriteRenderer>> hearts;
  int _currentLifes = 5;

  static void Describe(Engine::Fields<LifeHUD>& f) { f("hearts", &LifeHUD::hearts); }

  // One life less (never below 0, which is logged as an error); returns the lives left.
  int decreaseLifes();
  int CurrentLifes() const { return _currentLifes; }

 protected:
  void OnCreate() override { _currentLifes = static_cast<int>(hearts.size()); }
};

}  // namespace KivUtils::GameUtil
