/*
 * Fades a set of sprites and an optional text in and out around a scene change. startFadeIn()
 * stops mouse event capture and fades to opaque; startFadeOut() waits for the load and the scene's
 * initialisation before fading to clear. Both go through fade(), whose completion reaches
 * fadeFinished(), and that reports through fadeDone. After the fade-out the object destroys
 * itself, so a screen serves one change.
 */
#include "interface/navigation/LoadingScreen.h"

#include <stdexcept>

#include "data/SettingsFactory.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scenes.h"
#include "engine/tween/Tween.h"
#include "events/MouseEventProccessor.h"
#include "interface/navigation/LoadingScreenTextConfig.h"
#include "interface/navigation/SceneInitMonitor.h"

namespace KivUtils::Interface {

using Engine::Color;

namespace {
// Besides being tween targets, these tell fadeFinished() which way the fade went.
const Color kOpaque{1, 1, 1, 1};
const Color kClear{1, 1, 1, 0};

bool offlineVideoStorage() {
  auto* settings = Data::SettingsFactory::Settings();
  return settings && settings->OfflineVideoStorage();
}
}  // namespace

Engine::SpriteRenderer* LoadingScreen::animRenderer() const {
  Engine::SceneObject* o = animObject.Get();
  return o ? o->Get<Engine::SpriteRenderer>() : nullptr;
}

void LoadingScreen::OnCreate() {
  if (auto* r = bg.Get()) r->color = kClear;
  for (auto& c : characters)
    if (auto* r = c.Get()) r->color = kClear;
  if (auto* r = animRenderer()) r->color = kClear;
  // The object has to outlive the old scene, as the fade-out runs in the new one.
  Engine::World::KeepAcrossScenes(&Object());
}

void LoadingScreen::OnFrame() {
  // Followed every frame because the main camera can move or be replaced by the new scene's.
  // Without a main camera the screen stays where it is.
  if (Engine::Camera* cam = Engine::Camera::Main()) {
    Engine::Vec3 p = cam->transform().Position();
    transform().SetPosition({p.x, p.y, 0});
  }
}

void LoadingScreen::OnDestroyed() { CleanupTweens(); }

void LoadingScreen::fade(Color target) {
  for (auto& c : characters)
    if (auto* r = c.Get()) Engine::Tweens::ColorTo(r, target, duration).SetEase(Engine::Ease::Linear);
  if (auto* t = _textMesh.Get()) {
    // The text keeps its own colour and only its alpha follows the fade.
    Color to = t->color.WithAlpha(target.a);
    Engine::Tweens::ColorTo(t, to, duration).SetEase(Engine::Ease::Linear);
  }
  if (auto* r = animRenderer()) Engine::Tweens::ColorTo(r, target, duration).SetEase(Engine::Ease::Linear);
  // The callback holds a handle instead of this, since the object may be gone when the fade ends.
  Engine::Handle<LoadingScreen> self(this);
  auto done = [self, target] {
    if (auto* s = self.Get()) s->fadeFinished(target);
  };
  if (auto* r = bg.Get()) {
    // Only the background's tween carries the callback, so one fade raises fadeDone once however
    // many sprites take part.
    Engine::Tweens::ColorTo(r, target, duration).SetEase(Engine::Ease::Linear).OnComplete(done);
  } else {
    // Without a background the fade still ends after its duration.
    CallAfter(duration, done);
  }
}

void LoadingScreen::fadeFinished(Color target) {
  if (target == kOpaque) {
    fadeDone.Raise(this, 1);
    return;
  }
  // Undoes the captureEvents(false) of startFadeIn(). In the "Interface" scene, or with offline
  // video storage on, capture is left as it is.
  if (Engine::Scenes::ActiveName() != "Interface" && !offlineVideoStorage())
    Events::MouseEventProccessor::Instance()->captureEvents(true);
  // Raised before Destroy, while the sender passed to the listeners is still in use.
  fadeDone.Raise(this, 0);
  Engine::Destroy(&Object());
}

void LoadingScreen::startFadeIn() {
  Events::MouseEventProccessor::Instance()->captureEvents(false);
  fade(kOpaque);
}

void LoadingScreen::startFadeOut(std::shared_ptr<Engine::SceneLoad> op) {
  // The lambda captures nothing and takes its values as parameters, because a coroutine keeps its
  // parameters in its frame, while captures would vanish with the temporary lambda.
  StartRoutine([](LoadingScreen* self, std::shared_ptr<Engine::SceneLoad> load) -> Engine::Routine {
    // Waits for at least one frame end, even when load is null or already done.
    do {
      co_await Engine::FrameEnd{};
    } while (load && !load->IsDone());
    // Looked up after the load has finished, so that a monitor belonging to the new scene can be
    // found.
    SceneInitMonitor* monitor = SceneInitMonitor::Instance();
    if (monitor && !monitor->IsInitDone()) co_await monitor->WaitForInitDone(0);
    self->fade(kClear);
  }(this, std::move(op)));
}

void LoadingScreen::ShowLoadingText() {
  LoadingScreenTextConfig cfg = LoadingScreenTextConfig::GetConfig();
  // The text needs the sorting layer of the picture it belongs to: the background's, else the
  // animation's, else that of the first character.
  Engine::Renderer* source = bg.Get();
  if (!source) source = animRenderer();
  if (!source && !characters.empty()) source = characters.front().Get();
  if (!source) throw std::runtime_error("No sprite renderer to copy sorting layer from");
  Engine::SceneObject* o = Engine::World::Create("LoadingText", &Object());
  auto* label = o->Add<Engine::TextLabel>();
  label->sortingLayerName = source->sortingLayerName;
  label->sortingOrder = cfg.SortingOrder;
  label->alignment = cfg.GetAlignment();
  // Starts invisible and is brought in by fade(). Call this before startFadeIn(), as fade() picks
  // up only a text that exists by then.
  label->color = cfg.TextColor.WithAlpha(0);
  label->text = cfg.Text;
  label->fontSize = static_cast<float>(cfg.FontSize);
  label->size = {cfg.Width, cfg.Height};
  o->transform.SetPosition(cfg.Position);
  _textMesh = label;
}

void LoadingScreen::forceVisible(bool visible) {
  if (!visible) return;  // never asked for; the screen stays as it is
  // Sets the colours at once, without a tween and without raising fadeDone.
  for (auto* r : Object().GetAllInChildren<Engine::SpriteRenderer>(true)) r->color = kOpaque;
  if (auto* t = _textMesh.Get()) t->color = kOpaque;
}

// Also run from OnDestroyed(), so that no tween goes on working on a renderer of a destroyed
// screen.
void LoadingScreen::CleanupTweens() {
  Engine::Log::Info("Cleaning up tweens");
  if (auto* r = bg.Get()) Engine::Tweens::Kill(r, false);
  for (auto& c : characters)
    if (auto* r = c.Get()) Engine::Tweens::Kill(r, false);
  if (auto* t = _textMesh.Get()) Engine::Tweens::Kill(t, false);
  if (auto* r = animRenderer()) Engine::Tweens::Kill(r, false);
}

}  // namespace KivUtils::Interface

KIV_COMPONENT(KivUtils::Interface::LoadingScreen);
