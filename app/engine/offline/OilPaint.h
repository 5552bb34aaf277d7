// The two CPU oil-paint looks: OilPaint (intensity-mode filter with a canvas or paper
// texture) and OilPaintPro (brush strokes along the edge flow, through NewOilPaint).
#pragma once

#include "app/engine/cpu/ImageRecord.h"
#include "app/engine/offline/CPUImageFilter.h"

class NewOilPaintWithTwoBrush;

class OilPaint : public CPUImageFilter {
 public:
  // Window radius, intensity levels, and flag (1: no pre-smoothing and the canvas
  // texture; 0: pre-smoothing and the watercolour paper).
  OilPaint(int blur, int smooth, int flag) : m_blur(blur), m_smooth(smooth), m_flag(flag) {}
  kit::Image main() override;
  // Lays "Canvas.png" (flag) or "watercolour.png" over the picture. False when the
  // texture cannot be read.
  static bool addWithTextureAndFlag(ImageHeader* dst, int flag);

 private:
  int m_blur, m_smooth, m_flag;
};

// Front of the stroke painter: loads the four brush tips of its flag and paints.
class NewOilPaint {
 public:
  explicit NewOilPaint(int flag) : _flag(flag) {}
  // Paints src into dst (same size, 4-byte pixels). The rectangles are not used. False
  // when the brushes cannot be loaded.
  bool PaintAndDstAndRightRectAndLeftRect(const ImageHeader* src, ImageHeader* dst, _Rect right, _Rect left);
  bool initilizaBrush(NewOilPaintWithTwoBrush& painter);

 private:
  int _flag;
};

class OilPaintPro : public CPUImageFilter {
 public:
  explicit OilPaintPro(int flag) : _flag(flag) {}
  kit::Image main() override;

 private:
  int _flag;
};
