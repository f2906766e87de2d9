/*
 * The node type of the scene tree, with typed lookup of the components it carries. Ownership runs
 * downwards through unique_ptr: a parent holds its children and components, while parent_ is a
 * plain pointer back up. The templates search components_ by dynamic_cast, on this object, down
 * through the children or up through the parents. Adding goes through AddComponent, which also
 * starts the component's life when the object is active.
 */
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"

namespace Engine {

// A node of a scene: name, tag, active flag, transform and components. Owns its children and
// its components. Create objects through World::Create or CreateChild, never with new.
class SceneObject : public Tracked {
 public:
  ~SceneObject() override;

  // Transform only stores the address of its owner, so handing over *this while the object is
  // still being built reads nothing from it.
  Transform transform{*this};

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  // The object's own flag only. ActiveInHierarchy also needs the flag of each ancestor to be on
  // and none of them to be dormant.
  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const;
  void SetActive(bool active);

  SceneObject* Parent() const { return parent_; }
  const std::vector<std::unique_ptr<SceneObject>>& Children() const { return children_; }
  SceneObject* CreateChild(std::string name);
  // Child path "Panel/Play" below this object.
  SceneObject* Find(std::string_view path) const;
  // "Canvas/Panel/Play" from the scene root down.
  std::string Path() const;

  bool IsDestroying() const { return destroying_; }
  bool IsKeptAcrossScenes() const;

  // On an active object AddComponent runs OnCreate, and OnEnabled if the component is enabled,
  // before this returns. What those hooks need must come through the constructor arguments, not be
  // set on the returned pointer. The object owns the component.
  template <typename T, typename... A>
  T* Add(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "Add<T>: T must be a component");
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    AddComponent(std::move(c));
    return raw;
  }
  // Adds an already constructed component (used by the scene loader).
  Component* AddComponent(std::unique_ptr<Component> c);

  // Returns the first match in the order of adding, and T may be a base class or interface.
  // Disabled components and those waiting for destruction are found too.
  template <typename T>
  T* Get() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetAll() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Depth first, starting with this object's own components. Without includeInactive an inactive
  // object ends the search of its whole branch.
  template <typename T>
  T* GetInChildren(bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (T* t = Get<T>()) return t;
    for (const auto& ch : children_)
      if (T* t = ch->GetInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  // Appends to out without clearing it, which lets the recursion collect into one vector.
  template <typename T>
  void GetAllInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (const auto& ch : children_) ch->GetAllInChildren<T>(out, includeInactive);
  }
  template <typename T>
  std::vector<T*> GetAllInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    GetAllInChildren<T>(out, includeInactive);
    return out;
  }
  // Starts with this object itself, then climbs to the root; inactive objects are searched as
  // well.
  template <typename T>
  T* GetInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (T* t = o->Get<T>()) return t;
    return nullptr;
  }
  template <typename T>
  T* GetOrAdd() {
    if (T* t = Get<T>()) return t;
    return Add<T>();
  }

  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  // Grows whenever a component is added to or taken from any object (caches of what objects carry).
  static std::uint64_t ComponentChanges() { return componentChanges_; }

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  friend struct Lifecycle;
  friend void Destroy(SceneObject*);
  // Private, so that objects are made by the friends alone: Lifecycle::make creates each one and
  // puts it straight into its owner's list.
  SceneObject() = default;

  std::string name_;
  std::string tag_;
  bool activeSelf_ = true;
  bool dormant_ = false;     // built by a loader, not yet awakened
  // Set as soon as destruction is requested; the object stays in the tree, and can be reached,
  // until World::FlushDestroyed deletes it.
  bool destroying_ = false;
  bool kept_ = false;        // root marked to survive scene changes
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  // Starts at 1, so a cache that begins with a remembered 0 finds itself out of date at its first
  // check.
  static inline std::uint64_t componentChanges_ = 1;
};

// These forwarders need the complete SceneObject, hence their place here. object_ is assigned in
// AddComponent, after the component's constructor has run, so a constructor cannot use them.
template <typename T> T* Component::Get() const { return object_->Get<T>(); }
template <typename T> T* Component::GetInChildren(bool includeInactive) const {
  return object_->GetInChildren<T>(includeInactive);
}
template <typename T> T* Component::GetInParent() const { return object_->GetInParent<T>(); }
template <typename T, typename... A> T* Component::Add(A&&... args) const {
  return object_->Add<T>(std::forward<A>(args)...);
}
template <typename T> T* Component::GetOrAdd() const { return object_->GetOrAdd<T>(); }

}  // namespace Engine
