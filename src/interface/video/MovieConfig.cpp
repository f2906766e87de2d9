/*
 * Holds at most one pending movie configuration, passed from whoever requests a movie to the
 * player that shows it. Create fills the slot and Consume empties it, so a configuration is handed
 * over once; the frame loop's reset hook also empties it.
 */
#include "interface/video/MovieConfig.h"

#include "engine/scene/Loop.h"

namespace KivUtils::Interface {

std::shared_ptr<MovieConfig>& MovieConfig::lastInstance() {
  // A function-local static is built on first use, so it is ready even for code running during
  // static initialisation.
  static std::shared_ptr<MovieConfig> pending;
  return pending;
}

std::shared_ptr<MovieConfig> MovieConfig::Create(Options o) {
  auto c = std::make_shared<MovieConfig>();
  c->targetMovie = std::move(o.targetMovie);
  c->targetScene = std::move(o.targetScene);
  c->prevScene = std::move(o.prevScene);
  c->skipable = o.skipable;
  c->useLoadingScreen = o.useLoadingScreen;
  c->showControlUI = o.showControlUI;
  c->showRestartAndContinue = o.showRestartAndContinue;
  c->useActionListForNavigation = o.useActionListForNavigation;
  c->type = o.type;
  c->hideBackButton = o.hideBackButton;
  // Overwrites a configuration nobody has consumed: after two calls in a row only the second is
  // pending.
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
  // The null pointer only tells EnumEntries which enum is meant. A value missing from the entries
  // is printed as NORMAL.
  for (const auto& [name, value] : EnumEntries(static_cast<MovieType*>(nullptr)))
    if (value == type) typeName = name;
  return std::string("MovieConfig(targetMovie=") + targetMovie + ", targetScene=" + targetScene +
         ", prevScene=" + prevScene + ", skipable=" + flag(skipable) + ", useLoadingScreen=" + flag(useLoadingScreen) +
         ", showControlUI=" + flag(showControlUI) + ", showRestartAndContinue=" + flag(showRestartAndContinue) +
         ", useActionListForNavigation=" + flag(useActionListForNavigation) + ", type=" + typeName +
         ", hideBackButton=" + flag(hideBackButton) + ")";
}

}  // namespace KivUtils::Interface
