// The background effects of the paint-selection editor: by filter id, the whole photo
// turned grey (38) or blurred (73). The editor hands in the photo with its selection as
// transparency (alpha 0 on the subject) and blends the answer with the photo itself.
// Every operation runs on the calling thread and returns when its result is ready.
#pragma once

#include "platform/media/Image.h"

class QVPaintModelFilter {
 public:
  static constexpr int kGrayBackground = 38;
  static constexpr int kBlurBackground = 73;

  // The effect for the id; any other id answers the very image passed in. An effect that
  // cannot be computed answers the empty image.
  kit::Image handleByFilterAndImage(int filterId, const kit::Image& image) const;
  // The masked round blur: half the width and height, transparent pixels kept out of the
  // averages so the subject's colours do not bleed into the background.
  kit::Image model_AVG_ROUND(const kit::Image& image) const;
  // Luminance 0.299 R + 0.587 G + 0.114 B into every colour channel, at the image's size.
  kit::Image model_ZelGrayFilter(const kit::Image& image) const;
};
