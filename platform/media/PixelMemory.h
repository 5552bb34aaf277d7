// Memory for large pixel buffers that are about to be written in full.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit {

// Makes `buffer` hold `bytes` bytes (zero where it grows; its contents are to be
// overwritten). A fresh large buffer is backed by huge pages where the system offers
// them: on virtual machines each first touch of a 4 KB page costs tens of microseconds,
// and an 8-megapixel picture spans eight thousand of them. Memory the buffer already has
// is kept.
void sizePixelBuffer(std::vector<uint8_t>& buffer, size_t bytes);

}  // namespace kit
