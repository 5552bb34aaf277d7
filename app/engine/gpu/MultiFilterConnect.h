// A multi-stage composite: an ordered chain of looks run as one filter, plus cross links
// that feed a stage's output (or the composite's own slot-0 texture) into a texture slot
// of a later stage. The composite has no program: it only distributes each frame to its
// first stage, which renders and pushes down the chain; the last stage pushes to the
// composite's outside targets.
//
// `scaleFact` is the process-wide scale that a composite class sets while it is being
// created; its first stage runs at the composite's input size divided by it. Each
// composite keeps the value current at its creation, so creating another composite later
// (for example an offline one) never changes the sizes of one already running. Stage
// looks that size themselves by it read it in their constructors and keep that value.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "app/engine/gpu/BaseImageFilter.h"

extern std::atomic<float> scaleFact;

// One cross link: the output of stage `output` (-1: the composite's own slot-0 texture)
// goes into slot `index` (0, 1, anything else 2) of stage `input`.
class InputOutputPair {
 public:
  InputOutputPair(int output, int input, int index) : output_(output), input_(input), index_(index) {}
  int getOutput() const { return output_; }
  int getInput() const { return input_; }
  int getIndex() const { return index_; }

 private:
  int output_, input_, index_;
};

class MultiFilterConnect : public BaseImageFilter {
 public:
  // Sets `scaleFact` to `scale` (0 or less: leaves it) and keeps the value in force now.
  // A composite class passes its scale here and adds its stages in its own constructor.
  explicit MultiFilterConnect(float scale = 0);

  // Appends a stage, attached as the target of the previous one at the index it reports.
  void addFilter(const std::shared_ptr<GlintFilter>& stage);
  // Declares a cross link (see InputOutputPair). Links naming a missing stage are skipped.
  void setOutputForInputForIndex(int output, int input, int index);

  const std::vector<std::shared_ptr<GlintFilter>>& stages() const { return arrays_; }
  const std::vector<InputOutputPair>& links() const { return pairArrays_; }
  // The scale this composite runs its first stage at.
  float compositeScale() const { return scaleFact_; }

  // Links, then stage 0's size (input / scale) and the composite's three slots, then
  // stage 0 renders and the chain pushes on. Nothing while there are no stages.
  void newFrameReadyAtTime(GlintFrameTime time) override;
  // Stage 0 only.
  void newImageReady() override;

  // Outside targets hang on the last stage; the composite's own list stays empty.
  void addTarget(const std::shared_ptr<GlintInput>& target) override;

  // Stage 0 only.
  void setVertex(const GLfloat* vertices) override;
  void setTextureCoordinate(const GLfloat* coordinates) override;
  // Every stage, in order.
  void setWidthAndHeight(int width, int height) override;

  // The last stage's read-back.
  kit::Image imageFromCurrentlyProcessedOutputWithOrientation(kit::ImageOrientation orientation) override;
  // Stage 0 takes the image (or keeps the live frame it holds, whose look the last stage
  // already shows) and the last stage's output is read back.
  kit::Image imageByFilteringImage(const kit::Image& image) override;

 private:
  std::vector<std::shared_ptr<GlintFilter>> arrays_;
  std::vector<InputOutputPair> pairArrays_;
  float scaleFact_ = 1;
};
