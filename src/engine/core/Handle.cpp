#include "engine/core/Handle.h"

#include <vector>

namespace Engine {
namespace {
struct Slot {
  Tracked* ptr = nullptr;
  std::uint32_t generation = 0;
};
struct Table {
  std::vector<Slot> slots{Slot{}};  // slot 0 is never used
  std::vector<std::uint32_t> free;
  std::size_t live = 0;
};
Table& table() {
  // Never destroyed: objects still alive at exit are destroyed by other statics after this one
  // would have gone, and each of them gives its slot back.
  static Table* t = new Table();
  return *t;
}
}  // namespace

Tracked::Tracked() {
  Table& t = table();
  if (!t.free.empty()) {
    slot_ = t.free.back();
    t.free.pop_back();
  } else {
    slot_ = static_cast<std::uint32_t>(t.slots.size());
    t.slots.push_back(Slot{});
  }
  Slot& s = t.slots[slot_];
  ++s.generation;
  if (s.generation == 0) s.generation = 1;
  generation_ = s.generation;
  s.ptr = this;
  ++t.live;
}

Tracked::~Tracked() {
  Table& t = table();
  Slot& s = t.slots[slot_];
  s.ptr = nullptr;
  ++s.generation;  // every handle to the old occupant goes stale now
  if (s.generation == 0) s.generation = 1;
  t.free.push_back(slot_);
  --t.live;
}

Tracked* Tracked::Lookup(std::uint32_t slot, std::uint32_t generation) {
  Table& t = table();
  if (slot >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[slot];
  return s.generation == generation ? s.ptr : nullptr;
}

std::size_t Tracked::LiveCount() { return table().live; }

}  // namespace Engine
