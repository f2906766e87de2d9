/*
 * Logs the lifecycle hooks of components into one process-wide list, so that tests can compare
 * call order across objects. The list lives as long as the process, so a test comparing it whole
 * clears it first.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/scene/ComponentRegistry.h"

namespace KivTest {

// Every lifecycle call of every Recorder, as "name:Hook".
inline std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

class Recorder : public Engine::Component {
 public:
  std::string label;
  int frames = 0;
  std::function<void(Recorder&)> onFrame;

  static void Describe(Engine::Fields<Recorder>& f) { f("label", &Recorder::label); }

 protected:
  void note(const char* hook) { Calls().push_back((label.empty() ? Name() : label) + ":" + hook); }
  void OnCreate() override { note("Create"); }
  void OnEnabled() override { note("Enabled"); }
  void OnStart() override { note("Start"); }
  void OnFrame() override {
    ++frames;
    note("Frame");
    // Runs last, so the callback sees this frame already counted and logged.
    if (onFrame) onFrame(*this);
  }
  void OnDisabled() override { note("Disabled"); }
  void OnDestroyed() override { note("Destroyed"); }
};

}  // namespace KivTest
