#include "app/AndroidInit.h"
#include "engine/app/Application.h"

int main(int argc, char** argv) {
  // Before the first scene, as the platform does when the app loads.
  AndroidInit::DisableAnalytcs();
  Engine::Application::Options defaults;
  defaults.title = KIV_PRODUCT_NAME;
  defaults.firstScene = "Startup";
  auto parsed = Engine::Application::ParseArguments(argc, argv, defaults);
  if (parsed.exitNow) return *parsed.exitNow;
  return Engine::Application::Run(parsed.options);
}
