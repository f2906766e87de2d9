/*
 * Runs scene changes as a small state machine driven by the loading screen's fades. LoadLevel()
 * checks the request, sets _sceneToLoad and starts the fade-in; HandleFadeDone() starts the
 * background load on state 1, and on any other state it cleans up and reports the result.
 * _sceneToLoad is both the target and the busy flag, so it must be empty again before a new load
 * can start. Requests arrive through the hub's start event or by a direct call to LoadLevel(). A
 * failed load goes to loadFailed(), which stays, returns to the menu or quits.
 */
#include "interface/navigation/Navigator.h"

#include "data/ConnectivityChecker.h"
#include "engine/app/CrashReport.h"
#include "app/LanguageProvider.h"
#include "engine/app/Platform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/routine/Routine.h"
#include "engine/scene/ScenePreparation.h"
#include "engine/scene/Scenes.h"
#include "interface/navigation/NavigationEventManager.h"
#include "interface/navigation/NavigationEventSystem.h"
#include "engine/scene/Loop.h"
#include "interface/MessageBox.h"

namespace KivUtils::Interface {
namespace {
std::unique_ptr<Navigator>& instance() {
  static std::unique_ptr<Navigator> n;
  return n;
}
}  // namespace

std::function<bool()>& Navigator::ConnectivityChecking() {
  static std::function<bool()> f = [] {
    return KivUtils::Data::ConnectivityChecker::Status() == KivUtils::Data::ConnectivityStatus::CHECKING;
  };
  return f;
}

Navigator* Navigator::getInstance() {
  auto& n = instance();
  if (!n) {
    n = std::make_unique<Navigator>();
    Engine::Log::Info("Created Navigator instance!");
  }
  // A scene change replaces the hub and drops its subscriptions, so the navigator joins again when
  // the generation differs from the one it noted.
  if (n->navigationHubGeneration != NavigationEventSystem::getInstance()->generation()) n->registerEvents();
  return n.get();
}

void Navigator::ResetForTests() { instance().reset(); }

namespace {
// Starts clean at every reset of the frame loop (each test, the end of a run).
[[maybe_unused]] const bool resetHooked = (Engine::Loop::AddResetHook([] { Navigator::ResetForTests(); }), true);
}  // namespace

void Navigator::registerEvents() {
  NavigationEventSystem* hub = NavigationEventSystem::getInstance();
  // Noted with the subscription, so getInstance() does not subscribe a second time to the same
  // hub.
  navigationHubGeneration = hub->generation();
  hub->NavigationStartEvent.Subscribe(Engine::Handle<Navigator>(this), &Navigator::HandleNavigationEvent);
}

void Navigator::logTemplateSet() { Engine::Log::Info("Loading screen template set for the navigator."); }

std::string Navigator::currentScene() const { return Engine::Scenes::ActiveName(); }

// The raw interface pointer cannot tell when its object dies; the handle can, so the pointer is
// given out only while the handle still resolves.
ILoadingScreen* Navigator::loadingScreen() const { return loadingScreenObject_ ? loadingScreen_ : nullptr; }
ILoadingScreen* Navigator::forcedLoadingScreen() const { return forcedObject_ ? forced_ : nullptr; }

void Navigator::HandleNavigationEvent(NavigationEventParamsRef param) {
  if (!param || param->type != NavigationEventParams::EventType::START) return;
  currentNavParam = param;
  using T = NavigationEventParams::NavigationTargetType;
  switch (param->targetType) {
    case T::CAPITOL: LoadLevel("Interface_Capitol"); break;
    case T::GAME: LoadLevel(param->navigationTarget); break;
    case T::GAME_DIFICULTY: LoadLevel("DifficultySelector"); break;
    case T::MOVIE: LoadLevel("VideoPlayer"); break;
    case T::MAIN: break;
  }
}

ILoadingScreen* Navigator::instantiateScreen() {
  if (!loadingScreenTemplate || !componentType) return nullptr;
  Engine::SceneObject* root = Engine::Spawn(loadingScreenTemplate);
  if (!root) return nullptr;
  ILoadingScreen* screen = componentType(*root);
  // A spawned object without the expected component would stay in the scene with nobody holding
  // it.
  if (!screen) Engine::Destroy(root);
  return screen;
}

bool Navigator::WaitsForTheChild(const std::string& scene) {
  return scene == "Interface" || scene == "Interface_Capitol";
}

void Navigator::loadFailed(const std::string& scene, const std::string& error) {
  const std::string here = currentScene();
  // For example, VideoPlayer failing from Interface_Capitol leaves stay true and nothing moves;
  // Interface failing from VideoPlayer gives stay false and noMenu true, which quits; a game
  // failing from DifficultySelector goes back to Interface.
  const bool stay = WaitsForTheChild(here);
  // Without the menu there is nowhere left to go: say so and close.
  const bool noMenu = !stay && scene == "Interface";
  Engine::Log::Error("Could not load level " + scene + ": " + error +
                     (stay ? "; staying in " + here : noMenu ? "; the menu cannot open, closing" : "; back to the menu"));
  MessageBox* box = Engine::World::FindComponent<MessageBox>(true);
  if (!box) {
    if (Engine::SceneObject* o = Engine::Spawn(Engine::ObjectTemplate::Load("MessageBox"))) box = o->Get<MessageBox>();
  }
  auto next = [stay, noMenu] {
    if (stay) return;
    if (noMenu) {
      Engine::Platform::Quit();
    } else {
      Navigator::getInstance()->LoadLevel("Interface");
    }
  };
  if (!box) {
    // No way to ask: move on at once so the child is not left on a screen with no way out.
    Engine::Log::Error("No message box to tell about the failed load of " + scene);
    next();
    return;
  }
  auto& language = Common::LanguageProvider::currentLanguage();
  box->Activate(MessageBox::MessageBoxType::OK, language.getText(noMenu ? "MENU_LOAD_FAILED" : "SCENE_LOAD_FAILED"), 0);
  box->MessageBoxButtonPressed.Subscribe(Engine::Handle<Navigator>(this), [next](MessageBox::MessageBoxButton) { next(); });
}

std::function<std::string(const std::string&)>& Navigator::LevelRedirect() {
  static std::function<std::string(const std::string&)> f;
  return f;
}

bool Navigator::LoadLevel(const std::string& asked) {
  std::string levelName = asked;
  if (LevelRedirect()) {
    // Redirected before the other checks, so that they, the log lines and the load all use the
    // final name.
    levelName = LevelRedirect()(asked);
    if (levelName != asked) Engine::Log::Info("Loading " + levelName + " instead of " + asked);
  }
  if (Engine::SceneObject* forced = forcedObject_.Get()) {
    Engine::Destroy(forced);
    forcedObject_.Reset();
    forced_ = nullptr;
  }
  Engine::Cursor::Reset();
  if (isLoading()) {
    Engine::Log::Warning("Could not load level " + levelName + ", because level: " + _sceneToLoad +
                         " is already loading.");
    return false;
  }
  // A scene that does not exist would leave the screen covered for good: refuse it up front.
  if (!Engine::Scenes::Exists(levelName)) {
    Engine::Log::Error("Could not load level " + levelName + ": there is no such scene.");
    return false;
  }
  Engine::Log::Info("Loading:" + levelName);
  // No fade will run on this path, so _sceneToLoad stays empty; HandleFadeDone() is what clears
  // it, and a value left there would refuse later loads.
  if (!loadingScreenTemplate) {
    if (currentNavParam) currentNavParam->type = NavigationEventParams::EventType::COMPLETE;
    Engine::Scenes::Load(levelName);
    Engine::Log::Warning("Loading screen template not found, loading " + levelName + " without it.");
    return true;
  }
  ILoadingScreen* screen = instantiateScreen();
  if (!screen) {
    // The template does not carry a loading screen: load plainly rather than not at all.
    Engine::Log::Warning("Loading screen could not be created, loading " + levelName + " without it.");
    Engine::Scenes::Load(levelName);
    return true;
  }
  _sceneToLoad = levelName;
  // The fade-in is the time to decode the next scene's pictures and sounds.
  Engine::ScenePreparation::Start(levelName);
  loadingScreen_ = screen;
  loadingScreenObject_ = &screen->ScreenObject();
  // Subscribed before the fade starts, and after _sceneToLoad is set, so a fade that ends at once
  // still finds its handler and the scene to load.
  screen->FadeDone().Subscribe(Engine::Handle<Navigator>(this), &Navigator::HandleFadeDone);
  screen->startFadeIn();
  return true;
}

ILoadingScreen* Navigator::ShowLoadingScreenTillNextScene(bool showLoadingText, bool forceVisible) {
  // One forced screen at a time; it stays until the next LoadLevel() destroys it. Null therefore
  // means either that one is already up or that none could be made.
  if (forcedLoadingScreen()) return nullptr;
  ILoadingScreen* screen = instantiateScreen();
  if (!screen) {
    Engine::Log::Warning("Could not create loading screen!");
    return nullptr;
  }
  screen->ScreenObject().SetName("FORCED_LOADING_SCREEN");
  if (showLoadingText) screen->ShowLoadingText();
  if (forceVisible) {
    screen->forceVisible(true);
  } else {
    screen->startFadeIn();
  }
  forced_ = screen;
  forcedObject_ = &screen->ScreenObject();
  return screen;
}

void Navigator::HandleFadeDone(ILoadingScreen* screen, int fState) {
  if (fState == 1) {
    // Opening the menu waits, covered, until the connectivity check has finished. Other scenes
    // load at once, as does the menu when no manager exists to host the routine.
    if (ConnectivityChecking()() && _sceneToLoad == "Interface") {
      if (NavigationEventManager* host = NavigationEventManager::Instance()) {
        // The navigator and screen go in as parameters because a coroutine copies those into its
        // frame; captures would live in the lambda, a temporary gone after this statement.
        host->StartRoutine([](Navigator* self, ILoadingScreen* s) -> Engine::Routine {
          for (;;) {
            co_await Engine::FrameEnd{};
            if (!ConnectivityChecking()()) {
              self->HandleFadeDone(s, 1);
              co_return;
            }
          }
        }(this, screen));
        return;
      }
    }
    loadOp_ = Engine::Scenes::LoadInBackground(_sceneToLoad);
    // The screen is given the load, and loadOp_ keeps it too, so its outcome can be read when the
    // fade-out ends.
    screen->startFadeOut(loadOp_);
    return;
  }
  screen->FadeDone().Unsubscribe(Engine::Handle<Navigator>(this), &Navigator::HandleFadeDone);
  loadingScreen_ = nullptr;
  loadingScreenObject_.Reset();
  if (auto op = std::exchange(loadOp_, nullptr); op && op->Failed()) {
    // Nothing was completed: the scene behind the screen is still the one the child was in.
    const std::string failed = std::exchange(_sceneToLoad, "");
    // _sceneToLoad is already empty here, as loadFailed() may call LoadLevel("Interface") at once,
    // which would be refused while a load counts as running.
    loadFailed(failed, op->Error());
    return;
  }
  if (currentNavParam) {
    currentNavParam->type = NavigationEventParams::EventType::COMPLETE;
  } else {
    currentNavParam = std::make_shared<NavigationEventParams>(NavigationEventParams::EventType::COMPLETE,
                                                              NavigationEventParams::NavigationTargetType::MAIN, "");
  }
  Engine::CrashReport::SetMetadata("LOADED_SCENE", currentScene());
  _sceneToLoad = "";
  // Raised last, with _sceneToLoad empty, so a listener can start the next load from inside the
  // event.
  NavigationEventSystem::getInstance()->dispatchNavivigationCompleteEvent(currentNavParam);
}

}  // namespace KivUtils::Interface
