#include "app/engine/offline/CPUGauss.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/engine/cpu/ParallelRows.h"

#include "app/engine/cpu/RecursiveBlur.h"
#include "app/engine/cpu/SoftBlurs.h"
#include "app/engine/offline/FilterTextures.h"
#include "platform/foundation/LargeBuffer.h"
#include "platform/foundation/Log.h"

bool CPUGauss::thoseYearCPUFilter(Image* image) {
  ImagePtr lookup = UIImage2Image(FilterTextures::decodeImageByName("cengjing.bmp"));
  if (!lookup) return false;
  if (!thoseYearLookup(image, lookup.get())) {
    KIT_LOGE("cengjing.bmp of %d x %d pixels holds no lookup row", lookup->width, lookup->height);
    return false;
  }
  return true;
}

void CPUGauss::inplace_blur_8bit_processWithSizexWithSizeyWithBlur(unsigned char* data, int width, int height,
                                                                   float sigma) {
  recursive_blur_8bit(data, width, height, 4, sigma);
}

void CPUGauss::addWithTexture(Image* image) { addGrain(image); }

kit::Image CPUGauss::main() {
  if (_images.empty()) return {};
  ImagePtr record = UIImage2Image(_images.front());
  if (!record) return {};
  if (m_flag && !thoseYearCPUFilter(record.get())) return {};
  // A soft-focus lens: a sharp core inside a glowing halo. The blur's sigma of 20 is for a
  // phone photo of 2448 pixels on the short side and scales with the picture, and the
  // sharp picture shows through the glow, so small pictures stay recognisable.
  const size_t bytes = static_cast<size_t>(record->stride) * record->height;
  const std::vector<uint8_t> sharp = kit::largeVector<uint8_t>(record->data, record->data + bytes);
  const float sigma = std::clamp(20.0f * std::min(record->width, record->height) / 2448.0f, 2.0f, 20.0f);
  inplace_blur_8bit_processWithSizexWithSizeyWithBlur(record->data, record->width, record->height, sigma);
  cpuimg::parallelRows(record->height, [&](int begin, int end) {
    for (size_t i = static_cast<size_t>(begin) * record->stride; i < static_cast<size_t>(end) * record->stride; ++i)
      record->data[i] = static_cast<uint8_t>((2 * sharp[i] + 3 * record->data[i] + 2) / 5);
  });
  addWithTexture(record.get());
  return Image2UIImage(record.get());
}
