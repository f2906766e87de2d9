#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Fields.h"

// Keeps its object on the character each frame, after the frame's tweens (so a character put back
// at a checkpoint is followed before the frame is drawn); the background under it never sinks
// below y 0.
class FollowHuman : public Engine::Component {
 public:
  Engine::Handle<Engine::SceneObject> humanTransform;
  Engine::Handle<Engine::SceneObject> bgTransform;

  static void Describe(Engine::Fields<FollowHuman>& f) {
    f("humanTransform", &FollowHuman::humanTransform)("bgTransform", &FollowHuman::bgTransform);
  }

  void Follow();

 protected:
  void OnLateFrame() override { Follow(); }
};
