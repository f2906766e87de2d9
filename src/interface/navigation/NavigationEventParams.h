/*
 * Carries one navigation request from its sender to the navigator and on to the listeners as a
 * single shared object. The navigator turns its type from START to COMPLETE in place, so each
 * holder of the reference sees the change.
 */
#pragma once
#include <memory>
#include <string>

namespace KivUtils::Interface {

// A navigation request (START) or a finished navigation (COMPLETE); shared by reference between
// sender, navigator and listeners.
class NavigationEventParams {
 public:
  enum class EventType { START = 0, COMPLETE = 1 };
  enum class NavigationTargetType { CAPITOL = 0, GAME = 1, GAME_DIFICULTY = 2, MOVIE = 3, MAIN = 4 };

  NavigationEventParams(EventType type_, NavigationTargetType targetType_, std::string navigationTarget_)
      : type(type_), navigationTarget(std::move(navigationTarget_)), targetType(targetType_) {}

  EventType type;
  // Read by the navigator for GAME only; the other kinds lead to fixed scenes or, for MAIN, to no
  // load.
  std::string navigationTarget;
  NavigationTargetType targetType;
};

using NavigationEventParamsRef = std::shared_ptr<NavigationEventParams>;

inline NavigationEventParamsRef MakeNavigationRequest(NavigationEventParams::NavigationTargetType targetType,
                                                      std::string target) {
  return std::make_shared<NavigationEventParams>(NavigationEventParams::EventType::START, targetType,
                                                 std::move(target));
}

}  // namespace KivUtils::Interface
