#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/ObjectTemplate.h"
#include "interface/navigation/ILoadingScreen.h"
#include "interface/navigation/NavigationEventParams.h"

namespace Engine {
class SceneLoad;
}

namespace KivUtils::Interface {

class NavigationEventSystem;

// Every scene change goes through here: one load at a time, behind the loading screen, with the
// new scene's readiness awaited before it is revealed. Tracked, so the events it subscribes to
// drop it when it is replaced.
class Navigator : public Engine::Tracked {
 public:
  static Navigator* getInstance();

  const std::string& sceneToLoad() const { return _sceneToLoad; }
  bool isLoading() const { return !_sceneToLoad.empty(); }
  std::string currentScene() const;

  template <typename T>
  void setLoadingScreenTemplate(Engine::TemplateRef tmpl) {
    loadingScreenTemplate = std::move(tmpl);
    componentType = [](Engine::SceneObject& root) -> ILoadingScreen* { return root.Get<T>(); };
    logTemplateSet();
  }

  bool LoadLevel(const std::string& levelName);
  ILoadingScreen* ShowLoadingScreenTillNextScene(bool showLoadingText, bool forceVisible);
  void HandleNavigationEvent(NavigationEventParamsRef param);
  void HandleFadeDone(ILoadingScreen* screen, int fState);

  std::string _sceneToLoad;
  // The hub the navigator is subscribed to, by its generation: a new hub may sit at an old address.
  std::uint64_t navigationHubGeneration = 0;
  Engine::TemplateRef loadingScreenTemplate;
  std::function<ILoadingScreen*(Engine::SceneObject&)> componentType;
  NavigationEventParamsRef currentNavParam;

  ILoadingScreen* loadingScreen() const;
  ILoadingScreen* forcedLoadingScreen() const;

  // Whether the background connectivity check is still running (the connectivity checker's
  // status; tests may put their own answer in).
  static std::function<bool()>& ConnectivityChecking();
  // Where a load asked for goes instead (the screen-time limit sends the child to the goodbye
  // scene); empty: as asked.
  static std::function<std::string(const std::string&)>& LevelRedirect();

  // Scenes that wait for the child's choice: a load that fails there leaves the child where they were.
  // From any other scene (players, framing scenes, games, start-up) a failed load returns to the menu.
  static bool WaitsForTheChild(const std::string& scene);

  // Drops the single instance (tests).
  static void ResetForTests();

 private:
  void registerEvents();
  void logTemplateSet();
  ILoadingScreen* instantiateScreen();
  void loadFailed(const std::string& scene, const std::string& error);

  Engine::Handle<Engine::SceneObject> loadingScreenObject_;
  ILoadingScreen* loadingScreen_ = nullptr;
  Engine::Handle<Engine::SceneObject> forcedObject_;
  ILoadingScreen* forced_ = nullptr;
  std::shared_ptr<Engine::SceneLoad> loadOp_;
};

}  // namespace KivUtils::Interface
