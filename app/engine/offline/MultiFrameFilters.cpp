#include "app/engine/offline/MultiFrameFilters.h"

#include "app/engine/cpu/FrameMerge.h"
#include "app/engine/cpu/ToneMapping.h"
#include "platform/foundation/Log.h"

kit::Image MultiFrameFilter::main() {
  if (_images.empty()) return {};
  std::vector<ImagePtr> records;
  std::vector<Image*> frames;
  for (const kit::Image& image : _images) {
    records.push_back(UIImage2Image(image));
    if (!records.back()) {
      KIT_LOGE("burst frame %zu is empty", records.size() - 1);
      return {};
    }
    frames.push_back(records.back().get());
  }
  ImagePtr result(process(frames.data(), int(frames.size())));
  if (!result) return {};
  result->orientation = frames.front()->orientation;
  return Image2UIImage(result.get());
}

Image* SelfPhoto::process(Image* const* frames, int count) { return multi_images_deblur(frames, count); }

Image* RudareNight::process(Image* const* frames, int count) {
  return image_rudare_night(frames, count, m_black, m_white, m_gamma);
}

Image* HDR::process(Image* const* frames, int count) { return image_hdr(frames, count); }

Image* HDR_HSV::process(Image* const* frames, int count) { return image_hdr_hsv(frames, count); }

Image* HDR_AutoContrast::process(Image* const* frames, int) { return image_autocontrast(frames[0]); }
