// Small fixtures for the GPU stage tests: distinct-colour patterns, a target that records
// what its source tells it, and reading a texture back.
#pragma once

#include <GLES2/gl2.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/engine/gpu/GlintInput.h"
#include "platform/media/Image.h"

class GlintFilter;

namespace gpu_test {

// A uniform of the stage's program read back (-99 for each value when the program has
// no such uniform). Hold no GL context when calling.
std::vector<GLfloat> uniformFloats(const GlintFilter& stage, const char* name, int count = 1);
GLint uniformInt(const GlintFilter& stage, const char* name);

// Every pixel a different opaque colour, so any misplaced pixel shows.
inline kit::Image pattern(int width, int height, uint8_t blue = 77) {
  std::vector<uint8_t> px(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &px[(size_t(y) * width + x) * 4];
      p[0] = uint8_t(20 + 30 * x);
      p[1] = uint8_t(20 + 30 * y);
      p[2] = blue;
      p[3] = 255;
    }
  }
  return kit::Image::fromRGBA(std::move(px), width, height);
}

inline std::string str(kit::RGBA8 c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
         std::to_string(c.a) + ")";
}

// Reads a texture's pixels (row 0 = texture row 0) through a temporary framebuffer.
// Holds the GL context itself.
kit::Image readTexture(GLuint texture, int width, int height);
// Whether a framebuffer with this texture attached is complete (false for no storage).
bool textureIsRenderable(GLuint texture);

// A stage that only records what it is told.
class RecordingTarget : public GlintInput {
 public:
  void newFrameReadyAtTime(GlintFrameTime) override { ++frames; }
  void newImageReady() override { ++images; }
  void setInputTextureAtIndex(GLuint t, int index) override {
    texture = t;
    textureIndex = index;
  }
  int nextAvailableTextureIndex() override { return 0; }
  void setInputSize(kit::Size size) override { sizes.push_back(size); }
  kit::Size maximumOutputSize() override { return {0, 0}; }
  void endProcessing() override { ++ended; }
  bool shouldIgnoreUpdatesToThisTarget() override { return ignoreUpdates; }

  int frames = 0, images = 0, ended = 0;
  GLuint texture = 0;
  int textureIndex = -1;
  bool ignoreUpdates = false;
  std::vector<kit::Size> sizes;
};

}  // namespace gpu_test
