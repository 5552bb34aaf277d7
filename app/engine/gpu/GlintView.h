// The on-screen preview at the end of a live chain. It draws its input texture,
// stretched to its whole pixel size, into an offscreen display framebuffer and hands
// the result (upright, top row first) to the view layer as an image.
#pragma once

#include <GLES2/gl2.h>

#include <functional>
#include <memory>

#include "app/engine/gpu/GLProgram.h"
#include "app/engine/gpu/GlintInput.h"
#include "platform/media/Image.h"

class GlintView : public GlintInput {
 public:
  // Receives every presented frame: pixels of sizeInPixels(), tagged with the view's
  // content scale so its point size is the view's.
  using DisplayHandler = std::function<void(const kit::Image& frame)>;

  // `contentScaleFactor` is the screen's pixels per point. Builds the display program;
  // a program that does not link ends in the set-up assertion after its logs.
  explicit GlintView(kit::Rect frame, double contentScaleFactor = 2.0);
  ~GlintView() override;

  kit::Rect frame() const { return frame_; }
  // A new pixel size drops the display framebuffer; the next draw makes it anew.
  void setFrame(kit::Rect frame);
  double contentScaleFactor() const { return contentScaleFactor_; }

  void setDisplayHandler(DisplayHandler handler);
  // The frame presented last (empty before the first).
  kit::Image displayedImage() const;

  // Clears the display to opaque black and presents it (camera paused or stopped).
  void clearVideo();
  // Size of the display storage; maximumOutputSize() until the first draw.
  kit::Size sizeInPixels();

  // GlintInput
  void newFrameReadyAtTime(GlintFrameTime time) override;
  void newImageReady() override {}
  void setInputTextureAtIndex(GLuint texture, int index) override { inputTextureForDisplay_ = texture; }
  int nextAvailableTextureIndex() override { return 0; }
  void setInputSize(kit::Size size) override {}
  kit::Size maximumOutputSize() override;
  void endProcessing() override {}
  bool shouldIgnoreUpdatesToThisTarget() override { return false; }

 private:
  bool createDisplayFramebuffer();
  void destroyDisplayFramebuffer();
  void presentFramebuffer();

  kit::Rect frame_;
  double contentScaleFactor_;
  GLuint inputTextureForDisplay_ = 0;
  // Colour storage of the display framebuffer (a texture: renderable on every ES 2.0).
  GLuint displayRenderbuffer_ = 0;
  GLuint displayFramebuffer_ = 0;
  std::unique_ptr<GLProgram> displayProgram_;
  GLint displayPositionAttribute_ = -1;
  GLint displayTextureCoordinateAttribute_ = -1;
  GLint displayInputTextureUniform_ = -1;
  kit::Size sizeInPixels_;
  DisplayHandler handler_;
  kit::Image displayedImage_;
};
