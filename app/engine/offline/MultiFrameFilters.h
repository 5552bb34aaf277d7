// The offline operations over a burst of camera frames: the plain aligned merge
// (SelfPhoto), the night merge with levels from the picture's histogram (RudareNight),
// the merge followed by local tone mapping on the colour bytes (HDR) or on the value
// channel (HDR_HSV), and auto-contrast of one picture (HDR_AutoContrast). Each answers
// nil when its frames cannot be merged (none, of different sizes, or too small).
#pragma once

#include <vector>

#include "app/engine/cpu/ImageRecord.h"
#include "app/engine/offline/CPUImageFilter.h"

// What they share: every input as a record, the entry point over all of them, the
// result tagged with the first frame's orientation.
class MultiFrameFilter : public CPUImageFilter {
 public:
  kit::Image main() override;

 protected:
  // A new record, or null.
  virtual Image* process(Image* const* frames, int count) = 0;
  // The result as an image (empty for nil): process()'s record, copied.
  virtual kit::Image result(Image* const* frames, int count);
};

class SelfPhoto : public MultiFrameFilter {
 protected:
  Image* process(Image* const* frames, int count) override;
};

class RudareNight : public MultiFrameFilter {
 public:
  // Black and white below 0 are found from the picture; the gamma always is.
  RudareNight(int black = -1, int white = -1, double gamma = 1.0) : m_black(black), m_white(white), m_gamma(gamma) {}
  int black() const { return m_black; }
  int white() const { return m_white; }
  double gamma() const { return m_gamma; }

 protected:
  Image* process(Image* const* frames, int count) override;
  // Straight from the merge's three-byte picture, without a record in between.
  kit::Image result(Image* const* frames, int count) override;

 private:
  int m_black, m_white;
  double m_gamma;
};

class HDR : public MultiFrameFilter {
 protected:
  Image* process(Image* const* frames, int count) override;
};

class HDR_HSV : public MultiFrameFilter {
 protected:
  Image* process(Image* const* frames, int count) override;
};

// Only the first input.
class HDR_AutoContrast : public MultiFrameFilter {
 protected:
  Image* process(Image* const* frames, int count) override;
};
