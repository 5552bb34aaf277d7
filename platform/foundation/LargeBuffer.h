// Picture-sized buffers. A fresh buffer costs a page fault per page the first time it is
// written, and where page faults are dear (a virtual machine) an 8-megapixel picture's
// eight thousand faults cost about a tenth of a second. For buffers of several megabytes
// the system is asked for huge pages instead (transparent huge pages on request), which
// take the same memory in a few dozen faults. Where the system offers none, nothing
// changes: the memory is ordinary vector memory either way.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace kit {

// Asks for huge pages on the whole huge-page blocks inside [data, data + bytes), before
// they are first written; does nothing for small ranges.
void adviseHugePages(void* data, size_t bytes);

// `count` value-initialised (zero) elements, their memory asked for in huge pages before
// the zeros are written.
template <typename T>
std::vector<T> largeVector(size_t count) {
  std::vector<T> out;
  out.reserve(count);
  adviseHugePages(out.data(), count * sizeof(T));
  out.resize(count);
  return out;
}

// `count` elements left unwritten, for a buffer that is written whole before it is read:
// its pages are first touched by the writers (which may be many threads), not by a
// clearing pass.
template <typename T>
std::unique_ptr<T[]> largeArray(size_t count) {
  std::unique_ptr<T[]> out(new T[count]);
  adviseHugePages(out.get(), count * sizeof(T));
  return out;
}

// Makes `buffer` hold `count` elements (zero where it grows; its contents are to be
// overwritten). A buffer that must grow gets fresh memory asked for in huge pages; memory
// the buffer already has is kept, so a buffer reused from picture to picture costs no
// faults after the first.
template <typename T>
void sizeLargeBuffer(std::vector<T>& buffer, size_t count) {
  if (buffer.capacity() < count) {
    std::vector<T> fresh;
    fresh.reserve(count);
    adviseHugePages(fresh.data(), count * sizeof(T));
    buffer.swap(fresh);
  }
  buffer.resize(count);
}

// A copy of [first, last), its memory asked for in huge pages before it is written.
template <typename T>
std::vector<T> largeVector(const T* first, const T* last) {
  std::vector<T> out;
  out.reserve(static_cast<size_t>(last - first));
  adviseHugePages(out.data(), static_cast<size_t>(last - first) * sizeof(T));
  out.insert(out.end(), first, last);
  return out;
}

}  // namespace kit
