// Moving pixels between kit::Image byte layouts and GL textures / framebuffers.
// Every function works on the calling thread's current context: hold a GLContextGuard.
#pragma once

#include <cstdint>

#include "platform/media/Image.h"

namespace kit {

// Byte order of pixels handed to GL. BGRA is the capture devices' and Cairo's order.
enum class GLPixelOrder { RGBA, BGRA };

// Linear filtering (linear-mipmap-linear minification when `mipmapped`) and edge
// clamping on the texture bound to GL_TEXTURE_2D of the active unit.
void glSetLinearClampSampling(bool mipmapped = false);

// Nearest filtering and edge clamping on the texture bound to GL_TEXTURE_2D of the active
// unit: for a texture a pass reads pixel for pixel (each fragment at its own texel's
// centre), where it gives what linear filtering gives, at less cost on software GL.
void glSetNearestClampSampling();

// Specifies the storage of the texture bound to GL_TEXTURE_2D of the active unit as
// width x height RGBA, 8 bits per channel, from tightly packed rows (top row first, so
// row 0 lands at texture coordinate t = 0). `pixels` may be null (uninitialised storage).
// BGRA bytes go in directly where the driver takes them, otherwise swizzled on the way.
void glLoadBoundTexture(int width, int height, const uint8_t* pixels, GLPixelOrder order);

// Loads the stored bitmap of `image` (orientation not applied) into the bound texture,
// colour premultiplied by alpha, as GL stages read it. False for the empty image.
bool glLoadBoundTextureFromImage(const Image& image);

// Reads width x height RGBA pixels from the bound framebuffer at (0, 0) into an image of
// scale 1 with the given orientation. GL's first row (the bottom one) becomes the image's
// top row unless `flipRows`, which gives the framebuffer as shown on a screen.
// The empty image when the size is not positive.
Image glReadFramebuffer(int width, int height, bool flipRows = false,
                        ImageOrientation orientation = ImageOrientation::Up);

// Reads width x height RGBA pixels from the bound framebuffer at (0, 0) into `pixels`
// (width * height * 4 bytes, tightly packed rows, GL's first row first), for a caller
// that keeps its own buffer from read to read. False when the size is not positive.
bool glReadFramebufferInto(int width, int height, uint8_t* pixels);

}  // namespace kit
