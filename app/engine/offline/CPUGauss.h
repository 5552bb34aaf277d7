// The soft-focus looks: a sharp core in a glow (a recursive blur scaled with the picture,
// blended over it) with film grain; with the flag the old-photo colour lookup runs first.
#pragma once

#include "app/engine/cpu/ImageRecord.h"
#include "app/engine/offline/CPUImageFilter.h"

class CPUGauss : public CPUImageFilter {
 public:
  explicit CPUGauss(int flag) : m_flag(flag) {}
  kit::Image main() override;
  // Old-photo lookup through "cengjing.bmp"; false when it cannot be read.
  static bool thoseYearCPUFilter(Image* image);
  static void inplace_blur_8bit_processWithSizexWithSizeyWithBlur(unsigned char* data, int width, int height, float sigma);
  // Grain.
  static void addWithTexture(Image* image);

 private:
  int m_flag;
};
