#include "app/AndroidInit.h"
#include "engine/app/Application.h"

int main(int argc, char** argv) {
  // Before the first scene, as the platform does when the app loads.
  AndroidInit::DisableAnalytcs();
  Engine::Application::Options defaults;
  defaults.title = KIV_PRODUCT_NAME;
  defaults.firstScene = "Startup";
  return Engine::Application::Run(Engine::Application::ParseArguments(argc, argv, defaults));
}
