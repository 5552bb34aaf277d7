/*
 * Runs a merge over a burst of camera frames. main turns every input into a record, hands raw
 * pointers to them to result(), and tags the image with the first frame's orientation. The default
 * result() wraps the record a subclass's process() makes, while RudareNight writes its merge's
 * bands straight into an RGBA buffer.
 */
#include "app/engine/offline/MultiFrameFilters.h"

#include "app/engine/cpu/FrameMerge.h"
#include "app/engine/cpu/ToneMapping.h"
#include "platform/foundation/LargeBuffer.h"
#include "platform/foundation/Log.h"

kit::Image MultiFrameFilter::main() {
  if (_images.empty()) return {};
  std::vector<ImagePtr> records;
  std::vector<Image*> frames;
  for (const kit::Image& image : _images) {
    records.push_back(UIImage2Image(image));
    // One frame that cannot be read fails the whole burst, and the log gives its index.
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
  // The record from process() is owned here and freed once it has been copied into the image.
  ImagePtr record(process(frames, count));
  return Image2UIImage(record.get());
}

Image* SelfPhoto::process(Image* const* frames, int count) { return multi_images_deblur(frames, count); }

Image* RudareNight::process(Image* const* frames, int count) {
  return image_rudare_night(frames, count, m_black, m_white, m_gamma);
}

kit::Image RudareNight::result(Image* const* frames, int count) {
  // Checked before the full-size buffer is allocated.
  if (!frame_merge::framesCanMerge(frames, count)) return {};
  const int w = frames[0]->width, h = frames[0]->height;
  std::vector<uint8_t> rgba = kit::largeVector<uint8_t>(size_t(w) * size_t(h) * 4);
  // Bands arrive with their first row's index. Each three-byte pixel is reversed into RGBA with
  // opaque alpha, so (10, 20, 30) becomes (30, 20, 10, 255).
  const bool merged = image_rudare_night_bands(frames, count, m_black, m_white, [&](int rowBegin, const cv::Mat& band) {
    for (int r = 0; r < band.rows; ++r) {
      const uint8_t* s = band.ptr<uint8_t>(r);
      uint8_t* d = rgba.data() + size_t(rowBegin + r) * size_t(w) * 4;
      for (int x = 0; x < w; ++x, s += 3, d += 4) {
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
        d[3] = 255;
      }
    }
  });
  if (!merged) return {};
  return kit::Image::fromRGBA(std::move(rgba), w, h);
}

Image* HDR::process(Image* const* frames, int count) { return image_hdr(frames, count); }

Image* HDR_HSV::process(Image* const* frames, int count) { return image_hdr_hsv(frames, count); }

Image* HDR_AutoContrast::process(Image* const* frames, int) { return image_autocontrast(frames[0]); }
