#pragma once
#include <cstddef>

namespace Engine {

// The allocator's own figures, and giving back what it keeps.
class Memory {
 public:
  // Bytes handed out by malloc now, big blocks included; 0 where the allocator does not tell
  // (another C library, the sanitizers' allocator).
  static std::size_t HeapInUse();
  // Returns the free pages the allocator keeps to the system. Big buffers freed by a scene (film
  // frames, decoded pictures) otherwise stay with the process as free heap, and every later
  // visit adds more of them.
  static void ReleaseFreePages();
};

}  // namespace Engine
