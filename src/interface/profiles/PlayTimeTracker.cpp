#include "interface/profiles/PlayTimeTracker.h"

#include "app/GameSettings.h"
#include "common/StringUtils.h"
#include "engine/core/World.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Loop.h"
#include "engine/scene/Scenes.h"
#include "engine/time/Clock.h"
#include "events/MouseEventProccessor.h"
#include "interface/MainInterface.h"
#include "interface/navigation/Navigator.h"
#include "interface/profiles/ChildProfiles.h"
#include "interface/profiles/PlayTime.h"

KIV_COMPONENT(KivUtils::Interface::PlayTimeTracker);

namespace KivUtils::Interface {

namespace {
// A run or test that ends without the tracker leaves no redirect behind.
[[maybe_unused]] const bool resetHooked = (Engine::Loop::AddResetHook([] { Navigator::LevelRedirect() = nullptr; }), true);

bool isGameScene(const std::string& scene) {
  const auto split = scene.find("game");
  return scene.rfind("cap", 0) == 0 && split != std::string::npos &&
         Common::StringUtils::isInt(scene.substr(3, split - 3)) && Common::StringUtils::isInt(scene.substr(split + 4));
}
}  // namespace

bool PlayTimeTracker::TimeIsUp() {
  if (!ChildProfiles::Loaded()) return false;
  ChildProfiles& profiles = ChildProfiles::Instance();
  const int limit = profiles.DailyLimitMinutes();
  if (limit <= 0) return false;
  std::vector<std::string> ids;
  for (const auto& c : profiles.Children()) ids.push_back(c.id);
  const double allowed = 60.0 * (limit + profiles.ExtraMinutes(PlayTime::Today()));
  return PlayTime::Instance().TodayAll(ids) >= allowed;
}

std::string PlayTimeTracker::Redirect(const std::string& to) {
  if (to == GOODBYE || to == "Outro" || !TimeIsUp()) return to;
  const std::string from = Engine::Scenes::ActiveName();
  // A game ends as it always does (its closing scene, or its film in a chapter), and a game whose
  // introduction is playing has been chosen already.
  if (isGameScene(from) || (from == "Intro" && to == GameSettings::Game)) return to;
  return GOODBYE;
}

void PlayTimeTracker::Extend(int minutes) {
  ChildProfiles::Instance().AddExtraMinutes(PlayTime::Today(), minutes);
}

void PlayTimeTracker::OnCreate() {
  if (keepAcrossScenes) Engine::World::KeepAcrossScenes(&Object());
  Navigator::LevelRedirect() = &PlayTimeTracker::Redirect;
}

void PlayTimeTracker::OnDestroyed() {
  Navigator::LevelRedirect() = nullptr;
  if (ChildProfiles::Loaded()) PlayTime::Instance().Flush();
}

void PlayTimeTracker::OnFrame() {
  if (!ChildProfiles::Loaded()) return;  // before the start-up sequence has read the profiles
  const std::string scene = Engine::Scenes::ActiveName();
  const double dt = Engine::Clock::RealDelta();
  const MainInterface* menu = scene == "Interface" ? Engine::World::FindComponent<MainInterface>() : nullptr;
  if (scene != GOODBYE && !(menu && menu->ParentPanelOpen()))
    PlayTime::Instance().Add(ChildProfiles::Instance().Current().id, dt);
  sinceCheck_ += dt;
  if (sinceCheck_ < 1.0) return;
  sinceCheck_ = 0;
  // On the menu no game is under way: the goodbye comes at once, unless a parent has a panel open.
  Navigator* nav = Navigator::getInstance();
  if (scene == "Interface" && !nav->isLoading() && Events::MouseEventProccessor::Instance()->captureEvents() &&
      TimeIsUp())
    nav->LoadLevel(GOODBYE);
}

}  // namespace KivUtils::Interface
