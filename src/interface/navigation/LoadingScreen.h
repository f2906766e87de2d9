#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/text/TextLabel.h"
#include "interface/navigation/ILoadingScreen.h"

namespace KivUtils::Interface {

// The picture that covers the display while the navigator swaps scenes: fades in over the old
// scene, survives the switch, waits for the new scene's load and readiness, fades out and goes.
class LoadingScreen : public Engine::Component, public ILoadingScreen {
 public:
  float duration = 0.5f;
  Engine::Handle<Engine::SpriteRenderer> bg;
  std::vector<Engine::Handle<Engine::SpriteRenderer>> characters;
  Engine::Handle<Engine::SceneObject> animObject;
  Engine::Handle<Engine::TextLabel> _textMesh;
  Engine::Event<ILoadingScreen*, int> fadeDone;

  Engine::Event<ILoadingScreen*, int>& FadeDone() override { return fadeDone; }
  void startFadeIn() override;
  void startFadeOut(std::shared_ptr<Engine::SceneLoad> op) override;
  void ShowLoadingText() override;
  float getDuration() override { return duration; }
  void forceVisible(bool visible) override;
  void CleanupTweens() override;
  Engine::SceneObject& ScreenObject() override { return Object(); }

  static void Describe(Engine::Fields<LoadingScreen>& f) {
    f("duration", &LoadingScreen::duration)("bg", &LoadingScreen::bg)("characters", &LoadingScreen::characters)(
        "animObject", &LoadingScreen::animObject);
  }

 protected:
  void OnCreate() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  void fade(Engine::Color target);
  void fadeFinished(Engine::Color target);
  Engine::SpriteRenderer* animRenderer() const;
};

}  // namespace KivUtils::Interface
