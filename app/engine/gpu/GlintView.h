// The on-screen preview at the end of a live chain: a view that draws its input
// texture, stretched to its whole pixel size, into an offscreen display framebuffer, and
// shows the result (upright, top row first) as its content. The same frames go to an
// optional handler as images.
//
// A frame is kept at its own size when it arrives (a plain copy, cheap on a software
// renderer) and drawn to the display size and read back to memory only when someone
// wants its pixels: the view is drawn, displayedImage() is asked, or a handler is set. A
// preview nobody draws, such as a headless one, costs neither the scaling nor the
// read-back. While each frame is read (a view on screen, a handler), frames are drawn to
// the display size at once, without the copy.
#pragma once

#include <GLES2/gl2.h>

#include <functional>
#include <memory>

#include "app/engine/gpu/GLProgram.h"
#include "app/engine/gpu/GlintInput.h"
#include "platform/gl/GLObject.h"
#include "platform/media/Image.h"
#include "platform/ui/View.h"

class GlintView : public kit::View, public GlintInput {
 public:
  // Receives every presented frame: pixels of sizeInPixels(), tagged with the view's
  // content scale so its point size is the view's.
  using DisplayHandler = std::function<void(const kit::Image& frame)>;

  // `contentScaleFactor` is pixels per point; 0 takes the main screen's scale. Builds
  // the display program; a program that does not link ends in the set-up assertion
  // after its logs.
  explicit GlintView(const kit::Rect& frame, double contentScaleFactor = 0);
  ~GlintView() override;

  // A new pixel size drops the display framebuffer; the next draw makes it anew.
  void setFrame(const kit::Rect& frame) override;
  void setBounds(const kit::Rect& bounds) override;
  double contentScaleFactor() const { return contentScaleFactor_; }
  // Shows the frame presented last, stretched to the bounds (no fill modes).
  void drawRect(kit::GraphicsContext& context, const kit::Rect& rect) override;

  void setDisplayHandler(DisplayHandler handler);
  // The frame presented last (empty before the first). Any thread.
  kit::Image displayedImage();

  // Clears the display to opaque black and presents it (camera paused or stopped).
  void clearVideo();
  // Size of the display storage; maximumOutputSize() until the first draw.
  kit::Size sizeInPixels();

  // GlintInput
  void newFrameReadyAtTime(GlintFrameTime time) override;
  void newImageReady() override {}
  void setInputTextureAtIndex(GLuint texture, int index) override { inputTextureForDisplay_ = texture; }
  int nextAvailableTextureIndex() override { return 0; }
  void setInputSize(kit::Size size) override { inputSize_ = size; }
  kit::Size maximumOutputSize() override;
  void endProcessing() override {}
  bool shouldIgnoreUpdatesToThisTarget() override { return false; }

 private:
  // Fixes sizeInPixels_ from the view's size, once until destroyDisplayFramebuffer();
  // false for a view without area.
  bool sizeDisplay();
  // Makes (or binds) the display framebuffer at sizeInPixels_; false without area.
  bool createDisplayFramebuffer();
  // Deletes the display framebuffer and forgets its size, the last frame read first.
  void destroyDisplayFramebuffer();
  // Deletes the display framebuffer's storage only, keeping its size.
  void releaseDisplayStorage();
  void presentFramebuffer();
  // Copies the input texture into heldFrame_ (input size); false when there is no input.
  bool holdInputFrame();
  // Draws `texture` stretched over the display framebuffer (bound, viewport set).
  void drawToDisplay(GLuint texture, bool nearest);
  // Draws what was presented last into the display framebuffer and reads it into
  // displayedImage_, once per presented frame. Caller holds the context and the lock.
  void resolvePresented();
  void dropFramebufferIfResized(kit::Size pixelSizeBefore);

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
  bool displaySized_ = false;
  DisplayHandler handler_;
  kit::Image displayedImage_;
  // What a read-back is to show: nothing new (Resolved), the held frame, black, or the
  // frame drawn into the display framebuffer already.
  enum class Presented { Resolved, HeldFrame, Black, Drawn };
  Presented presented_ = Presented::Resolved;
  kit::Size inputSize_;
  kit::GLTextureObject heldFrame_;
  kit::GLFramebufferObject heldFramebuffer_;
  int heldWidth_ = 0, heldHeight_ = 0;
  // Frames in a row that were held, and drawn at once.
  int heldRun_ = 0, drawnRun_ = 0;
};
