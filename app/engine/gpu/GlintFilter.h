// The base of every shader stage: renders its slot-0 frame (plus up to two extra input
// textures in slots 1 and 2) through a fragment shader into its own framebuffer, whose
// colour attachment is the output texture that its targets sample.
//
// Texture units (fixed): 0 output-texture set-up, 1 framebuffer allocation and still
// upload, 2 slot 0 and slot-0 read-back, 3 slot 1, 4 the preview's display pass, 5 slot 2.
#pragma once

#include <GLES2/gl2.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/engine/gpu/GLProgram.h"
#include "app/engine/gpu/GlintInput.h"
#include "app/engine/gpu/GlintOutput.h"
#include "platform/gl/GLObject.h"

class GlintPicture;

// What a filter draws over its output after every pass (the frame-and-mask overlay).
class GlintOverlayRenderer {
 public:
  virtual ~GlintOverlayRenderer() = default;
  // Draws into the framebuffer the calling filter has bound.
  virtual void renderWithTextureCoordinates(const GLfloat* textureCoordinates) = 0;
};

class GlintFilter : public GlintOutput,
                    public GlintInput,
                    public std::enable_shared_from_this<GlintFilter> {
 public:
  using Quad = std::array<GLfloat, 8>;  // four 2-D points in triangle-strip order
  // Output point (x, y) samples the input at (y, 1 - x): a landscape frame comes out upright.
  static constexpr Quad kDefaultTextureCoordinates = {0, 1, 0, 0, 1, 1, 1, 0};
  static constexpr Quad kFullQuadVertices = {-1, -1, 1, -1, -1, 1, 1, 1};

  // Fragment text may be plain or packed. A program that does not link ends in the
  // set-up assertion after its logs.
  GlintFilter(const std::string& vertexShaderString, const std::string& fragmentShaderString);
  explicit GlintFilter(const std::string& fragmentShaderString);
  ~GlintFilter() override;

  // The text of a packed shader string, nullopt for plain text.
  static std::optional<std::string> encryption(const char* packed);
  static std::optional<std::string> encryptionNSString(const std::string& packed);

  // GlintInput
  // Only index 0 is taken: an owned texture there is deleted first.
  void setInputTextureAtIndex(GLuint texture, int index) override;
  int nextAvailableTextureIndex() override;
  void setInputSize(kit::Size size) override;
  void newFrameReadyAtTime(GlintFrameTime time) override;
  void newImageReady() override;
  kit::Size maximumOutputSize() override { return {0, 0}; }
  void endProcessing() override;
  bool shouldIgnoreUpdatesToThisTarget() override { return shouldIgnoreUpdates(); }

  // Index 0 as above, 1 slot 1, anything else slot 2. A texture the filter made for that
  // slot is deleted when another one takes its place.
  void setInputTexture2AtIndex(GLuint texture, int index);
  GLuint getInputTexture(int index) const;
  // (0, 0) lets setInputSize() act again; any other size is kept as the input size.
  void forceProcessingAtSize(kit::Size size);

  // Per-pass hook, right before each pass: subclasses set per-frame uniforms there.
  virtual void onDrawFrameGLSL() {}
  // One pass from `sourceTexture` into the output texture.
  void renderToTextureWithVerticesTextureCoordinatesSourceTexture(const GLfloat* vertices,
                                                                 const GLfloat* textureCoordinates,
                                                                 GLuint sourceTexture);
  virtual void setTextureCoordinate(const GLfloat* coordinates);
  virtual void setVertex(const GLfloat* vertices);
  const Quad& textureCoordinates() const { return curTextureCoordinates_; }
  const Quad& vertices() const { return curVertex_; }
  void setOriginRenderer(std::shared_ptr<GlintOverlayRenderer> renderer);
  const std::shared_ptr<GlintOverlayRenderer>& originRenderer() const { return originRenderer_; }

  // Uniforms, loaded into this filter's program by name.
  virtual void setWidthAndHeight(int width, int height);
  void setIntegerForUniform(GLint value, const std::string& uniformName);
  void setFloatForUniform(GLfloat value, const std::string& uniformName);
  void setFloatArrayLengthForUniform(const GLfloat* values, int length, const std::string& uniformName);
  void setFloatVec2ForUniform(const GLfloat* values, const std::string& uniformName);
  void setFloatVec3ForUniform(const GLfloat* values, const std::string& uniformName);
  void setFloatVec4ForUniform(const GLfloat* values, const std::string& uniformName);
  void setSizeForUniform(kit::Size size, const std::string& uniformName);
  void setPointForUniform(kit::Point point, const std::string& uniformName);
  void setBackgroundColorRedGreenBlueAlpha(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);

  // Loads a texture image from the Filter folder into slot 1 (owned by this filter);
  // a missing image is logged and leaves slot 1 as it was.
  void setInputTextureImage(const std::string& fileName);
  void setInputTextureformImage(const kit::Image& image);

  // Puts a blurred third-size copy of slot 0 (see thirdSizeBlur) into slot 1, in a
  // texture of this filter's own. Runs inside a pass. False (logged) when slot 0 could
  // not be read back or the copy not uploaded; slot 1 then holds nothing usable.
  bool blurSrcImgToTexture2();

  kit::Image imageFromCurrentlyProcessedOutputWithOrientation(kit::ImageOrientation orientation) override;
  // The last output's pixels, as imageFromCurrentlyProcessedOutput gives them, read
  // straight into `pixels` (width x height x 4 bytes, tightly packed): for a caller that
  // keeps its buffer between renders. False when nothing was drawn or the size differs.
  bool readCurrentlyProcessedOutput(uint8_t* pixels, int width, int height);
  // The image run through this one filter at the filter's current input size. When slot
  // 0 already holds a frame (the live filter on the still path), the answer is the look
  // of that frame: the last output, read back without sampling the frame again.
  kit::Image imageByFilteringImage(const kit::Image& image) override;

  GLProgram* filterProgram() const { return filterProgram_.get(); }

 protected:
  // A stage without a program of its own (a composite that only distributes).
  GlintFilter();

  // Size-dependent set-up after the framebuffer is (re)created; empty here.
  virtual void setupFilterForSize(kit::Size filterFrameSize) {}
  // The size of the framebuffer: the input size, or a smaller maximum output size.
  kit::Size framebufferSize();
  // Creates (when absent) and binds the framebuffer; nothing while there is no size.
  void createFilterFBOIfNeeded();
  // The size of the slot-0 texture itself (the input size may be stored turned).
  virtual kit::Size sourceTextureSize() const { return inputTextureSize(); }
  // From the per-pass hook: this pass draws nothing and the last output stays.
  void skipThisFrame() { skipFrame_ = true; }
  // Stores an input size, re-making the framebuffer when its size changes.
  void storeInputSize(kit::Size size);
  void destroyFilterFBO();
  // Hands this filter's size and the frame to every target but the ignored one. A stage
  // that tells its targets another size overrides it with informTargetsOfSizeAtTime.
  virtual void informTargetsAboutNewFrameAtTime(GlintFrameTime time);
  void informTargetsOfSizeAtTime(kit::Size size, GlintFrameTime time);
  // `this` as a target, for attaching to a source within one call.
  std::shared_ptr<GlintInput> selfAsTarget();

  // The program made current, for loading uniforms by location. Call with the context
  // held; null for a stage without a program.
  GLProgram* useFilterProgram();
  // Whether the last pass drew the texture that slot 0 holds now, so the output is its
  // look (reading the output back needs no new pass).
  bool outputShowsSlot0() const { return outputShowsSlot0_; }

 private:
  // One input slot: the texture a pass samples and, when the filter made that texture
  // itself, the holder that deletes it.
  struct InputSlot {
    GLuint texture = 0;
    kit::GLTextureObject owned;
    // An outside texture (0 empties the slot); what the slot owned goes unless it is
    // the same texture.
    void take(GLuint outside);
    // A texture of the filter's own.
    void own(kit::GLTextureObject made);
  };

  void buildProgram(const std::string& vertexShaderString, const std::string& fragmentShaderString);
  void loadUniform(const std::string& uniformName, const std::function<void(GLint)>& load);
  void loadTexture2FromImage(const kit::Image& image);
  void renderCurrentFrame();

  std::array<InputSlot, 3> slots_;
  kit::GLFramebufferObject filterFramebuffer_;
  kit::GLFramebufferObject srcFramebuffer_;
  std::unique_ptr<GLProgram> filterProgram_;
  GLint filterPositionAttribute_ = -1;
  GLint filterTextureCoordinateAttribute_ = -1;
  GLint filterInputTextureUniform_ = -1;
  GLint filterInputTextureUniform2_ = -1;
  GLint filterInputTextureUniform3_ = -1;
  GLfloat backgroundColorRed_ = 0, backgroundColorGreen_ = 0, backgroundColorBlue_ = 0,
          backgroundColorAlpha_ = 0;
  Quad curTextureCoordinates_ = kDefaultTextureCoordinates;
  Quad curVertex_ = kFullQuadVertices;
  std::shared_ptr<GlintOverlayRenderer> originRenderer_;
  int fboWidth_ = 0, fboHeight_ = 0;
  // A pass has drawn into the framebuffer since it was (re)created.
  bool fboHasContent_ = false;
  bool skipFrame_ = false;
  // The output holds the look of the texture now in slot 0.
  bool outputShowsSlot0_ = false;
  // The still path's source, kept so that every still reuses its texture.
  std::shared_ptr<GlintPicture> stillPicture_;
};
