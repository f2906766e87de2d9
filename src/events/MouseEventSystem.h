#pragma once
#include "engine/render/SpriteRenderer.h"
#include "events/GenericMouseEvent.h"
#include "visual/ObjectSequence.h"

namespace KivUtils::Events {

// Subscribers receive the scene object.
class MouseEventSystem : public GenericMouseEvent<Engine::SceneObject> {
 public:
  static void Describe(Engine::Fields<MouseEventSystem>& f) { f.Inherit<GenericMouseEvent<Engine::SceneObject>>(); }
};
// Subscribers receive the sprite renderer of the object.
class SpriteMouseEvent : public GenericMouseEvent<Engine::SpriteRenderer> {
 public:
  static void Describe(Engine::Fields<SpriteMouseEvent>& f) { f.Inherit<GenericMouseEvent<Engine::SpriteRenderer>>(); }
};
// Subscribers receive the object sequence of the object.
class SequenceMouseEvent : public GenericMouseEvent<Visual::ObjectSequence> {
 public:
  static void Describe(Engine::Fields<SequenceMouseEvent>& f) { f.Inherit<GenericMouseEvent<Visual::ObjectSequence>>(); }
};
// Subscribers receive the number display of the object.
class NumberDisplayMouseEvent : public GenericMouseEvent<Visual::ObjectSequenceNumberDisplay> {
 public:
  static void Describe(Engine::Fields<NumberDisplayMouseEvent>& f) {
    f.Inherit<GenericMouseEvent<Visual::ObjectSequenceNumberDisplay>>();
  }
};

// GetOrAddComponent<MouseEventSystem>(button)->MouseEvent.Subscribe(...) makes an object tappable.
struct SceneObjectExtension {
  template <typename T>
  static T* GetOrAddComponent(Engine::SceneObject* target) {
    return target->GetOrAdd<T>();
  }
};

}  // namespace KivUtils::Events
