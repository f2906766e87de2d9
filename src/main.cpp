#include "engine/app/Application.h"

int main(int argc, char** argv) {
  Engine::Application::Options defaults;
  defaults.title = KIV_PRODUCT_NAME;
  defaults.firstScene = "Startup";
  return Engine::Application::Run(Engine::Application::ParseArguments(argc, argv, defaults));
}
