/*
 * Keeps the scene's root objects and runs the life of their components. Activation calls OnCreate
 * once, then OnEnabled; a newly enabled component waits in startQueue until RunStarts calls
 * OnStart, and only then joins frameList, which RunFrame and RunLateFrame walk. Destroy only marks
 * and queues; FlushDestroyed calls the last hooks and frees the memory. Hooks may add, disable or
 * destroy things at any moment, so the flags are set before a hook is called, the loops go by
 * index, and list slots are emptied rather than erased.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <exception>
#include <string>
#include <typeinfo>

#include "engine/log/Guarded.h"
#include "engine/log/Log.h"
#include "engine/routine/Routine.h"
#include "engine/time/Timers.h"

namespace Engine {

namespace {

struct State {
  std::vector<std::unique_ptr<SceneObject>> roots;
  std::vector<Component*> frameList;  // live and started components; null slots compacted after passes
  // Live components whose OnStart has not run yet; a slot turns null when its component is
  // disabled first.
  std::vector<Component*> startQueue;
  // One handle of each pair is set, the other empty. Handles rather than pointers, because an
  // entry may already have been deleted along with its parent when its turn comes.
  std::vector<std::pair<Handle<SceneObject>, Handle<Component>>> destroyHandles;
  // Number of frame passes now running; frameList must not be compacted until it is back at 0.
  int iterating = 0;
  bool frameListDirty = false;
};

State& st() {
  static State s;
  return s;
}

std::string describe(const Component* c) {
  return c->Name() + "." + c->TypeName();
}

// The label is handed over as a lambda, so the string is not put together here on each hook call.
template <typename F>
void guarded(Component* c, const char* hook, F&& f) {
  Guarded([c, hook] { return "CORE: " + describe(c) + " " + hook; }, std::forward<F>(f));
}

}  // namespace

// The component calls, kept in one place so their order rules live together.
struct Lifecycle {
  static void addToFrameList(Component* c) {
    State& s = st();
    // The component remembers its slot, which lets removeFromFrameList work without a search; -1
    // means not listed.
    c->frameIndex_ = static_cast<std::int32_t>(s.frameList.size());
    s.frameList.push_back(c);
  }
  static void removeFromFrameList(Component* c) {
    State& s = st();
    if (c->frameIndex_ >= 0) {
      // The slot is emptied, not erased: a running pass goes by index, and a shift would make it
      // skip a component.
      s.frameList[static_cast<std::size_t>(c->frameIndex_)] = nullptr;
      c->frameIndex_ = -1;
      s.frameListDirty = true;
    }
  }
  static void unqueueStart(Component* c) {
    if (!c->startQueued_) return;
    auto& q = st().startQueue;
    for (auto& p : q)
      if (p == c) p = nullptr;
    c->startQueued_ = false;
  }

  static void enable(Component* c) {
    if (c->live_ || c->destroying_) return;
    // Set before the hook, so that a component switching itself off inside OnEnabled gets through
    // disable, which ignores components that are not live.
    c->live_ = true;
    guarded(c, "OnEnabled", [&] { c->OnEnabled(); });
    if (!c->live_) return;  // disabled itself while being enabled
    // The first time the component goes through the start queue and reaches the frame list after
    // OnStart. Enabled again later, it joins the frame list at once.
    if (!c->started_) {
      if (!c->startQueued_) {
        c->startQueued_ = true;
        st().startQueue.push_back(c);
      }
    } else if (c->frameIndex_ < 0) {
      addToFrameList(c);
    }
  }

  static void disable(Component* c) {
    if (!c->live_) return;
    // The flag and both lists are settled before OnDisabled runs, so the hook may call back in
    // here without a second round.
    c->live_ = false;
    removeFromFrameList(c);
    unqueueStart(c);
    guarded(c, "OnDisabled", [&] { c->OnDisabled(); });
  }

  // The object just became active in the hierarchy.
  static void activate(Component* c) {
    if (!c->created_) {
      // Set before the call, so a nested activation cannot run OnCreate twice.
      c->created_ = true;
      guarded(c, "OnCreate", [&] { c->OnCreate(); });
    }
    // Checked after OnCreate, which may have disabled the component or switched its object off.
    if (c->enabled_ && c->object_->ActiveInHierarchy()) enable(c);
  }

  // Walks a subtree whose effective activity changed; children with their own flag off are skipped.
  static void activateTree(SceneObject* o) {
    if (!o->activeSelf_) return;
    // Index loops: components and children may be added while their siblings are called.
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      // An earlier component's hook may have switched the object off; the remaining components and
      // the children are then left alone.
      if (!o->ActiveInHierarchy()) return;
      activate(o->components_[i].get());
    }
    for (std::size_t i = 0; i < o->children_.size(); ++i) activateTree(o->children_[i].get());
  }

  // The object's own flag must still be on when this is called, else the walk stops at once;
  // SetActive therefore clears it afterwards.
  static void deactivateTree(SceneObject* o) {
    if (!o->activeSelf_) return;
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      disable(c);
      // Deactivating an object stops its components' routines, while SetEnabled(false) leaves them
      // running. Timers are cancelled in finishComponent.
      Routines::StopOwner(c->Key());
    }
    for (std::size_t i = 0; i < o->children_.size(); ++i) deactivateTree(o->children_[i].get());
  }

  // Marks the whole subtree at once: from here on enable refuses these components, and a separate
  // Destroy on any of them is ignored.
  static void markDestroying(SceneObject* o) {
    o->destroying_ = true;
    for (auto& c : o->components_) c->destroying_ = true;
    for (auto& ch : o->children_) markDestroying(ch.get());
  }

  static void disableTree(SceneObject* o) {
    for (auto& c : o->components_) disable(c.get());
    for (auto& ch : o->children_) disableTree(ch.get());
  }

  static void finishComponent(Component* c) {
    disable(c);
    unqueueStart(c);
    removeFromFrameList(c);
    // Follows disable, so routines and timers that OnDisabled may have started are ended too.
    Routines::StopOwner(c->Key());
    Timers::CancelOwner(c->Key());
    // OnDestroyed pairs with OnCreate: a component that never became active gets neither. Clearing
    // the flag first keeps it to one call.
    if (c->created_) {
      c->created_ = false;
      guarded(c, "OnDestroyed", [&] { c->OnDestroyed(); });
    }
  }

  static void finishTree(SceneObject* o) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) finishComponent(o->components_[i].get());
    for (std::size_t i = 0; i < o->children_.size(); ++i) finishTree(o->children_[i].get());
  }

  // Hands ownership to the caller: the object is deleted when the returned pointer goes. Null if
  // the object is not in its owner's list.
  static std::unique_ptr<SceneObject> detach(SceneObject* o) {
    auto& list = o->parent_ ? o->parent_->children_ : st().roots;
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->get() == o) {
        auto owned = std::move(*it);
        list.erase(it);
        return owned;
      }
    }
    return nullptr;
  }

  static void destroyObjectNow(SceneObject* o) {
    if (!o->destroying_) markDestroying(o);
    // Two walks, so each live component in the subtree gets OnDisabled before the first
    // OnDestroyed, while all the objects still exist.
    disableTree(o);
    finishTree(o);
    auto owned = detach(o);  // deleted here, with its children and components
  }

  static void destroyComponentNow(Component* c) {
    c->destroying_ = true;
    finishComponent(c);
    auto& comps = c->object_->components_;
    for (auto it = comps.begin(); it != comps.end(); ++it) {
      if (it->get() == c) {
        // Erasing the unique_ptr deletes the component; c must not be used after this.
        comps.erase(it);
        ++SceneObject::componentChanges_;
        break;
      }
    }
  }

  static SceneObject* make(std::string name, SceneObject* parent, bool dormant) {
    std::unique_ptr<SceneObject> o(new SceneObject());
    o->name_ = std::move(name);
    // A child of a dormant parent is dormant too, so a loader's tree stays quiet as a whole until
    // Awaken.
    o->dormant_ = dormant || (parent && parent->dormant_);
    o->parent_ = parent;
    SceneObject* raw = o.get();
    if (parent) {
      parent->children_.push_back(std::move(o));
    } else {
      st().roots.push_back(std::move(o));
    }
    return raw;
  }

  static void undormant(SceneObject* o) {
    o->dormant_ = false;
    for (auto& ch : o->children_) undormant(ch.get());
  }

  static void compactFrameList() {
    State& s = st();
    // Waits while a pass is running, as moving components would upset its index.
    if (!s.frameListDirty || s.iterating) return;
    std::size_t w = 0;
    for (std::size_t r = 0; r < s.frameList.size(); ++r) {
      if (Component* c = s.frameList[r]) {
        // Each kept component moves down and learns its new slot: A, null, C becomes A, C, and C's
        // index goes from 2 to 1.
        c->frameIndex_ = static_cast<std::int32_t>(w);
        s.frameList[w++] = c;
      }
    }
    s.frameList.resize(w);
    s.frameListDirty = false;
  }
};

// ---- Component ----

Transform& Component::transform() const { return object_->transform; }
const std::string& Component::Name() const { return object_->Name(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Before OnCreate, or while the object is dormant, only the flag is stored; activate reads it
  // later.
  if (!created_ || object_->dormant_) return;
  if (enabled && object_->ActiveInHierarchy()) {
    Lifecycle::enable(this);
  } else if (!enabled) {
    Lifecycle::disable(this);
  }
}

bool Component::IsActiveAndEnabled() const { return enabled_ && live_ && object_->ActiveInHierarchy(); }
bool Component::IsDestroying() const { return destroying_ || object_->destroying_; }

RoutineHandle Component::StartRoutine(Routine routine) {
  // Asks about the object, not the component's own flag: a disabled component on an active object
  // may start a routine.
  if (!object_->ActiveInHierarchy() || IsDestroying()) {
    Log::Warning("CORE: routine not started: " + describe(this) + " is inactive or being destroyed");
    return {};
  }
  // Key() makes this component the owner, which is how StopOwner finds the routine on deactivation
  // or destruction.
  return Routines::Start(std::move(routine), Key(), describe(this));
}

void Component::StopRoutine(RoutineHandle& handle) {
  if (handle) Routines::Stop(handle.id);
  handle = {};
}

void Component::StopAllRoutines() { Routines::StopOwner(Key()); }

// Owned through Key(), so CancelCalls and finishComponent can cancel the timer without knowing its
// id.
TimerId Component::CallAfter(double seconds, std::function<void()> fn) {
  return Timers::CallAfter(seconds, std::move(fn), Key());
}
TimerId Component::CallRepeating(double seconds, double interval, std::function<void()> fn) {
  return Timers::CallRepeating(seconds, interval, std::move(fn), Key());
}
void Component::CancelCalls() { Timers::CancelOwner(Key()); }
bool Component::HasPendingCalls() const { return Timers::HasPending(Key()); }

// ---- SceneObject ----

SceneObject::~SceneObject() {
  // Children first, then components: matches the order hooks were called in.
  children_.clear();
  components_.clear();
  ++componentChanges_;
}

bool SceneObject::ActiveInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_ || o->dormant_) return false;
  return true;
}

// When a parent is inactive only the flag changes and no hooks run; they follow once the parent
// becomes active.
void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  // No hooks before Awaken, which goes by the flag as it then stands.
  if (dormant_) {
    activeSelf_ = active;
    return;
  }
  const bool parentActive = !parent_ || parent_->ActiveInHierarchy();
  if (active) {
    // Set before the walk, since activateTree and ActiveInHierarchy both read it. Switching off
    // goes the other way round: during OnDisabled the object still reads as active.
    activeSelf_ = true;
    if (parentActive) Lifecycle::activateTree(this);
  } else {
    if (parentActive) Lifecycle::deactivateTree(this);
    activeSelf_ = false;
  }
}

SceneObject* SceneObject::CreateChild(std::string name) { return World::Create(std::move(name), this); }

SceneObject* SceneObject::Find(std::string_view path) const {
  Transform* t = transform.Find(path);
  return t ? &t->Object() : nullptr;
}

std::string SceneObject::Path() const {
  std::string p = name_;
  for (const SceneObject* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
  return p;
}

bool SceneObject::IsKeptAcrossScenes() const {
  const SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return o->kept_;
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // The link and the ownership are in place before activate, so OnCreate can already reach the
  // object and its other components.
  raw->object_ = this;
  components_.push_back(std::move(c));
  ++componentChanges_;
  // On an object being destroyed the component may still get OnCreate, but enable turns it away.
  if (destroying_) raw->destroying_ = true;
  if (!dormant_ && ActiveInHierarchy()) Lifecycle::activate(raw);
  return raw;
}

// ---- World ----

SceneObject* World::Create(std::string name, SceneObject* parent) {
  SceneObject* o = Lifecycle::make(std::move(name), parent, false);
  return o;
}

SceneObject* World::CreateDormant(std::string name, SceneObject* parent) {
  return Lifecycle::make(std::move(name), parent, true);
}

void World::Awaken(SceneObject* root) {
  if (!root) return;
  // The whole tree is woken before the first hook, so OnCreate on one object finds the others no
  // longer dormant.
  Lifecycle::undormant(root);
  if (root->ActiveInHierarchy()) Lifecycle::activateTree(root);
}

void World::DiscardDormant(SceneObject* root) {
  if (!root) return;
  auto owned = Lifecycle::detach(root);  // never awakened: no hooks to call
}

void World::HierarchyActivityChanged(SceneObject* object, bool nowActive) {
  if (nowActive) {
    Lifecycle::activateTree(object);
  } else {
    Lifecycle::deactivateTree(object);
  }
}

const std::vector<std::unique_ptr<SceneObject>>& World::Roots() { return st().roots; }
std::vector<std::unique_ptr<SceneObject>>& World::MutableRoots() { return st().roots; }

namespace {
// Depth first, the object before its children. An inactive object hides its whole branch, even
// when its own name matches.
SceneObject* findByName(SceneObject* o, std::string_view name) {
  if (!o->ActiveInHierarchy()) return nullptr;
  if (o->Name() == name) return o;
  for (const auto& ch : o->Children())
    if (SceneObject* f = findByName(ch.get(), name)) return f;
  return nullptr;
}
void collectTag(SceneObject* o, std::string_view tag, std::vector<SceneObject*>& out) {
  if (!o->ActiveInHierarchy()) return;
  if (o->Tag() == tag) out.push_back(o);
  for (const auto& ch : o->Children()) collectTag(ch.get(), tag, out);
}
}  // namespace

// The first part names a root and the rest goes to SceneObject::Find: "Canvas/Panel/Play" looks
// for "Panel/Play" below Canvas. If several roots share the name, each is tried until one gives an
// accepted object.
SceneObject* World::FindPath(std::string_view path, bool includeInactive) {
  auto slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (const auto& r : st().roots) {
    if (r->Name() != head || r->dormant_ || r->destroying_) continue;
    SceneObject* o = slash == std::string_view::npos ? r.get() : r->Find(path.substr(slash + 1));
    if (o && (includeInactive || o->ActiveInHierarchy())) return o;
  }
  return nullptr;
}

// Text with a slash is read as a path from a root; a plain name is searched for at any depth. Both
// find active objects only.
SceneObject* World::Find(std::string_view nameOrPath) {
  if (nameOrPath.find('/') != std::string_view::npos) return FindPath(nameOrPath, false);
  for (const auto& r : st().roots)
    if (SceneObject* f = findByName(r.get(), nameOrPath)) return f;
  return nullptr;
}

SceneObject* World::FindWithTag(std::string_view tag) {
  auto all = FindAllWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

std::vector<SceneObject*> World::FindAllWithTag(std::string_view tag) {
  std::vector<SceneObject*> out;
  for (const auto& r : st().roots) collectTag(r.get(), tag, out);
  return out;
}

void World::KeepAcrossScenes(SceneObject* object) {
  if (!object) return;
  while (object->parent_) object = object->parent_;
  object->kept_ = true;
}

void World::RunStarts() {
  State& s = st();
  // Starts may enable further components; they start in this same pass.
  for (std::size_t i = 0; i < s.startQueue.size(); ++i) {
    Component* c = s.startQueue[i];
    if (!c) continue;
    // The slot is emptied before OnStart, so a component that disables itself there is not looked
    // for in the queue.
    s.startQueue[i] = nullptr;
    c->startQueued_ = false;
    if (!c->live_ || c->started_) continue;
    c->started_ = true;
    guarded(c, "OnStart", [&] { c->OnStart(); });
    // A component that OnStart disabled does not join. One that was switched off and on again
    // inside OnStart is listed already, which the index check catches.
    if (c->live_ && c->frameIndex_ < 0) Lifecycle::addToFrameList(c);
  }
  s.startQueue.clear();
}

void World::RunFrame() {
  State& s = st();
  ++s.iterating;
  // The count is fixed up front: components that join during the pass wait for the next one.
  // Access by index stays valid when the vector grows.
  const std::size_t n = s.frameList.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = s.frameList[i];
    if (!c) continue;
    guarded(c, "OnFrame", [c] { c->OnFrame(); });
  }
  --s.iterating;
  Lifecycle::compactFrameList();
}

void World::RunLateFrame() {
  State& s = st();
  ++s.iterating;
  // Taken anew, so components that joined during RunFrame are included here.
  const std::size_t n = s.frameList.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = s.frameList[i];
    if (!c) continue;
    guarded(c, "OnLateFrame", [c] { c->OnLateFrame(); });
  }
  --s.iterating;
  Lifecycle::compactFrameList();
}

// Nothing is freed yet: the component stays reachable, and live if it was, until FlushDestroyed.
// Null and repeated calls are ignored.
void Destroy(Component* component) {
  if (!component || component->destroying_) return;
  component->destroying_ = true;
  st().destroyHandles.emplace_back(Handle<SceneObject>{}, Handle<Component>(component));
}

void Destroy(SceneObject* object) {
  if (!object || object->destroying_) return;
  // Marks the children as well, but queues one entry for the root of the subtree, as the rest is
  // deleted with it.
  Lifecycle::markDestroying(object);
  st().destroyHandles.emplace_back(Handle<SceneObject>(object), Handle<Component>{});
}

void DestroyAfter(SceneObject* object, double seconds) {
  if (!object) return;
  // The timer keeps a handle: if the object is gone by then, Get gives null and Destroy ignores
  // it.
  Handle<SceneObject> h(object);
  Timers::CallAfter(seconds, [h] { Destroy(h.Get()); });
}

void World::FlushDestroyed() {
  State& s = st();
  // OnDestroyed may destroy more; keep going until the queue is empty.
  while (!s.destroyHandles.empty()) {
    // The batch is taken out first, as hooks may append to the queue while it is being worked
    // through.
    auto batch = std::move(s.destroyHandles);
    s.destroyHandles.clear();
    for (auto& [oh, ch] : batch) {
      // An object deleted earlier with its parent reads as null here and is passed over.
      if (SceneObject* o = oh.Get()) {
        Lifecycle::destroyObjectNow(o);
      } else if (Component* c = ch.Get()) {
        Lifecycle::destroyComponentNow(c);
      }
    }
  }
  Lifecycle::compactFrameList();
}

void World::UnloadSceneObjects() {
  State& s = st();
  // Collected first because each destruction changes the root list.
  std::vector<Handle<SceneObject>> doomed;
  for (auto& r : s.roots)
    if (!r->kept_ && !r->dormant_) doomed.emplace_back(r.get());  // dormant roots: the scene coming in
  for (auto& h : doomed)
    if (SceneObject* o = h.Get()) Lifecycle::destroyObjectNow(o);
  FlushDestroyed();
}

void World::Reset() {
  State& s = st();
  std::vector<Handle<SceneObject>> all;
  for (auto& r : s.roots) all.emplace_back(r.get());
  for (auto& h : all)
    if (SceneObject* o = h.Get()) Lifecycle::destroyObjectNow(o);
  // The roots collected above are gone with all they carried, so the requests still queued are
  // dropped.
  s.destroyHandles.clear();
  FlushDestroyed();
  s.roots.clear();
  s.frameList.clear();
  s.startQueue.clear();
  s.frameListDirty = false;
}

// Counts the whole tree, inactive and dormant objects included, with a stack of its own instead of
// recursion.
std::size_t World::ObjectCount() {
  std::size_t n = 0;
  std::vector<const SceneObject*> stack;
  for (auto& r : st().roots) stack.push_back(r.get());
  while (!stack.empty()) {
    const SceneObject* o = stack.back();
    stack.pop_back();
    ++n;
    for (auto& ch : o->Children()) stack.push_back(ch.get());
  }
  return n;
}

// Skips the slots emptied since the last compaction.
std::size_t World::FrameComponentCount() {
  std::size_t n = 0;
  for (auto* c : st().frameList)
    if (c) ++n;
  return n;
}

}  // namespace Engine
