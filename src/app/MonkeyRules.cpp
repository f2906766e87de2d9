#include "app/MonkeyRules.h"

#include <string>
#include <vector>

#include "engine/app/Monkey.h"
#include "engine/app/Platform.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scenes.h"
#include "engine/time/Clock.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "common/StringUtils.h"
#include "events/MouseEventProccessor.h"
#include "events/MouseEventSystem.h"
#include "interface/InterfaceCanvasElement.h"
#include "interface/MessageBox.h"
#include "interface/ParentGate.h"
#include "interface/video/FullscreenPlayer.h"

namespace {

using Engine::Monkey;

Engine::Vec2 onScreen(const Engine::Camera& cam, const Engine::Rect& world) {
  const Engine::Vec3 p = cam.WorldToScreen({world.x + world.width / 2, world.y + world.height / 2, 0});
  return {p.x, p.y};
}

// The way out of a game or an introduction: a child at play taps it far less than the game itself.
bool leaves(const Engine::SceneObject& o) {
  const std::string n = KivUtils::Common::StringUtils::ToLower(o.Name());
  return n == "close" || n == "back" || n == "home" || n == "exit";
}

bool answersGate = false;

void targets(std::vector<Monkey::Target>& out) {
  static std::string scene;
  static double since = 0;
  if (Engine::Scenes::ActiveName() != scene) {
    scene = Engine::Scenes::ActiveName();
    since = Engine::Clock::Time();
  }
  // A child who has played a scene for a while gets bored of it: the way out grows likelier.
  const float wayOut = 0.15f + static_cast<float>(Engine::Clock::Time() - since) / 40.0f;
  auto* processor = KivUtils::Events::MouseEventProccessor::HasInstance() ? KivUtils::Events::MouseEventProccessor::Instance()
                                                                          : nullptr;
  Monkey::CollectTargets(out, [&](const Monkey::Candidate& c) {
    if (c.collider) {
      // Only what takes pointer events, and only where a tap reaches it: not what an overlay or
      // another object covers.
      if (!processor || !KivUtils::Events::FirstMouseEventSystem(c.object)) return 0.0f;
      if (processor->HitTest({c.point.x, c.point.y, 0}) != c.collider) return 0.0f;
    }
    return leaves(c.object) ? wayOut : 1.0f;
  });
  // A parent answers the grown-ups' question (a wrong digit now and then, from the taps around).
  if (auto* gate = Engine::World::FindComponent<KivUtils::Interface::ParentGate>(); answersGate && gate && gate->IsShown()) {
    const std::string answer = std::to_string(gate->ExpectedAnswer());
    const std::size_t typed = gate->Typed().size();
    const std::size_t digit = typed < answer.size() ? static_cast<std::size_t>(answer[typed] - '0') : gate->digitButtons.size();
    Engine::UiButton* b = digit < gate->digitButtons.size() ? gate->digitButtons[digit].Get() : nullptr;
    if (Engine::Canvas* canvas = b ? Engine::Canvas::Of(b->Object()) : nullptr) {
      const Engine::Rect r = canvas->ElementScreenRect(b->Object());
      out.push_back({{r.x + r.width / 2, r.y + r.height / 2}, 30});
    }
  }
  Engine::Camera* cam = Engine::Camera::Main();
  // A film is watched for a few seconds, then tapped through.
  if ((scene == "VideoPlayer" || scene == "AndroidVideoPlayer") && Engine::Clock::Time() - since > 4) {
    if (auto* player = Engine::World::FindComponent<KivUtils::Interface::FullscreenPlayer>())
      if (auto* skip = player->skipButton.Get(); skip && cam)
        if (auto* collider = skip->Object().Get<Engine::Collider>()) out.push_back({onScreen(*cam, collider->Bounds()), 40});
  }
}

bool overGateAnswer(Engine::Vec2 p) {
  auto* gate = Engine::World::FindComponent<KivUtils::Interface::ParentGate>();
  if (!gate || !gate->IsShown()) return false;
  for (const auto& digit : gate->digitButtons) {
    Engine::UiButton* b = digit.Get();
    if (!b) continue;
    if (Engine::Canvas* canvas = Engine::Canvas::Of(b->Object())) {
      Engine::Rect r = canvas->ElementScreenRect(b->Object());
      // A little room around each key: a drag's end or a finger's size.
      if (Engine::Rect{r.x - 20, r.y - 20, r.width + 40, r.height + 40}.Contains(p)) return true;
    }
  }
  return false;
}

}  // namespace

void MonkeyPanels(std::vector<std::string>& out) {
  using namespace KivUtils::Interface;
  std::vector<std::string> boxes, gates;
  for (InterfaceCanvasElement* e : Engine::World::FindComponents<InterfaceCanvasElement>()) {
    if (dynamic_cast<ParentGate*>(e)) gates.push_back(e->Object().Name());
    else if (dynamic_cast<MessageBox*>(e)) boxes.push_back(e->Object().Name());
    else out.push_back(e->Object().Name());
  }
  out.insert(out.end(), boxes.begin(), boxes.end());
  out.insert(out.end(), gates.begin(), gates.end());
}

void InstallMonkeyRules(bool mayAnswerGate) {
  Monkey::SetTargets(targets);
  // Played offline: the start-up connectivity probes fail, as they do on any device without a network.
  Monkey::SetExpectedErrors([](const std::string& text) { return text.rfind("Test for ", 0) == 0; });
  answersGate = mayAnswerGate;
  Monkey::SetRefuse(mayAnswerGate ? Monkey::Refuse() : Monkey::Refuse(overGateAnswer));
  Monkey::SetPanels(MonkeyPanels);
  Engine::Platform::SetURLOpener([](const std::string& url) {
    Engine::Log::Info("The random player would open " + url);
    return true;
  });
  // Past the gate it may close the app: the run goes on, as the child would start it again.
  Engine::Platform::SetQuitter([] { Engine::Log::Info("The random player would close the app"); });
  std::vector<std::string> games;
  for (int g = 1; g <= 99; ++g) games.push_back("cap1game" + std::to_string(g));
  Monkey::SetFinishScene("Outro", games);
}
