#include "app/engine/gpu/GlintView.h"

#include <mutex>

#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/gpu/GlintShaders.h"
#include "platform/gl/GLTexture.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Screen.h"

namespace {

constexpr GLfloat kDisplayVertices[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
// Texture row 0 is the image's top row; it goes to framebuffer row 0, which a read-back
// returns first, so the read pixels are top row first without turning them over.
constexpr GLfloat kDisplayTextureCoordinates[8] = {0, 0, 1, 0, 0, 1, 1, 1};

std::mutex& displayedImageLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

GlintView::GlintView(const kit::Rect& frame, double contentScaleFactor)
    : kit::View(frame),
      contentScaleFactor_(contentScaleFactor > 0 ? contentScaleFactor : kit::Screen::main().scale()) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  displayProgram_ = GLProgram::linkedStageProgram(kGlintVertexShaderString, kGlintPassthroughFragmentShaderString);
  displayPositionAttribute_ = GLint(displayProgram_->attributeIndex("position"));
  displayTextureCoordinateAttribute_ = GLint(displayProgram_->attributeIndex("inputTextureCoordinate"));
  displayInputTextureUniform_ = displayProgram_->uniformIndex("inputImageTexture");
  displayProgram_->use();
  glEnableVertexAttribArray(GLuint(displayPositionAttribute_));
  glEnableVertexAttribArray(GLuint(displayTextureCoordinateAttribute_));
}

GlintView::~GlintView() {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  destroyDisplayFramebuffer();
  displayProgram_.reset();
}

void GlintView::setFrame(const kit::Rect& frame) {
  kit::Size before = maximumOutputSize();
  kit::View::setFrame(frame);
  dropFramebufferIfResized(before);
}

void GlintView::setBounds(const kit::Rect& bounds) {
  kit::Size before = maximumOutputSize();
  kit::View::setBounds(bounds);
  dropFramebufferIfResized(before);
}

void GlintView::dropFramebufferIfResized(kit::Size pixelSizeBefore) {
  kit::Size after = maximumOutputSize();
  if (int(pixelSizeBefore.width) != int(after.width) || int(pixelSizeBefore.height) != int(after.height)) {
    destroyDisplayFramebuffer();
  }
}

kit::Size GlintView::maximumOutputSize() {
  return {bounds().width() * contentScaleFactor_, bounds().height() * contentScaleFactor_};
}

void GlintView::drawRect(kit::GraphicsContext& context, const kit::Rect& rect) {
  kit::Image frame = displayedImage();
  if (!frame.isEmpty()) context.drawImage(frame, bounds());
}

kit::Size GlintView::sizeInPixels() {
  if (sizeInPixels_.width == 0 && sizeInPixels_.height == 0) return maximumOutputSize();
  return sizeInPixels_;
}

void GlintView::setDisplayHandler(DisplayHandler handler) { handler_ = std::move(handler); }

kit::Image GlintView::displayedImage() {
  // The context first, as the presenting thread takes it before the lock.
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  std::lock_guard<std::mutex> lock(displayedImageLock());
  resolvePresented();
  return displayedImage_;
}

void GlintView::resolvePresented() {
  if (presented_ == Presented::Resolved) return;
  const Presented what = presented_;
  presented_ = Presented::Resolved;
  if (what == Presented::Drawn ? !displayFramebuffer_ : !createDisplayFramebuffer()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, displayFramebuffer_);
  if (what != Presented::Drawn) {
    glViewport(0, 0, int(sizeInPixels_.width), int(sizeInPixels_.height));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (what == Presented::HeldFrame) drawToDisplay(heldFrame_.get(), false);
  }
  displayedImage_ = kit::glReadFramebuffer(int(sizeInPixels_.width), int(sizeInPixels_.height), false)
                        .withScale(contentScaleFactor_);
}

bool GlintView::holdInputFrame() {
  const int width = int(inputSize_.width), height = int(inputSize_.height);
  if (!inputTextureForDisplay_ || width <= 0 || height <= 0) return false;
  if (!heldFramebuffer_ || width != heldWidth_ || height != heldHeight_) {
    heldFrame_ = kit::GLTextureObject::generate();
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, heldFrame_.get());
    kit::glSetLinearClampSampling();
    kit::glLoadBoundTexture(width, height, nullptr, kit::GLPixelOrder::RGBA);
    heldFramebuffer_ = kit::GLFramebufferObject::generate();
    glBindFramebuffer(GL_FRAMEBUFFER, heldFramebuffer_.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, heldFrame_.get(), 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      kit::glSetupAssertionFailure("Failure with display framebuffer generation");
    }
    heldWidth_ = width;
    heldHeight_ = height;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, heldFramebuffer_.get());
  glViewport(0, 0, width, height);
  // Texel for texel: nearest sampling copies the input exactly, at a fraction of the cost
  // of linear sampling on a software renderer.
  drawToDisplay(inputTextureForDisplay_, true);
  return true;
}

void GlintView::drawToDisplay(GLuint texture, bool nearest) {
  displayProgram_->use();
  glintBindSampler(texture, 4, displayInputTextureUniform_);
  if (nearest) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  glintDrawQuad(displayPositionAttribute_, displayTextureCoordinateAttribute_, kDisplayVertices,
                kDisplayTextureCoordinates);
  // The input's sampling is put back for its other readers.
  if (nearest) kit::glSetLinearClampSampling();
}

bool GlintView::sizeDisplay() {
  if (!displaySized_) {
    kit::Size size = maximumOutputSize();
    sizeInPixels_ = {double(std::max(int(size.width), 0)), double(std::max(int(size.height), 0))};
    displaySized_ = true;
  }
  // A view without area gets no display storage: frames are drawn nowhere.
  return sizeInPixels_.width > 0 && sizeInPixels_.height > 0;
}

bool GlintView::createDisplayFramebuffer() {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  if (!sizeDisplay()) return false;
  if (displayFramebuffer_) {
    glBindFramebuffer(GL_FRAMEBUFFER, displayFramebuffer_);
    return true;
  }
  const int width = int(sizeInPixels_.width), height = int(sizeInPixels_.height);
  glGenFramebuffers(1, &displayFramebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, displayFramebuffer_);
  glActiveTexture(GL_TEXTURE4);
  glGenTextures(1, &displayRenderbuffer_);
  glBindTexture(GL_TEXTURE_2D, displayRenderbuffer_);
  kit::glSetLinearClampSampling();
  kit::glLoadBoundTexture(width, height, nullptr, kit::GLPixelOrder::RGBA);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, displayRenderbuffer_, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    kit::glSetupAssertionFailure("Failure with display framebuffer generation");
  }
  return true;
}

void GlintView::destroyDisplayFramebuffer() {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  {
    // The frame presented last stays shown until a new one comes.
    std::lock_guard<std::mutex> lock(displayedImageLock());
    resolvePresented();
  }
  releaseDisplayStorage();
  sizeInPixels_ = {};
  displaySized_ = false;
}

void GlintView::releaseDisplayStorage() {
  if (displayFramebuffer_) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &displayFramebuffer_);
    displayFramebuffer_ = 0;
  }
  if (displayRenderbuffer_) {
    glDeleteTextures(1, &displayRenderbuffer_);
    displayRenderbuffer_ = 0;
  }
}

void GlintView::newFrameReadyAtTime(GlintFrameTime) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  if (!sizeDisplay()) return;
  {
    std::lock_guard<std::mutex> lock(displayedImageLock());
    // A preview whose last frame was read (a drawn view, a handler) will most likely be
    // read again: drawing the frame at once spares the copy that holding it costs. A view
    // that keeps to one way for a while lets go of the other's storage: one no one reads
    // needs no display framebuffer until it is read, one read every frame no held copy.
    constexpr int kSettledFrames = 30;
    const bool lastFrameWasRead = presented_ == Presented::Resolved;
    if (!lastFrameWasRead && holdInputFrame()) {
      presented_ = Presented::HeldFrame;
      drawnRun_ = 0;
      if (++heldRun_ == kSettledFrames) releaseDisplayStorage();
    } else if (createDisplayFramebuffer()) {
      // Drawn at once: a preview that is read, or an input of unknown size.
      heldRun_ = 0;
      if (++drawnRun_ == kSettledFrames) {
        heldFramebuffer_ = {};
        heldFrame_ = {};
        heldWidth_ = heldHeight_ = 0;
      }
      glViewport(0, 0, int(sizeInPixels_.width), int(sizeInPixels_.height));
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      drawToDisplay(inputTextureForDisplay_, false);
      presented_ = Presented::Drawn;
    }
    displayedImage_ = {};  // its pixels go back to the allocator before the next read
  }
  presentFramebuffer();
}

void GlintView::clearVideo() {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  if (!sizeDisplay()) return;
  {
    std::lock_guard<std::mutex> lock(displayedImageLock());
    presented_ = Presented::Black;
    displayedImage_ = {};
  }
  presentFramebuffer();
}

void GlintView::presentFramebuffer() {
  GlintOpenGLESContext::sharedImageProcessingOpenGLESContext().presentBufferForDisplay();
  setNeedsDisplay();
  if (handler_) handler_(displayedImage());
}
