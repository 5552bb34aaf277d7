#include "platform/media/PixelMemory.h"

#include <sys/mman.h>

namespace kit {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

// Asks for huge pages on the whole huge pages inside [data, data + bytes): the memory is
// untouched, so the first write maps each of them at once.
void adviseHugePages(uint8_t* data, size_t bytes) {
#ifdef MADV_HUGEPAGE
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHugePage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);  // a hint only
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace

void sizePixelBuffer(std::vector<uint8_t>& buffer, size_t bytes) {
  if (buffer.capacity() < bytes && bytes >= 2 * kHugePage) {
    std::vector<uint8_t> fresh;
    fresh.reserve(bytes);
    adviseHugePages(fresh.data(), bytes);
    buffer.swap(fresh);
  }
  buffer.resize(bytes);
}

}  // namespace kit
