// The base of every stage that produces frames: an output texture and an ordered list
// of targets, each taking the texture at its own input index.
#pragma once

#include <GLES2/gl2.h>

#include <memory>
#include <string>
#include <vector>

#include "app/engine/gpu/GlintInput.h"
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
  GLuint getOutputTexture() const { return outputTexture_; }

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
  void initializeOutputTexture();
  void deleteOutputTexture();

  std::vector<std::shared_ptr<GlintInput>> targets_;
  std::vector<int> targetTextureIndices_;
  GLuint outputTexture_ = 0;
  kit::Size inputTextureSize_;
  kit::Size cachedMaximumOutputSize_;
  std::shared_ptr<GlintInput> targetToIgnoreForUpdates_;
  bool overrideInputSize_ = false;
  bool shouldSmoothlyScaleOutput_ = false;
  bool shouldIgnoreUpdatesToThisTarget_ = false;
};
