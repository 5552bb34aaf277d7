/*
 * Runs an ordered list of stages as one filter. addFilter chains each new stage behind the last
 * one, and the links set by setOutputForInputForIndex are applied again on every frame. Only stage
 * 0 is driven from outside, and the last stage carries the outside targets. The process-wide
 * scaleFact is read once, at construction, into scaleFact_, which sizes stage 0 for every later
 * frame.
 */
#include "app/engine/gpu/MultiFilterConnect.h"

#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/gpu/GlintPicture.h"

std::atomic<float> scaleFact{1.0f};

MultiFilterConnect::MultiFilterConnect(float scale) {
  // A scale of zero or less leaves the process-wide value as it is. For example,
  // MultiFilterConnect(0) built after a composite with 2.4 also runs at 2.4.
  if (scale > 0) scaleFact = scale;
  scaleFact_ = scaleFact;
}

void MultiFilterConnect::addFilter(const std::shared_ptr<GlintFilter>& stage) {
  if (!stage) return;
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  if (!arrays_.empty()) arrays_.back()->addTarget(stage);
  arrays_.push_back(stage);
}

void MultiFilterConnect::setOutputForInputForIndex(int output, int input, int index) {
  pairArrays_.emplace_back(output, input, index);
}

void MultiFilterConnect::newFrameReadyAtTime(GlintFrameTime time) {
  if (arrays_.empty()) return;
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  const int count = int(arrays_.size());
  for (const InputOutputPair& link : pairArrays_) {
    // A link is skipped when its input stage is out of range or its output is past the last stage.
    // Any negative output takes the composite's slot-0 texture. For example, with 8 stages, link
    // (4, 7, 1) puts stage 4's output into slot 1 of stage 7.
    if (link.getInput() < 0 || link.getInput() >= count || link.getOutput() >= count) continue;
    GLuint texture = link.getOutput() < 0 ? getInputTexture(0) : arrays_[size_t(link.getOutput())]->getOutputTexture();
    arrays_[size_t(link.getInput())]->setInputTexture2AtIndex(texture, link.getIndex());
  }
  GlintFilter& first = *arrays_.front();
  kit::Size size = inputTextureSize();
  // With a 1920x1080 input and a scale of 2.4, stage 0 runs at 800x450.
  first.setInputSize({size.width / scaleFact_, size.height / scaleFact_});
  // After the links, so the composite's own slots win over links into stage 0.
  for (int slot = 0; slot < 3; ++slot) first.setInputTexture2AtIndex(getInputTexture(slot), slot);
  first.newFrameReadyAtTime(time);
}

void MultiFilterConnect::newImageReady() {
  if (!arrays_.empty()) arrays_.front()->newImageReady();
}

void MultiFilterConnect::addTarget(const std::shared_ptr<GlintInput>& target) {
  if (!target || arrays_.empty()) return;
  // Outside targets are attached to the last stage so that they receive the chain's result. The
  // ignore flag is also recorded on the composite.
  arrays_.back()->addTarget(target);
  if (target->shouldIgnoreUpdatesToThisTarget()) setTargetToIgnoreForUpdates(target);
}

void MultiFilterConnect::setVertex(const GLfloat* vertices) {
  if (!arrays_.empty()) arrays_.front()->setVertex(vertices);
}

void MultiFilterConnect::setTextureCoordinate(const GLfloat* coordinates) {
  if (!arrays_.empty()) arrays_.front()->setTextureCoordinate(coordinates);
}

void MultiFilterConnect::setWidthAndHeight(int width, int height) {
  for (const auto& stage : arrays_) stage->setWidthAndHeight(width, height);
}

kit::Image MultiFilterConnect::imageFromCurrentlyProcessedOutputWithOrientation(
    kit::ImageOrientation orientation) {
  if (arrays_.empty()) return {};
  return arrays_.back()->imageFromCurrentlyProcessedOutputWithOrientation(orientation);
}

kit::Image MultiFilterConnect::imageByFilteringImage(const kit::Image& image) {
  if (arrays_.empty() || image.isEmpty()) return {};
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  const std::shared_ptr<GlintFilter>& first = arrays_.front();
  auto picture = std::make_shared<GlintPicture>(image);
  const bool liveFrame = first->nextAvailableTextureIndex() != 0;
  picture->addTarget(first);
  // With a live frame in stage 0 the last stage already holds that frame's look; the
  // frame is not drawn again (its texture may be refilled by the source meanwhile).
  if (!liveFrame) picture->processImage();
  kit::Image result = imageFromCurrentlyProcessedOutputWithOrientation(kit::ImageOrientation::Up);
  picture->removeTarget(first);
  return result;
}
