#include "win32/LargePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform {

void AdviseLargePages(void* p, size_t bytes) {
  constexpr uintptr_t kLarge = uintptr_t{2} << 20;
  if (p == nullptr || bytes < 2 * kLarge) return;
  const uintptr_t begin = ((uintptr_t)p + kLarge - 1) & ~(kLarge - 1);
  const uintptr_t end = ((uintptr_t)p + bytes) & ~(kLarge - 1);
  // Only advice: without transparent large pages the buffer is paged in as before.
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace platform
