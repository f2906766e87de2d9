/*
 * Reads glibc's malloc statistics and trims its heap; with another C library or under
 * AddressSanitizer, HeapInUse gives 0 and ReleaseFreePages does nothing.
 */
#include "engine/core/Memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Engine {

#if defined(__SANITIZE_ADDRESS__)
#define KIV_OWN_ALLOCATOR 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KIV_OWN_ALLOCATOR 0
#endif
#endif
#ifndef KIV_OWN_ALLOCATOR
#define KIV_OWN_ALLOCATOR 1
#endif

std::size_t Memory::HeapInUse() {
#if defined(__GLIBC__) && KIV_OWN_ALLOCATOR
  const struct mallinfo2 m = mallinfo2();
  // uordblks leaves out blocks that malloc maps separately; hblkhd adds them.
  return m.uordblks + m.hblkhd;
#else
  return 0;
#endif
}

void Memory::ReleaseFreePages() {
#if defined(__GLIBC__) && KIV_OWN_ALLOCATOR
  malloc_trim(0);
#endif
}

}  // namespace Engine
