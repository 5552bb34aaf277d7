// The base of every stage that produces frames: an output texture and an ordered list
// of targets, each taking the texture at its own input index.
#pragma once

#include <GLES2/gl2.h>

#include <memory>
#include <string>
#include <vector>

#include "app/engine/gpu/GlintInput.h"
#include "platform/gl/GLObject.h"
#include "platform/media/Image.h"

class GlintOutput {
 public:
  // Creates the output texture (linear, clamped; no storage yet).
  GlintOutput();
  // Detaches every target and deletes the output texture.
  virtual ~GlintOutput();
  GlintOutput(const GlintOutput&) = delete;
  GlintOutput& operator=(const GlintOutput&) = delete;

  // Attaches at the index the target reports; a target that asks to be ignored for
  // updates becomes targetToIgnoreForUpdates().
  virtual void addTarget(const std::shared_ptr<GlintInput>& target);
  // Nothing when already attached; otherwise hands the target the output texture at
  // `index` and appends it.
  virtual void addTargetAtTextureLocation(const std::shared_ptr<GlintInput>& target, int index);
  // When attached: the target gets input size (0, 0) and texture 0 at its index, and
  // leaves the list.
  virtual void removeTarget(const std::shared_ptr<GlintInput>& target);
  virtual void removeAllTargets();

  const std::vector<std::shared_ptr<GlintInput>>& targets() const { return targets_; }
  const std::vector<int>& targetTextureIndices() const { return targetTextureIndices_; }
  const std::shared_ptr<GlintInput>& targetToIgnoreForUpdates() const { return targetToIgnoreForUpdates_; }
  GLuint getOutputTexture() const { return outputTexture_.get(); }
  // The size of the frame this stage last received; (0, 0) until the first frame.
  kit::Size inputTextureSize() const { return inputTextureSize_; }

  // The last output as an image; the base has none (empty image).
  kit::Image imageFromCurrentlyProcessedOutput();
  virtual kit::Image imageFromCurrentlyProcessedOutputWithOrientation(kit::ImageOrientation orientation);
  virtual kit::Image imageByFilteringImage(const kit::Image& image);

  bool shouldSmoothlyScaleOutput() const { return shouldSmoothlyScaleOutput_; }
  void setShouldSmoothlyScaleOutput(bool value) { shouldSmoothlyScaleOutput_ = value; }
  void setShouldIgnoreUpdatesToThisTarget(bool value) { shouldIgnoreUpdatesToThisTarget_ = value; }

  // A texture image from the bundle's Filter folder, by file name with extension, undone
  // from the scrambled storage form of ScrambledTexture.h (the one place that reads it).
  // The empty image when the file is missing or not in that form.
  static kit::Image decodeImageByName(const std::string& name);

 protected:
  // A fresh output texture (linear, clamped, no storage) in place of the current one.
  void initializeOutputTexture();
  void deleteOutputTexture();
  void setTargetToIgnoreForUpdates(std::shared_ptr<GlintInput> target) {
    targetToIgnoreForUpdates_ = std::move(target);
  }
  // Records the input size only; stages with a framebuffer use GlintFilter::storeInputSize.
  void setInputTextureSize(kit::Size size) { inputTextureSize_ = size; }
  bool overrideInputSize() const { return overrideInputSize_; }
  void setOverrideInputSize(bool value) { overrideInputSize_ = value; }
  void resetCachedMaximumOutputSize() { cachedMaximumOutputSize_ = {}; }
  bool shouldIgnoreUpdates() const { return shouldIgnoreUpdatesToThisTarget_; }

 private:
  std::vector<std::shared_ptr<GlintInput>> targets_;
  std::vector<int> targetTextureIndices_;
  kit::GLTextureObject outputTexture_;
  kit::Size inputTextureSize_;
  kit::Size cachedMaximumOutputSize_;
  std::shared_ptr<GlintInput> targetToIgnoreForUpdates_;
  bool overrideInputSize_ = false;
  bool shouldSmoothlyScaleOutput_ = false;
  bool shouldIgnoreUpdatesToThisTarget_ = false;
};
