#pragma once
#include <memory>

#include "engine/events/Event.h"

namespace Engine {
class SceneLoad;
class SceneObject;
}  // namespace Engine

namespace KivUtils::Interface {

// What the navigator needs of a loading screen. FadeDone gives the sender and 1 when a fade-in
// has covered the screen, 0 when a fade-out has revealed it.
class ILoadingScreen {
 public:
  virtual ~ILoadingScreen() = default;
  virtual Engine::Event<ILoadingScreen*, int>& FadeDone() = 0;
  virtual void startFadeIn() = 0;
  virtual void startFadeOut(std::shared_ptr<Engine::SceneLoad> op) = 0;
  virtual void ShowLoadingText() = 0;
  virtual float getDuration() = 0;
  virtual void forceVisible(bool visible) = 0;
  virtual void CleanupTweens() = 0;
  // The scene object that carries the screen.
  virtual Engine::SceneObject& ScreenObject() = 0;
};

}  // namespace KivUtils::Interface
