#include "app/engine/offline/MultiFrameFilters.h"

#include "app/engine/cpu/FrameMerge.h"
#include "app/engine/cpu/ParallelRows.h"
#include "app/engine/cpu/ToneMapping.h"
#include "platform/foundation/LargeBuffer.h"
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
  const kit::Image out = result(frames.data(), int(frames.size()));
  if (out.isEmpty()) return {};
  return out.withOrientation(kit::orientationFromCode(frames.front()->orientation));
}

kit::Image MultiFrameFilter::result(Image* const* frames, int count) {
  ImagePtr record(process(frames, count));
  return Image2UIImage(record.get());
}

Image* SelfPhoto::process(Image* const* frames, int count) { return multi_images_deblur(frames, count); }

Image* RudareNight::process(Image* const* frames, int count) {
  return image_rudare_night(frames, count, m_black, m_white, m_gamma);
}

kit::Image RudareNight::result(Image* const* frames, int count) {
  const cv::Mat colour = image_rudare_night_colour(frames, count, m_black, m_white);
  if (colour.empty()) return {};
  const int w = colour.cols, h = colour.rows;
  std::vector<uint8_t> rgba = kit::largeVector<uint8_t>(size_t(w) * size_t(h) * 4);
  cpuimg::parallelRows(h, [&](int rowBegin, int rowEnd) {
    for (int y = rowBegin; y < rowEnd; ++y) {
      const uint8_t* s = colour.ptr<uint8_t>(y);
      uint8_t* d = rgba.data() + size_t(y) * size_t(w) * 4;
      for (int x = 0; x < w; ++x, s += 3, d += 4) {
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
        d[3] = 255;
      }
    }
  });
  return kit::Image::fromRGBA(std::move(rgba), w, h);
}

Image* HDR::process(Image* const* frames, int count) { return image_hdr(frames, count); }

Image* HDR_HSV::process(Image* const* frames, int count) { return image_hdr_hsv(frames, count); }

Image* HDR_AutoContrast::process(Image* const* frames, int) { return image_autocontrast(frames[0]); }
