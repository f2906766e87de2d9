#include "interface/video/MovieConfig.h"
#include "engine/scene/Loop.h"

namespace KivUtils::Interface {

std::shared_ptr<MovieConfig>& MovieConfig::lastInstance() {
  static std::shared_ptr<MovieConfig> pending;
  return pending;
}

std::shared_ptr<MovieConfig> MovieConfig::Create(std::string targetMovie, std::string targetScene, std::string prevScene,
                                                 bool skipable, bool useLoadingScreen, bool showControlUI,
                                                 bool showRestartAndContinue, bool useActionListForNavigation,
                                                 MovieType type, bool hideBackButton) {
  auto c = std::make_shared<MovieConfig>();
  c->targetMovie = std::move(targetMovie);
  c->targetScene = std::move(targetScene);
  c->prevScene = std::move(prevScene);
  c->skipable = skipable;
  c->useLoadingScreen = useLoadingScreen;
  c->showControlUI = showControlUI;
  c->showRestartAndContinue = showRestartAndContinue;
  c->useActionListForNavigation = useActionListForNavigation;
  c->type = type;
  c->hideBackButton = hideBackButton;
  lastInstance() = c;
  return c;
}

namespace {
// Starts clean at every reset of the frame loop (each test, the end of a run).
[[maybe_unused]] const bool resetHooked = (Engine::Loop::AddResetHook([] { MovieConfig::Consume(); }), true);
}  // namespace

std::shared_ptr<MovieConfig> MovieConfig::Consume() {
  auto c = std::move(lastInstance());
  lastInstance().reset();
  return c;
}

bool MovieConfig::Exists() { return lastInstance() != nullptr; }

std::string MovieConfig::ToString() const {
  auto flag = [](bool b) { return b ? "true" : "false"; };
  std::string typeName = "NORMAL";
  for (const auto& [name, value] : EnumEntries(static_cast<MovieType*>(nullptr)))
    if (value == type) typeName = name;
  return std::string("MovieConfig(targetMovie=") + targetMovie + ", targetScene=" + targetScene +
         ", prevScene=" + prevScene + ", skipable=" + flag(skipable) + ", useLoadingScreen=" + flag(useLoadingScreen) +
         ", showControlUI=" + flag(showControlUI) + ", showRestartAndContinue=" + flag(showRestartAndContinue) +
         ", useActionListForNavigation=" + flag(useActionListForNavigation) + ", type=" + typeName +
         ", hideBackButton=" + flag(hideBackButton) + ")";
}

}  // namespace KivUtils::Interface
