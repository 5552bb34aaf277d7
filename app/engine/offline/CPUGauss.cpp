#include "app/engine/offline/CPUGauss.h"

#include "app/engine/cpu/RecursiveBlur.h"
#include "app/engine/cpu/SoftBlurs.h"
#include "app/engine/offline/FilterTextures.h"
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
  inplace_blur_8bit_processWithSizexWithSizeyWithBlur(record->data, record->width, record->height, 20);
  addWithTexture(record.get());
  return Image2UIImage(record.get());
}
