#pragma once
#include <cstdint>
#include <type_traits>

namespace Engine {

// Base of everything a Handle can point to (scene objects and components). Each one owns a
// slot in a table of {pointer, generation}; a handle remembers the slot and generation, so once
// the object is gone its handles read as empty instead of dangling.
class Tracked {
 public:
  Tracked();
  virtual ~Tracked();
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;

  std::uint32_t SlotIndex() const { return slot_; }
  std::uint32_t SlotGeneration() const { return generation_; }
  // Unique for the whole run: usable as an owner key for timers, routines and tweens.
  std::uint64_t Key() const { return (std::uint64_t(generation_) << 32) | slot_; }

  static Tracked* Lookup(std::uint32_t slot, std::uint32_t generation);
  static Tracked* LookupKey(std::uint64_t key) {
    return Lookup(static_cast<std::uint32_t>(key & 0xffffffffu), static_cast<std::uint32_t>(key >> 32));
  }
  static std::size_t LiveCount();

 private:
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
};

template <typename T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}  // NOLINT: an empty handle reads naturally as nullptr
  Handle(T* p) {             // NOLINT: handles are made from pointers everywhere
    if (p) {
      const Tracked* t = static_cast<const Tracked*>(p);
      slot_ = t->SlotIndex();
      generation_ = t->SlotGeneration();
    }
  }
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Handle(const Handle<U>& o) : Handle(static_cast<T*>(o.Get())) {}  // NOLINT

  T* Get() const {
    if (generation_ == 0) return nullptr;
    Tracked* t = Tracked::Lookup(slot_, generation_);
    return t ? static_cast<T*>(t) : nullptr;
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsEmpty() const { return Get() == nullptr; }
  // True when the handle was set and its object has since been destroyed.
  bool IsStale() const { return generation_ != 0 && Get() == nullptr; }
  void Reset() { slot_ = generation_ = 0; }

  bool operator==(const Handle& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }

 private:
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
};

}  // namespace Engine
