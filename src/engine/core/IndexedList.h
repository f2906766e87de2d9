#pragma once
#include <cstddef>
#include <vector>

namespace Engine {

// Where an item sits in an IndexedList; kept by the item itself.
struct ListSlot {
  std::size_t index = 0;
  bool listed = false;
};

// Items (components a module updates) that know their own place, so adding and removing are
// O(1); removal moves the last item into the gap, so the order is not kept.
template <typename T, ListSlot T::*Slot>
class IndexedList {
 public:
  void Add(T* item) {
    ListSlot& s = item->*Slot;
    if (s.listed) return;
    s.index = items_.size();
    s.listed = true;
    items_.push_back(item);
  }
  void Remove(T* item) {
    ListSlot& s = item->*Slot;
    if (!s.listed) return;
    if (s.index < items_.size() && items_[s.index] == item) {
      items_[s.index] = items_.back();
      (items_[s.index]->*Slot).index = s.index;
      items_.pop_back();
    }
    s.listed = false;
  }
  static bool Contains(const T* item) { return (item->*Slot).listed; }
  // Forgets every item (they read as not listed).
  void Clear() {
    for (T* item : items_) (item->*Slot).listed = false;
    items_.clear();
  }

  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  T* operator[](std::size_t i) const { return items_[i]; }
  const std::vector<T*>& Items() const { return items_; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<T*> items_;
};

}  // namespace Engine
