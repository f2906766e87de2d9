/*
 * Stands in for the loading screen in tests: each fade starts a routine that counts frames and
 * then raises fadeDone, with 1 after fading in and 0 after fading out. The two counters are
 * static, so their values carry over between tests unless set back.
 */
#pragma once
#include "engine/core/World.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Scenes.h"
#include "interface/navigation/ILoadingScreen.h"

namespace KivTest {

// A loading screen whose fades take a fixed number of frames; it waits for the load like the
// real one and then destroys itself.
class FakeLoadingScreen : public Engine::Component, public KivUtils::Interface::ILoadingScreen {
 public:
  static inline int fadeFrames = 3;
  static inline int fadeIns = 0;
  Engine::Event<ILoadingScreen*, int> fadeDone;

  Engine::Event<ILoadingScreen*, int>& FadeDone() override { return fadeDone; }
  void startFadeIn() override {
    ++fadeIns;
    Engine::World::KeepAcrossScenes(&Object());
    // The lambda takes self as a parameter because parameters are copied into the coroutine, while
    // captures would die with the temporary lambda.
    StartRoutine([](FakeLoadingScreen* self) -> Engine::Routine {
      for (int i = 0; i < fadeFrames; ++i) co_await Engine::NextFrame{};
      self->fadeDone.Raise(self, 1);
    }(this));
  }
  void startFadeOut(std::shared_ptr<Engine::SceneLoad> op) override {
    StartRoutine([](FakeLoadingScreen* self, std::shared_ptr<Engine::SceneLoad> load) -> Engine::Routine {
      // Waits for at least one frame end, even if the load is already done.
      do {
        co_await Engine::FrameEnd{};
      } while (!load->IsDone());
      for (int i = 0; i < fadeFrames; ++i) co_await Engine::NextFrame{};
      // Raised before the destroy, so listeners still get a live screen.
      self->fadeDone.Raise(self, 0);
      Engine::Destroy(&self->Object());
    }(this, std::move(op)));
  }
  void ShowLoadingText() override {}
  float getDuration() override { return 0.05f; }
  void forceVisible(bool) override {}
  void CleanupTweens() override {}
  Engine::SceneObject& ScreenObject() override { return Object(); }
};

}  // namespace KivTest
