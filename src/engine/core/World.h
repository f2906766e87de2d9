#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/SceneObject.h"

namespace Engine {

// All live scene objects: the roots of the active scene and the roots kept across scenes, the
// per-frame component list and the queue of deferred destruction. Main thread only.
class World {
 public:
  // A new active root object (or child of parent) whose components get their calls at once.
  static SceneObject* Create(std::string name, SceneObject* parent = nullptr);
  // An object built by a loader: no component calls until Awaken (or discarded unseen).
  static SceneObject* CreateDormant(std::string name, SceneObject* parent = nullptr);
  static void Awaken(SceneObject* root);
  static void DiscardDormant(SceneObject* root);

  static const std::vector<std::unique_ptr<SceneObject>>& Roots();
  // Active objects only: a name, or a path "Canvas/Panel/Play" from a root.
  static SceneObject* Find(std::string_view nameOrPath);
  // Path lookup that also sees inactive objects.
  static SceneObject* FindPath(std::string_view path, bool includeInactive = true);
  static SceneObject* FindWithTag(std::string_view tag);
  static std::vector<SceneObject*> FindAllWithTag(std::string_view tag);
  template <typename T>
  static T* FindComponent(bool includeInactive = false) {
    for (const auto& r : Roots())
      if (T* t = r->GetInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <typename T>
  static std::vector<T*> FindComponents(bool includeInactive = false) {
    std::vector<T*> out;
    for (const auto& r : Roots()) r->GetAllInChildren<T>(out, includeInactive);
    return out;
  }

  static void KeepAcrossScenes(SceneObject* object);

  // Main loop steps.
  static void RunStarts();
  static void RunFrame();
  static void RunLateFrame();
  static void FlushDestroyed();
  // Destroys the scene's objects now (not those kept across scenes).
  static void UnloadSceneObjects();
  // Destroys everything, kept objects included (tests, shutdown).
  static void Reset();

  static std::size_t ObjectCount();
  static std::size_t FrameComponentCount();

 private:
  static void HierarchyActivityChanged(SceneObject* object, bool nowActive);
  static std::vector<std::unique_ptr<SceneObject>>& MutableRoots();
  friend class SceneObject;
  friend class Component;
  friend class Transform;
  friend struct Lifecycle;
  friend void Destroy(Component*);
  friend void Destroy(SceneObject*);
};

inline void KeepAcrossScenes(SceneObject* object) { World::KeepAcrossScenes(object); }

}  // namespace Engine
