/*
 * Draws one chosen mask and then one chosen frame over whatever framebuffer is bound, each as a
 * full-output quad with fixed GL blend factors. Overlay textures are built lazily: a render pass
 * loads a missing slot before drawing it, frames are stretched to the current input size while
 * masks are uploaded as decoded, and both go through texture unit 2, the unit drawOverlay samples.
 * The selection indexes are 1-based (0 or anything above kCount draws nothing), while the load and
 * texture accessors take 0-based numbers checked by validNumber.
 */
#include "app/engine/gpu/GPUCanvas.h"

#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/StringFormat.h"
#include "platform/gl/GLTexture.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Renderer.h"

namespace {

// Samples the overlay image as it is; blending does the rest.
const char* const kCanvasFragmentShaderString = R"(
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
void main()
{
    gl_FragColor = texture2D(inputImageTexture, textureCoordinate);
}
)";

// Vertices run bottom-left, bottom-right, top-left, top-right. Frames map them straight onto
// (0,0)…(1,1); masks turn a quarter: bottom-left samples (0,1), bottom-right (0,0), so output x
// maps to t = 1 - x and output y to s = y.
constexpr GLfloat kFrameCoordinates[8] = {0, 0, 1, 0, 0, 1, 1, 1};
constexpr GLfloat kMaskCoordinates[8] = {0, 1, 0, 0, 1, 1, 1, 0};
constexpr double kFrameCapInset = 200;

// 0-based slot check: with kCount 5 only 0..4 pass, so -1 or 5 give false.
bool validNumber(int number) { return number >= 0 && number < GPUCanvas::kCount; }

// Unit 2 is made active before the bind so the new texture lands on the same unit drawOverlay
// samples from; callers hold the image-processing context.
kit::GLTextureObject uploadOverlay(const kit::Image& image) {
  glActiveTexture(GL_TEXTURE2);
  kit::GLTextureObject texture = kit::GLTextureObject::generate();
  glBindTexture(GL_TEXTURE_2D, texture.get());
  kit::glSetLinearClampSampling();
  kit::glLoadBoundTexture(image.pixelWidth(), image.pixelHeight(), image.rgba(), kit::GLPixelOrder::RGBA);
  return texture;
}

}  // namespace

GPUCanvas::GPUCanvas() : GlintFilter(kCanvasFragmentShaderString) {}

const GlintFilter::Quad& GPUCanvas::getCurVertex() const {
  // Every frame index draws over the whole output.
  return kFullQuadVertices;
}

// Both indexes are read once from their atomics so the load and the draw of one pass use the same
// value even if a setter runs meanwhile.
void GPUCanvas::renderWithTextureCoordinates(const GLfloat*) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  useFilterProgram();
  const int mask = maskIdx_, frame = frameIdx_;
  // Mask 1 is alpha-over, mask 3 multiplies (src 0.5 over dst 0.4 gives 0.2), and masks 2, 4 and 5
  // screen: src * (1 - dst) + dst, so 0.5 over 0.4 gives 0.7.
  if (mask > 0 && mask <= kCount) {
    // A failed load leaves the slot empty; drawOverlay then returns on texture 0 and the next pass
    // loads again.
    if (!maskTextures_[size_t(mask - 1)]) loadMask(mask - 1);
    GLenum source = GL_ONE_MINUS_DST_COLOR, destination = GL_ONE;  // screen
    if (mask == 1) {
      source = GL_SRC_ALPHA;
      destination = GL_ONE_MINUS_SRC_ALPHA;
    } else if (mask == 3) {
      source = GL_DST_COLOR;  // multiply
      destination = GL_ZERO;
    }
    drawOverlay(maskTextures_[size_t(mask - 1)].get(), kMaskCoordinates, source, destination);
  }
  // Drawn after the mask, so the frame sits on top of it.
  if (frame > 0 && frame <= kCount) {
    if (!frameTextures_[size_t(frame - 1)]) loadFrame(frame - 1);
    drawOverlay(frameTextures_[size_t(frame - 1)].get(), kFrameCoordinates, GL_SRC_ALPHA,
                GL_ONE_MINUS_SRC_ALPHA);
  }
}

// Blending is enabled only around this one draw and turned off again, so later draws in the same
// context are not blended.
void GPUCanvas::drawOverlay(GLuint texture, const GLfloat* coordinates, GLenum sourceFactor,
                            GLenum destinationFactor) {
  if (!texture) return;
  GLProgram* program = useFilterProgram();
  if (!program) return;
  glintBindSampler(texture, 2, program->uniformIndex("inputImageTexture"));
  glEnable(GL_BLEND);
  glBlendFunc(sourceFactor, destinationFactor);
  glintDrawQuad(GLint(program->attributeIndex("position")), GLint(program->attributeIndex("inputTextureCoordinate")),
                kFullQuadVertices.data(), coordinates);
  glDisable(GL_BLEND);
}

// number 0 reads "frame_01.png". The frame is built at the input size current at load time and is
// not rebuilt when that size changes.
void GPUCanvas::loadFrame(int number) {
  if (!validNumber(number)) return;
  const std::string name = kit::formatString("frame_0%d.png", number + 1);
  kit::Image image = decodeImageByName(name);
  const int width = int(inputTextureSize().width), height = int(inputTextureSize().height);
  kit::Image stretched;
  if (!image.isEmpty()) {
    stretched = kit::drawImageOfSize(width, height, 1.0, [&](kit::GraphicsContext& context) {
      const kit::EdgeInsets caps{kFrameCapInset, kFrameCapInset, kFrameCapInset, kFrameCapInset};
      context.drawImage(image, kit::Rect{0, 0, double(width), double(height)}, caps);
    });
  }
  // Covers both a missing image and a stretch that produced nothing.
  if (stretched.isEmpty()) {
    KIT_LOGE("overlay frame %d (%s) cannot be loaded at %d x %d", number + 1, name.c_str(), width, height);
    return;
  }
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  // Assigning replaces the texture held in the slot.
  frameTextures_[size_t(number)] = uploadOverlay(stretched);
}

void GPUCanvas::loadMask(int number) {
  if (!validNumber(number)) return;
  // number 2 reads "mask3.png".
  const std::string name = kit::formatString("mask%d.png", number + 1);
  kit::Image image = decodeImageByName(name);
  if (image.isEmpty()) {
    KIT_LOGE("overlay mask %d (%s) cannot be loaded", number + 1, name.c_str());
    return;
  }
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  maskTextures_[size_t(number)] = uploadOverlay(image);
}

void GPUCanvas::loadAllFrames() {
  for (int n = 0; n < kCount; ++n) loadFrame(n);
}

void GPUCanvas::loadAllMasks() {
  for (int n = 0; n < kCount; ++n) loadMask(n);
}

// Emptied slots are reloaded by the next pass that selects them.
void GPUCanvas::deleteAllMask() {
  for (auto& mask : maskTextures_) mask.reset();
}

// 0 for an out-of-range number or a slot not loaded yet.
GLuint GPUCanvas::frameTexture(int number) const {
  return validNumber(number) ? frameTextures_[size_t(number)].get() : 0;
}

GLuint GPUCanvas::maskTexture(int number) const {
  return validNumber(number) ? maskTextures_[size_t(number)].get() : 0;
}

void GPUCanvas::setInputSize(kit::Size size) {
  // Compared before the base call updates the size; masks are dropped even when an overriding size
  // makes the base ignore the new one.
  if (size != inputTextureSize()) deleteAllMask();
  GlintFilter::setInputSize(size);
}
