/*
 * Guards a scene change with a flag that the caller owns.
 */
#include "app/SceneExit.h"

#include "interface/navigation/Navigator.h"

bool LeaveSceneOnce(bool& canLeave, const std::string& scene, const std::function<void()>& beforeLeaving) {
  auto* navigator = KivUtils::Interface::Navigator::getInstance();
  if (!canLeave || navigator->isLoading()) return false;
  // Cleared before the callback runs, so a nested call with the same flag returns false.
  canLeave = false;
  if (beforeLeaving) beforeLeaving();
  if (navigator->LoadLevel(scene)) return true;
  canLeave = true;
  return false;
}
