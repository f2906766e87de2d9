#include "app/AndroidInit.h"
#include "app/GlobalInit.h"
#include "app/MonkeyRules.h"
#include "engine/app/Application.h"
#include "engine/app/Sessions.h"
#include "interface/profiles/PlayTime.h"

int main(int argc, char** argv) {
  // Before the first scene, as the platform does when the app loads.
  AndroidInit::DisableAnalytcs();
  Engine::Application::Options defaults;
  defaults.title = KIV_PRODUCT_NAME;
  defaults.firstScene = "Startup";
  auto parsed = Engine::Application::ParseArguments(argc, argv, defaults);
  if (parsed.exitNow) return *parsed.exitNow;
  Engine::Application::Options& o = parsed.options;
  if (o.monkeySeconds > 0) InstallMonkeyRules(o.monkeyAnswersGate);
  if (!o.recordFile.empty() || o.replay) {
    // The days of the screen-time limit and the parent view come from the session's clock.
    KivUtils::Interface::PlayTime::Clock() = [] { return Engine::SessionState::Now(); };
    // The saved files a session starts from; the logs and the copies of films are none of them.
    o.keepInState = [](const std::string& path) {
      const std::string name = path.substr(path.rfind('/') + 1);
      return !name.ends_with(".log") && !name.starts_with("kiv_tmp") && name != "crash_metadata.json";
    };
  }
  if (o.firstScene != defaults.firstScene) {
    // A scene asked for by name still starts as the app does (logging, product configuration,
    // settings, volumes); it then opens in place of the logo, and scripts count from it.
    GlobalInit::DirectScene = o.firstScene;
    o.countFromScene = o.firstScene;
    o.firstScene = defaults.firstScene;
  }
  return Engine::Application::Run(parsed.options);
}
