// The frame-and-mask overlay that a live filter draws over its output after every pass:
// one of five decorative frames and one of five blend masks, each loaded on first use
// from the Filter folder ("frame_0N.png", "maskN.png"). Index 0 selects nothing; with
// both indexes 0 a pass draws and loads nothing.
#pragma once

#include <array>
#include <atomic>

#include "app/engine/gpu/GlintFilter.h"
#include "platform/gl/GLObject.h"

class GPUCanvas : public GlintFilter, public GlintOverlayRenderer {
 public:
  static constexpr int kCount = 5;

  GPUCanvas();

  void setFrameIdx(int index) { frameIdx_ = index; }
  void setMaskIdx(int index) { maskIdx_ = index; }
  int frameIdx() const { return frameIdx_; }
  int maskIdx() const { return maskIdx_; }

  // The vertices a carrying filter draws with for the current frame (the full quad).
  const Quad& getCurVertex() const;

  // Draws the selected mask, then the selected frame, into the bound framebuffer.
  // The coordinates of the carrying filter's pass are not used.
  void renderWithTextureCoordinates(const GLfloat* textureCoordinates) override;

  // 0-based numbers. A frame is stretched to the canvas's input size (caps of 200 points
  // keep its corners); a mask is loaded as it is. A missing image is logged and leaves
  // the slot empty, so the next pass tries again.
  void loadFrame(int number);
  void loadMask(int number);
  void loadAllFrames();
  void loadAllMasks();
  void deleteAllMask();
  GLuint frameTexture(int number) const;
  GLuint maskTexture(int number) const;

  // A new size drops the masks (frames keep the size they were built at).
  void setInputSize(kit::Size size) override;

 private:
  void drawOverlay(GLuint texture, const GLfloat* coordinates, GLenum sourceFactor, GLenum destinationFactor);

  std::array<kit::GLTextureObject, kCount> frameTextures_;
  std::array<kit::GLTextureObject, kCount> maskTextures_;
  std::atomic<int> frameIdx_{0};
  std::atomic<int> maskIdx_{0};
};
