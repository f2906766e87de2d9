/*
 * Tracks whether the current scene is ready and lets a routine wait for it. Readiness comes from
 * InitDone(), called by code or after FixedDelay, and WaitForInitDone() polls the flag once a
 * frame until it is set, the limit passes or the monitor is gone. The monitor created last is the
 * one Instance() returns. Zero in FixedDelay or Timeout means not used, so a wait without a limit
 * can go on for good.
 */
#include "interface/navigation/SceneInitMonitor.h"

#include <cmath>
#include <charconv>

#include "common/ArgumentException.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Clock.h"

namespace KivUtils::Interface {
namespace {
// Shortest text that reads back as the same float ("5", "2.5"), as the log lines show numbers.
std::string number(float v) {
  char buf[32];
  // to_chars writes no terminating zero, so the string's end comes from r.ptr.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

Engine::Handle<SceneInitMonitor>& instance() {
  static Engine::Handle<SceneInitMonitor> h;
  return h;
}
}  // namespace

SceneInitMonitor* SceneInitMonitor::Instance() { return instance().Get(); }
void SceneInitMonitor::SetInstance(SceneInitMonitor* monitor) { instance() = monitor; }

void SceneInitMonitor::OnCreate() {
  if (Instance() && Instance() != this)
    Engine::Log::Error("Multiple SceneInitMonitor instances detected! Overriding old instance!");
  if (Timeout < 0 || FixedDelay < 0) throw Common::ArgumentException("Timeout must be positive!", "Timeout");
  SetInstance(this);
  if (FixedDelay != 0) {
    if (Timeout != 0) throw std::logic_error("FixedDelay and Timeout are mutually exclusive.");
    StartRoutine([](SceneInitMonitor* self, float delay) -> Engine::Routine {
      co_await Engine::GameSeconds{delay};
      self->InitDone();
    }(this, FixedDelay));
  }
}

void SceneInitMonitor::OnDestroyed() {
  // A monitor that was overridden must not clear the one that replaced it.
  if (Instance() == this) SetInstance(nullptr);
}

void SceneInitMonitor::SetTimeout(float timeout) {
  if (timeout < 0) throw Common::ArgumentException("Timeout must be positive!", "timeout");
  Timeout = timeout;
}

Engine::Routine SceneInitMonitor::WaitForInitDone(float timeout) {
  Engine::Log::Info("Waiting for scene to initialize (" + Name() + ")");
  if (timeout < 0) throw Common::ArgumentException("timeout must be positive!", "timeout");
  // A non-zero argument wins: 5 against a stored 2.5 gives 5, 0 against 2.5 gives 2.5, and 0 with
  // 0 sets no limit.
  const float limit = timeout != 0 ? timeout : Timeout;
  if (timeout != 0 && Timeout != 0 && std::fabs(timeout - Timeout) > 1e-6f)
    Engine::Log::Info("Arg timeout " + number(timeout) + " overrides pre filled Timeout " + number(Timeout));
  const double start = Engine::Clock::RealTime();
  Engine::Handle<SceneInitMonitor> self(this);
  for (;;) {
    if (!self) co_return;  // the scene went away while we waited
    // Tested before the limit, so a scene that becomes ready in the frame its time runs out still
    // counts as ready.
    if (self->_IsInitDone) {
      co_await Engine::NextFrame{};
      co_return;
    }
    if (limit != 0 && Engine::Clock::RealTime() - start >= limit) {
      Engine::Log::Error("SceneInit timed out!");
      self->TimedOut.Raise();
      co_return;
    }
    co_await Engine::NextFrame{};
  }
}

}  // namespace KivUtils::Interface

KIV_COMPONENT(KivUtils::Interface::SceneInitMonitor);
