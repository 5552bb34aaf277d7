/*
 * One processing stage: a linked program draws a quad sampling up to three input slots into this
 * filter's own framebuffer-backed output texture, then an optional overlay renderer draws on top,
 * and size and frame are passed on to the targets. Control runs newFrameReadyAtTime,
 * renderCurrentFrame (where onDrawFrameGLSL may skip the pass), the render into the framebuffer,
 * then informTargetsOfSizeAtTime. The framebuffer is created lazily at framebufferSize() and
 * rebuilt when a stored size changes its integer dimensions. fboHasContent_ and outputShowsSlot0_
 * record whether the output holds a rendered look and whether slot 0's current texture produced
 * it; read-back and imageByFilteringImage depend on both. Each GL step first takes the
 * image-processing context.
 */
#include "app/engine/gpu/GlintFilter.h"

#include <algorithm>
#include <vector>

#include "app/engine/cpu/ThirdSizeBlur.h"
#include "app/engine/gpu/GlintOpenGLESContext.h"
#include "app/engine/gpu/GlintPicture.h"
#include "app/engine/gpu/GlintShaders.h"
#include "platform/foundation/Log.h"
#include "platform/gl/GLTexture.h"

namespace {

// Only 0 x 0 counts; a size such as 0 x 480 passes here and is refused later by
// createFilterFBOIfNeeded.
bool isZeroSize(kit::Size size) { return size.width == 0 && size.height == 0; }

}  // namespace

GlintFilter::GlintFilter() = default;

GlintFilter::GlintFilter(const std::string& vertexShaderString, const std::string& fragmentShaderString) {
  // Text that unpacks is compiled unpacked; any other text is compiled as given.
  std::optional<std::string> unpacked = encryptionNSString(fragmentShaderString);
  buildProgram(vertexShaderString, unpacked ? *unpacked : fragmentShaderString);
}

GlintFilter::GlintFilter(const std::string& fragmentShaderString)
    : GlintFilter(kGlintVertexShaderString, fragmentShaderString) {}

// linkedStageProgram binds position to 0 and inputTextureCoordinate to 1 and asserts on link
// failure, so both attribute lookups succeed. Sampler lookups a shader lacks give -1, which later
// glUniform calls ignore.
void GlintFilter::buildProgram(const std::string& vertexShaderString,
                               const std::string& fragmentShaderString) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  auto program = GLProgram::linkedStageProgram(vertexShaderString, fragmentShaderString);
  filterPositionAttribute_ = GLint(program->attributeIndex("position"));
  filterTextureCoordinateAttribute_ = GLint(program->attributeIndex("inputTextureCoordinate"));
  filterInputTextureUniform_ = program->uniformIndex("inputImageTexture");
  filterInputTextureUniform2_ = program->uniformIndex("inputImageTexture2");
  filterInputTextureUniform3_ = program->uniformIndex("inputImageTexture3");
  program->use();
  glEnableVertexAttribArray(GLuint(filterPositionAttribute_));
  glEnableVertexAttribArray(GLuint(filterTextureCoordinateAttribute_));
  filterProgram_ = std::move(program);
}

GlintFilter::~GlintFilter() {
  // Owned slot textures and both framebuffers go with their holders.
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  // Released here, while `gl` holds the context; members are destroyed only after the body ends.
  filterProgram_.reset();
}

// Taking the name the slot already holds keeps its owned texture; any other name, including 0,
// releases it.
void GlintFilter::InputSlot::take(GLuint outside) {
  if (outside != texture) owned.reset();
  texture = outside;
}

// Move-assigning releases the texture the slot owned before.
void GlintFilter::InputSlot::own(kit::GLTextureObject made) {
  owned = std::move(made);
  texture = owned.get();
}

std::optional<std::string> GlintFilter::encryption(const char* packed) {
  if (!packed) return std::nullopt;
  return unpackShaderString(packed);
}

std::optional<std::string> GlintFilter::encryptionNSString(const std::string& packed) {
  return unpackShaderString(packed);
}

// Input slots

void GlintFilter::setInputTextureAtIndex(GLuint texture, int index) {
  // Slot 0 is set only here; other indexes arrive through setInputTexture2AtIndex. The flag clears
  // even for an unchanged name, so a re-delivered texture counts as new content.
  if (index != 0) return;
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  slots_[0].take(texture);
  outputShowsSlot0_ = false;
}

void GlintFilter::setInputTexture2AtIndex(GLuint texture, int index) {
  if (index == 0) {
    setInputTextureAtIndex(texture, 0);
    return;
  }
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  // Index 1 goes to slot 1; any other non-zero index (2, -1, 7) goes to slot 2.
  slots_[index == 1 ? 1 : 2].take(texture);
}

GLuint GlintFilter::getInputTexture(int index) const {
  if (index == 1) return slots_[1].texture;
  if (index == 0) return slots_[0].texture;
  return slots_[2].texture;
}

// 0 while slot 0 is empty, otherwise 1; never 2.
int GlintFilter::nextAvailableTextureIndex() { return slots_[0].texture == 0 ? 0 : 1; }

// Sizes and framebuffer

void GlintFilter::setInputSize(kit::Size size) {
  // While a forced size is set, every pushed size is ignored.
  if (overrideInputSize()) return;
  storeInputSize(size);
}

// Rebuilds only an existing framebuffer whose integer size would change; with none yet, the next
// render creates it. A 640 x 480 framebuffer is kept for a new size of 640.4 x 480.
void GlintFilter::storeInputSize(kit::Size size) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  setInputTextureSize(size);
  if (isZeroSize(size) || !filterFramebuffer_) return;
  kit::Size wanted = framebufferSize();
  if (int(wanted.width) == fboWidth_ && int(wanted.height) == fboHeight_) return;
  // The output texture keeps its GL name: targets were handed that name when attached.
  resetCachedMaximumOutputSize();
  destroyFilterFBO();
  createFilterFBOIfNeeded();
}

// A zero size only lifts the override; the stored size stays.
void GlintFilter::forceProcessingAtSize(kit::Size size) {
  if (isZeroSize(size)) {
    setOverrideInputSize(false);
    return;
  }
  // Stored as given: a subclass's own adjustment of pushed sizes does not apply.
  storeInputSize(size);
  setOverrideInputSize(true);
}

// Only the width is compared: input 1920 x 1080 with maximum 1280 x 720 gives 1280 x 720, while a
// 2560-wide maximum gives the input size.
kit::Size GlintFilter::framebufferSize() {
  kit::Size maximum = maximumOutputSize();
  if (!isZeroSize(maximum) && maximum.width <= inputTextureSize().width) return maximum;
  return inputTextureSize();
}

// An existing framebuffer is only rebound, and callers count on it being bound afterwards.
// Creation allocates the output texture's storage with no pixels on unit 1, attaches it, resets
// both flags and runs the setupFilterForSize hook.
void GlintFilter::createFilterFBOIfNeeded() {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  if (filterFramebuffer_) {
    glBindFramebuffer(GL_FRAMEBUFFER, filterFramebuffer_.get());
    return;
  }
  kit::Size size = framebufferSize();
  int width = int(size.width), height = int(size.height);
  // Callers test filterFramebuffer_ afterwards, since this returns without one.
  if (width <= 0 || height <= 0) return;  // nothing to render into yet
  glActiveTexture(GL_TEXTURE1);
  filterFramebuffer_ = kit::GLFramebufferObject::generate();
  glBindFramebuffer(GL_FRAMEBUFFER, filterFramebuffer_.get());
  glBindTexture(GL_TEXTURE_2D, getOutputTexture());
  kit::glLoadBoundTexture(width, height, nullptr, kit::GLPixelOrder::RGBA);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, getOutputTexture(), 0);
  fboWidth_ = width;
  fboHeight_ = height;
  fboHasContent_ = false;
  outputShowsSlot0_ = false;
  setupFilterForSize(size);
}

// Both flags are cleared, so read-back returns nothing until a pass draws into the rebuilt
// framebuffer.
void GlintFilter::destroyFilterFBO() {
  if (!filterFramebuffer_) return;
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  filterFramebuffer_.reset();
  fboWidth_ = fboHeight_ = 0;
  fboHasContent_ = false;
  outputShowsSlot0_ = false;
}

// Rendering

void GlintFilter::renderToTextureWithVerticesTextureCoordinatesSourceTexture(
    const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture) {
  // Clears to the background colour, then draws the quad from 8-float vertex and coordinate arrays
  // in glintDrawQuad's order, then lets the overlay renderer blend into the same framebuffer.
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  if (!filterProgram_) return;
  createFilterFBOIfNeeded();
  if (!filterFramebuffer_) return;
  glBindFramebuffer(GL_FRAMEBUFFER, filterFramebuffer_.get());
  glViewport(0, 0, fboWidth_, fboHeight_);
  filterProgram_->use();
  glClearColor(backgroundColorRed_, backgroundColorGreen_, backgroundColorBlue_, backgroundColorAlpha_);
  glClear(GL_COLOR_BUFFER_BIT);

  // Source on unit 2, slot 1 on unit 3, slot 2 on unit 5; empty slots are left unbound.
  glintBindSampler(sourceTexture, 2, filterInputTextureUniform_);
  if (slots_[1].texture) glintBindSampler(slots_[1].texture, 3, filterInputTextureUniform2_);
  if (slots_[2].texture) glintBindSampler(slots_[2].texture, 5, filterInputTextureUniform3_);
  glintDrawQuad(filterPositionAttribute_, filterTextureCoordinateAttribute_, vertices, textureCoordinates);
  fboHasContent_ = true;
  // True only when the drawn source is slot 0's current texture; a pass from any other texture
  // leaves it false.
  outputShowsSlot0_ = sourceTexture == slots_[0].texture;
  if (originRenderer_) originRenderer_->renderWithTextureCoordinates(textureCoordinates);
}

void GlintFilter::renderCurrentFrame() {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  // Cleared before the hook so only a skip requested during this hook counts, and again after so
  // it does not carry to the next frame.
  skipFrame_ = false;
  onDrawFrameGLSL();
  if (skipFrame_) {
    skipFrame_ = false;
    return;
  }
  renderToTextureWithVerticesTextureCoordinatesSourceTexture(curVertex_.data(),
                                                             curTextureCoordinates_.data(),
                                                             slots_[0].texture);
}

void GlintFilter::newFrameReadyAtTime(GlintFrameTime time) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  // Rendered first so targets receive the finished output.
  renderCurrentFrame();
  informTargetsAboutNewFrameAtTime(time);
}

void GlintFilter::newImageReady() { renderCurrentFrame(); }

void GlintFilter::informTargetsAboutNewFrameAtTime(GlintFrameTime time) {
  // Targets get the input size, which can differ from a framebuffer shrunk by maximumOutputSize.
  informTargetsOfSizeAtTime(inputTextureSize(), time);
}

void GlintFilter::informTargetsOfSizeAtTime(kit::Size size, GlintFrameTime time) {
  std::vector<std::shared_ptr<GlintInput>> targets = this->targets();  // a target may detach itself
  for (const auto& target : targets) {
    // The ignored target gets neither call; each other target gets its size before its frame.
    if (target == targetToIgnoreForUpdates()) continue;
    target->setInputSize(size);
    target->newFrameReadyAtTime(time);
  }
}

void GlintFilter::endProcessing() {
  std::vector<std::shared_ptr<GlintInput>> targets = this->targets();
  for (const auto& target : targets) target->endProcessing();
}

// Exactly 8 floats are read; the next renderCurrentFrame draws with them.
void GlintFilter::setTextureCoordinate(const GLfloat* coordinates) {
  std::copy(coordinates, coordinates + 8, curTextureCoordinates_.begin());
}

void GlintFilter::setVertex(const GLfloat* vertices) {
  std::copy(vertices, vertices + 8, curVertex_.begin());
}

// Drawn after every pass; null turns the overlay off.
void GlintFilter::setOriginRenderer(std::shared_ptr<GlintOverlayRenderer> renderer) {
  originRenderer_ = std::move(renderer);
}

// Uniforms

GLProgram* GlintFilter::useFilterProgram() {
  // Does not take the context itself; callers shown take it first. Returns null without a program,
  // and drawOverlay stops then.
  KIT_CHECK_GL_CONTEXT("a filter's own GL pass");
  if (filterProgram_) filterProgram_->use();
  return filterProgram_.get();
}

// Every typed setter comes through here; the location is looked up on each call, and -1 for a
// missing uniform makes glUniform do nothing.
void GlintFilter::loadUniform(const std::string& uniformName, const std::function<void(GLint)>& load) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  if (!filterProgram_) return;
  filterProgram_->use();
  load(filterProgram_->uniformIndex(uniformName));
}

void GlintFilter::setWidthAndHeight(int width, int height) {
  setIntegerForUniform(width, "width");
  setIntegerForUniform(height, "height");
}

void GlintFilter::setIntegerForUniform(GLint value, const std::string& uniformName) {
  loadUniform(uniformName, [&](GLint location) { glUniform1i(location, value); });
}

void GlintFilter::setFloatForUniform(GLfloat value, const std::string& uniformName) {
  loadUniform(uniformName, [&](GLint location) { glUniform1f(location, value); });
}

// length counts array elements of a float[] uniform, one float each.
void GlintFilter::setFloatArrayLengthForUniform(const GLfloat* values, int length,
                                                const std::string& uniformName) {
  loadUniform(uniformName, [&](GLint location) { glUniform1fv(location, length, values); });
}

void GlintFilter::setFloatVec2ForUniform(const GLfloat* values, const std::string& uniformName) {
  loadUniform(uniformName, [&](GLint location) { glUniform2fv(location, 1, values); });
}

void GlintFilter::setFloatVec3ForUniform(const GLfloat* values, const std::string& uniformName) {
  loadUniform(uniformName, [&](GLint location) { glUniform3fv(location, 1, values); });
}

void GlintFilter::setFloatVec4ForUniform(const GLfloat* values, const std::string& uniformName) {
  loadUniform(uniformName, [&](GLint location) { glUniform4fv(location, 1, values); });
}

void GlintFilter::setSizeForUniform(kit::Size size, const std::string& uniformName) {
  GLfloat values[2] = {GLfloat(size.width), GLfloat(size.height)};
  setFloatVec2ForUniform(values, uniformName);
}

void GlintFilter::setPointForUniform(kit::Point point, const std::string& uniformName) {
  GLfloat values[2] = {GLfloat(point.x), GLfloat(point.y)};
  setFloatVec2ForUniform(values, uniformName);
}

void GlintFilter::setBackgroundColorRedGreenBlueAlpha(GLfloat red, GLfloat green, GLfloat blue,
                                                      GLfloat alpha) {
  // Only stored; the colour is applied by the clear at the start of the next pass.
  backgroundColorRed_ = red;
  backgroundColorGreen_ = green;
  backgroundColorBlue_ = blue;
  backgroundColorAlpha_ = alpha;
}

// Texture images

void GlintFilter::setInputTextureImage(const std::string& fileName) {
  // On failure slot 1 is left as it was.
  kit::Image image = decodeImageByName(fileName);
  if (image.isEmpty()) {
    KIT_LOGE("texture image \"%s\" cannot be loaded from the Filter folder", fileName.c_str());
    return;
  }
  loadTexture2FromImage(image);
}

void GlintFilter::setInputTextureformImage(const kit::Image& image) {
  if (image.isEmpty()) {
    KIT_LOGE("empty texture image for slot 1");
    return;
  }
  loadTexture2FromImage(image);
}

// Each call makes a new owned texture on unit 3, the unit the render pass uses for slot 1; a
// previously owned one is released, a linked one only leaves the slot.
void GlintFilter::loadTexture2FromImage(const kit::Image& image) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  useFilterProgram();
  glActiveTexture(GL_TEXTURE3);
  slots_[1].own(kit::GLTextureObject::generate());
  glBindTexture(GL_TEXTURE_2D, slots_[1].texture);
  kit::glSetLinearClampSampling();
  // Lookup images are data: their bytes go in as stored.
  kit::glLoadBoundTexture(image.pixelWidth(), image.pixelHeight(), image.rgba(), kit::GLPixelOrder::RGBA);
}

// Reads slot 0 back at sourceTextureSize, blurs it on the CPU and uploads the result into slot 1.
bool GlintFilter::blurSrcImgToTexture2() {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  const kit::Size source = sourceTextureSize();
  const int w = std::max(int(source.width), 0), h = std::max(int(source.height), 0);
  if (!slots_[0].texture) {
    KIT_LOGE("blurred copy: no input frame to read");
    return false;
  }
  // Pending errors are drained so the later glGetError checks report only this method's calls.
  while (glGetError() != GL_NO_ERROR) {
  }
  // A zero width or height gives an empty buffer, so the read is skipped and completeness is not
  // required; the empty result then fails at the upload check.
  std::vector<uint8_t> src(size_t(w) * size_t(h) * 4, 255);
  glActiveTexture(GL_TEXTURE2);
  if (!srcFramebuffer_) srcFramebuffer_ = kit::GLFramebufferObject::generate();
  glBindFramebuffer(GL_FRAMEBUFFER, srcFramebuffer_.get());
  // A separate framebuffer is used so the output framebuffer keeps its attachment; slot 0 is
  // detached again below.
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, slots_[0].texture, 0);
  const bool readable = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (readable && !src.empty()) {
    // Rows of w * 4 bytes need no padding at alignment 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, src.data());
  }
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if ((!readable && !src.empty()) || glGetError() != GL_NO_ERROR) {
    KIT_LOGE("blurred copy: the input frame (%dx%d) cannot be read back", w, h);
    return false;
  }

  ThirdSizeBlur blurred = thirdSizeBlur(src.data(), w, h);
  glActiveTexture(GL_TEXTURE3);
  // Reused while the slot holds this filter's own texture; a linked texture in slot 1
  // belongs to another stage and is never written.
  if (!slots_[1].owned) slots_[1].own(kit::GLTextureObject::generate());
  glBindTexture(GL_TEXTURE_2D, slots_[1].texture);
  kit::glSetLinearClampSampling();
  // An empty result still allocates storage with no pixels, then reports failure below.
  kit::glLoadBoundTexture(blurred.width, blurred.height, blurred.rgba.empty() ? nullptr : blurred.rgba.data(),
                          kit::GLPixelOrder::RGBA);
  if (blurred.rgba.empty() || glGetError() != GL_NO_ERROR) {
    KIT_LOGE("blurred copy: upload of the %dx%d copy failed", blurred.width, blurred.height);
    return false;
  }
  return true;
}

// Read-back

kit::Image GlintFilter::imageFromCurrentlyProcessedOutputWithOrientation(kit::ImageOrientation orientation) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  // A framebuffer created here has no content yet, so the next check returns an empty image.
  createFilterFBOIfNeeded();
  // A framebuffer that no pass has drawn into holds no look: report none.
  if (!filterFramebuffer_ || !fboHasContent_) return {};
  glBindFramebuffer(GL_FRAMEBUFFER, filterFramebuffer_.get());
  // Reads at framebuffer size, which can be smaller than the input size.
  return kit::glReadFramebuffer(fboWidth_, fboHeight_, false, orientation);
}

bool GlintFilter::readCurrentlyProcessedOutput(uint8_t* pixels, int width, int height) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  createFilterFBOIfNeeded();
  // The size must match the framebuffer exactly; otherwise nothing is written and false is
  // returned.
  if (!filterFramebuffer_ || !fboHasContent_ || width != fboWidth_ || height != fboHeight_) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, filterFramebuffer_.get());
  return kit::glReadFramebufferInto(fboWidth_, fboHeight_, pixels);
}

std::shared_ptr<GlintInput> GlintFilter::selfAsTarget() {
  // weak_from_this yields an owner only when some shared_ptr already holds this filter.
  if (std::shared_ptr<GlintFilter> owned = weak_from_this().lock()) return owned;
  // Not shared-owned: a non-owning handle, valid for the duration of the call.
  return std::shared_ptr<GlintInput>(std::shared_ptr<void>(), static_cast<GlintInput*>(this));
}

// Runs one still through this stage: a reused picture becomes the source, is processed, the output
// is read upright, and the picture is detached.
kit::Image GlintFilter::imageByFilteringImage(const kit::Image& image) {
  auto gl = GlintOpenGLESContext::useImageProcessingContext();
  if (image.isEmpty()) return {};
  std::shared_ptr<GlintInput> self = selfAsTarget();
  // One source for every still: its texture is loaded again instead of made anew.
  if (stillPicture_)
    stillPicture_->replaceImage(image);
  else
    stillPicture_ = std::make_shared<GlintPicture>(image);
  const std::shared_ptr<GlintPicture>& picture = stillPicture_;
  const bool slot0Taken = nextAvailableTextureIndex() != 0;
  picture->addTarget(self);
  // With slot 0 taken the picture's texture is refused and the answer is the look of the
  // frame in slot 0. That frame's texture may already be back with its source, so the
  // look already rendered from it is read back instead of sampling it again.
  if (!(slot0Taken && outputShowsSlot0_)) picture->processImage();
  // Empty when no pass has drawn into the framebuffer yet.
  kit::Image result = imageFromCurrentlyProcessedOutputWithOrientation(kit::ImageOrientation::Up);
  // Detached after the read so the shared picture keeps no reference to this filter between calls.
  picture->removeTarget(self);
  return result;
}
