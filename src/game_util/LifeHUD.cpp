/*
 * Counts lives down and switches off the heart that belongs to each lost one.
 */
#include "game_util/LifeHUD.h"

#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"

KIV_COMPONENT(KivUtils::GameUtil::LifeHUD);

namespace KivUtils::GameUtil {

int LifeHUD::decreaseLifes() {
  --_currentLifes;
  if (_currentLifes < 0) {
    _currentLifes = 0;
    Engine::Log::Error("Lives tryed to diip below 0. Bug?");
  }
  // The new count is also the index of the heart to switch off: going from 5 to 4 disables
  // hearts[4], the last of five.
  if (_currentLifes < static_cast<int>(hearts.size()))
    if (Engine::SpriteRenderer* heart = hearts[static_cast<std::size_t>(_currentLifes)].Get()) heart->SetEnabled(false);
  return _currentLifes;
}

}  // namespace KivUtils::GameUtil
