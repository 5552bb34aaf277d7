// What every stage that receives frames answers. A source hands a target its texture
// once (at attachment) and then announces frames; sizes are in pixels.
#pragma once

#include <GLES2/gl2.h>

#include <memory>

#include "platform/foundation/Geometry.h"

// Presentation time of a frame, in seconds (0 for stills).
using GlintFrameTime = double;

class GlintInput {
 public:
  virtual ~GlintInput() = default;

  // A frame is in the input texture: render it and pass it on.
  virtual void newFrameReadyAtTime(GlintFrameTime time) = 0;
  // A still is in the input texture: render it, pass nothing on.
  virtual void newImageReady() = 0;
  virtual void setInputTextureAtIndex(GLuint texture, int index) = 0;
  // The input index at which this stage takes the next source attached to it.
  virtual int nextAvailableTextureIndex() = 0;
  virtual void setInputSize(kit::Size size) = 0;
  virtual kit::Size maximumOutputSize() = 0;
  virtual void endProcessing() = 0;
  // A target answering true is attached but gets no per-frame pushes from a filter.
  virtual bool shouldIgnoreUpdatesToThisTarget() = 0;
};
