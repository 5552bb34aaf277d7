#include "platform/foundation/LargeBuffer.h"

#include <sys/mman.h>

#include <cstdint>

namespace kit {

namespace {

constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
// Below this a buffer is left to ordinary pages: the advice splits the memory's mapping,
// which is not worth it for a block or two.
constexpr size_t kSmallest = size_t(4) << 20;

}  // namespace

void adviseHugePages(void* data, size_t bytes) {
#ifdef MADV_HUGEPAGE
  if (!data || bytes < kSmallest) return;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHugePage - 1);
  // Advice only: a system without transparent huge pages refuses it and nothing changes.
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace kit
