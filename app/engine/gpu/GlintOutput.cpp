/*
 * Keeps a stage's output texture and its targets in two parallel lists: each target and the input
 * index it was handed. Every add and remove keeps the two lists in step. Attaching hands the
 * target the texture once. Detaching tells the target size (0, 0) and texture 0 at the same index.
 * Any change to the lists clears the cached maximum output size, and every entry holds the shared
 * context for its scope.
 */
#include "app/engine/gpu/GlintOutput.h"

#include <algorithm>

#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/gpu/ScrambledTexture.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/gl/GLTexture.h"
#include "platform/media/ImageCodec.h"

GlintOutput::GlintOutput() { initializeOutputTexture(); }

GlintOutput::~GlintOutput() {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  // In a destructor the base version runs anyway. The targets are told to drop this texture before
  // it is deleted below.
  GlintOutput::removeAllTargets();
  deleteOutputTexture();
}

void GlintOutput::initializeOutputTexture() {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  glActiveTexture(GL_TEXTURE0);
  outputTexture_ = kit::GLTextureObject::generate();
  glBindTexture(GL_TEXTURE_2D, outputTexture_.get());
  kit::glSetLinearClampSampling();
  glBindTexture(GL_TEXTURE_2D, 0);
}

void GlintOutput::deleteOutputTexture() { outputTexture_.reset(); }

void GlintOutput::addTarget(const std::shared_ptr<GlintInput>& target) {
  if (!target) return;
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  int index = target->nextAvailableTextureIndex();
  addTargetAtTextureLocation(target, index);
  // Checked after attaching, so an ignored target still gets the texture. Only the last such
  // target is remembered.
  if (target->shouldIgnoreUpdatesToThisTarget()) targetToIgnoreForUpdates_ = target;
}

void GlintOutput::addTargetAtTextureLocation(const std::shared_ptr<GlintInput>& target, int index) {
  if (!target) return;
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  // A target already listed keeps its first index. A second add neither hands over the texture
  // again nor adds a duplicate index.
  if (std::find(targets_.begin(), targets_.end(), target) != targets_.end()) return;
  cachedMaximumOutputSize_ = {};
  target->setInputTextureAtIndex(outputTexture_.get(), index);
  targets_.push_back(target);
  targetTextureIndices_.push_back(index);
}

void GlintOutput::removeTarget(const std::shared_ptr<GlintInput>& target) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  auto it = std::find(targets_.begin(), targets_.end(), target);
  if (it == targets_.end()) return;
  // One position indexes both lists, because entries are appended and erased together.
  size_t position = size_t(it - targets_.begin());
  int index = targetTextureIndices_[position];
  if (targetToIgnoreForUpdates_ == target) targetToIgnoreForUpdates_.reset();
  cachedMaximumOutputSize_ = {};
  // Keep the target alive through its notices even if the list held the last owner.
  std::shared_ptr<GlintInput> keep = target;
  targets_.erase(it);
  targetTextureIndices_.erase(targetTextureIndices_.begin() + long(position));
  keep->setInputSize({0, 0});
  keep->setInputTextureAtIndex(0, index);
}

void GlintOutput::removeAllTargets() {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  std::vector<std::shared_ptr<GlintInput>> targets;
  std::vector<int> indices;
  // Both lists are emptied before any target is notified, so a notice that reaches back into this
  // stage sees no targets.
  targets.swap(targets_);
  indices.swap(targetTextureIndices_);
  cachedMaximumOutputSize_ = {};
  targetToIgnoreForUpdates_.reset();
  for (size_t i = 0; i < targets.size(); ++i) {
    targets[i]->setInputSize({0, 0});
    targets[i]->setInputTextureAtIndex(0, indices[i]);
  }
}

kit::Image GlintOutput::imageFromCurrentlyProcessedOutput() {
  return imageFromCurrentlyProcessedOutputWithOrientation(kit::ImageOrientation::Up);
}

kit::Image GlintOutput::imageFromCurrentlyProcessedOutputWithOrientation(kit::ImageOrientation) {
  return {};
}

kit::Image GlintOutput::imageByFilteringImage(const kit::Image&) { return {}; }

kit::Image GlintOutput::decodeImageByName(const std::string& name) {
  std::string path = kit::Paths::resource("Filter/" + name);
  // A file that is not found gives the empty image without a log; only a failed decode is logged.
  if (path.empty()) return {};
  std::string error;
  kit::Image image = scrambled_texture::decodeFile(path, &error);
  if (image.isEmpty()) KIT_LOGE("texture image %s cannot be read: %s", name.c_str(), error.c_str());
  return image;
}
