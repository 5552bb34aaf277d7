/*
 * Uploads pixels into the bound GL_TEXTURE_2D, sets its sampling, and reads the bound framebuffer
 * back into memory or an Image. Each function that calls GL first checks that the calling thread
 * holds the context guard. BGRA bytes go in unchanged only when the shared context reported
 * GL_EXT_texture_format_BGRA8888; otherwise they are swizzled on the CPU. A flipped read-back
 * reuses a per-thread buffer for reads up to 8 MiB.
 */
#include "platform/gl/GLTexture.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <vector>

#include "platform/gl/GLContext.h"

namespace kit {

void glSetLinearClampSampling(bool mipmapped) {
  KIT_CHECK_GL_CONTEXT("setting texture sampling");
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void glSetNearestClampSampling() {
  KIT_CHECK_GL_CONTEXT("setting texture sampling");
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void glLoadBoundTexture(int width, int height, const uint8_t* pixels, GLPixelOrder order) {
  KIT_CHECK_GL_CONTEXT("a texture upload");
  // Rows of width * 4 bytes are always a multiple of 4, so alignment 4 matches tightly packed
  // rows. Setting it here keeps earlier unpack state from skewing the rows.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // A null pixels pointer with BGRA order also goes this way: there are no bytes to swizzle, only
  // storage to allocate.
  if (order == GLPixelOrder::RGBA || !pixels) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return;
  }
  if (GLContext::shared().supportsBGRAUpload()) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, width, height, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                 pixels);
    return;
  }
  // Swaps bytes 0 and 2 of each pixel, so B,G,R,A = 10,20,30,255 becomes 30,20,10,255; pixels must
  // hold width * height * 4 bytes.
  std::vector<uint8_t> rgba(size_t(width) * height * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = pixels[i + 2];
    rgba[i + 1] = pixels[i + 1];
    rgba[i + 2] = pixels[i];
    rgba[i + 3] = pixels[i + 3];
  }
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

bool glLoadBoundTextureFromImage(const Image& image) {
  if (image.isEmpty()) return false;
  std::vector<uint8_t> bytes = image.toBytes(PixelLayout::RGBAPremultiplied);
  glLoadBoundTexture(image.pixelWidth(), image.pixelHeight(), bytes.data(), GLPixelOrder::RGBA);
  return true;
}

Image glReadFramebuffer(int width, int height, bool flipRows, ImageOrientation orientation) {
  KIT_CHECK_GL_CONTEXT("a framebuffer read-back");
  // Returns before any GL call and before any buffer is sized.
  if (width <= 0 || height <= 0) return {};
  const size_t row = size_t(width) * 4;
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  std::vector<uint8_t> pixels;
  if (!flipRows) {
    pixels.resize(row * height);
    glReadFramebufferInto(width, height, pixels.data());
  } else {
    // Read into a buffer kept for the thread (a live preview reads every frame; its pages
    // stay mapped), then write the result once, top row first. Large one-off reads
    // (stills) get a buffer of their own, so that they do not stay resident.
    constexpr size_t kKeptBytes = size_t(8) << 20;
    thread_local std::vector<uint8_t> kept;
    std::vector<uint8_t> own;
    // Example: 1920 x 1080 needs 8,294,400 bytes, under 8,388,608, so it uses the kept buffer.
    // 4000 x 3000 needs 48,000,000 bytes and gets its own. The kept buffer only grows.
    std::vector<uint8_t>& readBack = row * height <= kKeptBytes ? kept : own;
    if (readBack.size() < row * height) readBack.resize(row * height);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, readBack.data());
    pixels.reserve(row * height);
    // Copies GL's last row first: with height 2, row 1 and then row 0.
    for (int y = height - 1; y >= 0; --y) {
      const uint8_t* line = readBack.data() + row * y;
      pixels.insert(pixels.end(), line, line + row);
    }
  }
  return Image::fromRGBA(std::move(pixels), width, height, 1.0, orientation);
}

bool glReadFramebufferInto(int width, int height, uint8_t* pixels) {
  KIT_CHECK_GL_CONTEXT("a framebuffer read-back");
  if (width <= 0 || height <= 0 || !pixels) return false;
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  return true;
}

}  // namespace kit
