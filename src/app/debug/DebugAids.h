#pragma once
// Aids of test builds: a scene chooser and an indicator of how the last game ended. They are
// compiled into debug builds only (KIV_DEBUG_AIDS); a release build has none of them.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Fields.h"

// How the last game ended: -1 none yet, 1 success, anything else failure.
struct DebugBuildGameEndState {
  static inline int lastState = -1;
};

// Shows the last game's end in green (success) or red; the first one of the process also binds
// the settings and applies the saved volumes, as the start-up would have done.
class DebugBuildStateIndicator : public Engine::Component {
 public:
  Engine::Handle<Engine::SpriteRenderer> sRenderer;
  static inline bool firstConstruct = true;

  static void Describe(Engine::Fields<DebugBuildStateIndicator>& f) { f("sRenderer", &DebugBuildStateIndicator::sRenderer); }

 protected:
  void OnStart() override;
};

// A button that opens the scene it is named after at once, without the navigator.
class DebugSceneButton : public Engine::Component {
 public:
  static void Describe(Engine::Fields<DebugSceneButton>&) {}
  void Open();

 protected:
  void OnCreate() override;
};

// Marks a scene object used to try action lists; it does nothing itself.
class ActionListTester : public Engine::Component {
 public:
  static void Describe(Engine::Fields<ActionListTester>&) {}
};
