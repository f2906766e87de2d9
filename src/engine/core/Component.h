#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Handle.h"
#include "engine/routine/Routine.h"
#include "engine/time/Timers.h"

namespace Engine {

class SceneObject;
class Transform;
class World;

// Behaviour attached to a scene object. The engine calls, in this order over a component's life:
//   OnCreate    once, when the component first sits on an object active in the hierarchy
//   OnEnabled   each time it becomes enabled and active
//   OnStart     once, before its first OnFrame
//   OnFrame / OnLateFrame   each frame while enabled and active
//   OnDisabled  each time it stops being enabled and active
//   OnDestroyed once, at the end of the frame it was destroyed in (only if OnCreate ran)
class Component : public Tracked {
 public:
  Component() = default;
  ~Component() override = default;

  SceneObject& Object() const { return *object_; }
  Transform& transform() const;
  const std::string& Name() const;  // the object's name

  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;
  bool IsDestroying() const;  // destroyed this frame, or its object was
  bool IsCreated() const { return created_; }
  bool IsStarted() const { return started_; }

  template <typename T> T* Get() const;
  template <typename T> T* GetInChildren(bool includeInactive = false) const;
  template <typename T> T* GetInParent() const;
  template <typename T, typename... A> T* Add(A&&... args) const;
  template <typename T> T* GetOrAdd() const;

  // Routines belong to the component: they stop when it is destroyed or its object deactivated.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle& handle);
  void StopAllRoutines();

  // Delayed calls belong to the component too and are cancelled with it.
  TimerId CallAfter(double seconds, std::function<void()> fn);
  TimerId CallRepeating(double seconds, double interval, std::function<void()> fn);
  void CancelCalls();
  bool HasPendingCalls() const;

  // Type name as registered for scene files, else the C++ type name.
  std::string TypeName() const;

 protected:
  virtual void OnCreate() {}
  virtual void OnEnabled() {}
  virtual void OnStart() {}
  virtual void OnFrame() {}
  virtual void OnLateFrame() {}
  virtual void OnDisabled() {}
  virtual void OnDestroyed() {}

 private:
  friend class SceneObject;
  friend class World;
  friend struct Lifecycle;
  friend void Destroy(Component*);

  SceneObject* object_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool live_ = false;       // OnEnabled has run and OnDisabled not yet
  bool startQueued_ = false;
  bool destroying_ = false;
  std::int32_t frameIndex_ = -1;  // position in the per-frame list
};

// Destroys at the end of the frame; handles read as empty from then on.
void Destroy(Component* component);
void Destroy(SceneObject* object);
// Destroys after the given seconds of game time.
void DestroyAfter(SceneObject* object, double seconds);

}  // namespace Engine

#include "engine/core/SceneObject.h"
