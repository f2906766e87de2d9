#include "app/MenuVoiceGuide.h"

#include "app/VoiceGuide.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Loop.h"
#include "engine/time/Clock.h"
#include "interface/InterfaceCanvasElement.h"
#include "interface/navigation/Navigator.h"

KIV_COMPONENT(MenuVoiceGuide);

namespace {
bool& greeted() {
  static bool said = false;
  return said;
}
[[maybe_unused]] const bool resetHooked = (Engine::Loop::AddResetHook([] { greeted() = false; }), true);

// Behind the loading screen, under a panel or the grown-ups' question, the child is not choosing.
bool menuInView() {
  if (KivUtils::Interface::Navigator::getInstance()->isLoading()) return false;
  return Engine::World::FindComponents<KivUtils::Interface::InterfaceCanvasElement>().empty();
}
bool childTouches() {
  return Engine::Input::ButtonDown(0) || Engine::Input::ButtonHeld(0) || Engine::Input::TouchCount() > 0;
}
}  // namespace

bool MenuVoiceGuide::Greeted() { return greeted(); }

void MenuVoiceGuide::OnStart() { StartRoutine(guide()); }

Engine::Routine MenuVoiceGuide::guide() {
  if (!greeted() && welcomeLine) {
    co_await Engine::Until{[] { return menuInView() && !VoiceGuide::Speaking(); }};
    greeting = VoiceGuide::SayIfQuiet(welcomeLine);
    if (greeting) greeted() = true;
  }
  if (!chooseLine) co_return;
  double idleSince = Engine::Clock::Time();
  for (;;) {
    co_await Engine::NextFrame{};
    const double now = Engine::Clock::Time();
    // The child's own choice comes first: a touch cuts the greeting short (a button says its name).
    if (childTouches() && greeting && greeting->isPlaying()) greeting->Stop();
    if (childTouches() || !menuInView() || VoiceGuide::Speaking()) {
      idleSince = now;
      continue;
    }
    if (now - idleSince < choosePause) continue;
    if (VoiceGuide::SayIfQuiet(chooseLine)) co_return;
  }
}
