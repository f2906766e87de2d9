#include "app/AndroidInit.h"
#include "app/GlobalInit.h"
#include "app/MonkeyRules.h"
#include "engine/app/Application.h"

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
  if (o.firstScene != defaults.firstScene) {
    // A scene asked for by name still starts as the app does (logging, product configuration,
    // settings, volumes); it then opens in place of the logo, and scripts count from it.
    GlobalInit::DirectScene = o.firstScene;
    o.countFromScene = o.firstScene;
    o.firstScene = defaults.firstScene;
  }
  return Engine::Application::Run(parsed.options);
}
