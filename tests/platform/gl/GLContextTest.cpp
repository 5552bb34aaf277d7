#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/gl/GLContext.h"
#include "platform/gl/GLObject.h"
#include "platform/gl/GLTexture.h"
#include "tests/support/TestEnv.h"

namespace {

class GLContextTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    ASSERT_TRUE(kit::GLContext::shared().isAvailable()) << kit::GLContext::shared().lastError();
  }
};

TEST_F(GLContextTest, GuardNestsOnOneThreadAndExcludesOthers) {
  EXPECT_FALSE(kit::GLContext::isHeldByCurrentThread());
  EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
  std::atomic<bool> otherEntered{false};
  std::thread other;
  {
    kit::GLContextGuard outer;
    EGLContext current = eglGetCurrentContext();
    EXPECT_NE(current, EGL_NO_CONTEXT);
    other = std::thread([&] {
      kit::GLContextGuard guard;
      otherEntered = true;
      EXPECT_NE(eglGetCurrentContext(), EGL_NO_CONTEXT);
    });
    {
      kit::GLContextGuard inner;  // no deadlock, same context
      EXPECT_EQ(eglGetCurrentContext(), current);
    }
    EXPECT_EQ(eglGetCurrentContext(), current) << "an inner guard keeps the context current";
    // The other thread cannot enter while this one holds the context.
    for (int i = 0; i < 1000 && !otherEntered; ++i) std::this_thread::yield();
    EXPECT_FALSE(otherEntered);
  }
  EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT) << "released after the outermost guard";
  other.join();
  EXPECT_TRUE(otherEntered);
}

// A worker's last guard frees the driver's state for its thread; the main thread keeps
// its own. The state shows in the client API the thread chose, which a fresh thread state
// has back at its default.
TEST_F(GLContextTest, AWorkersLastGuardReleasesItsThreadState) {
  auto guardChangesBoundAPI = [] {
    if (!eglBindAPI(EGL_OPENGL_API)) return false;
    { kit::GLContextGuard guard; }
    bool reset = eglQueryAPI() == EGL_OPENGL_ES_API;
    eglBindAPI(EGL_OPENGL_ES_API);
    return reset;
  };
  if (!eglBindAPI(EGL_OPENGL_API)) GTEST_SKIP() << "the driver offers no second client API";
  eglBindAPI(EGL_OPENGL_ES_API);
  bool workerReset = false;
  std::thread([&] { workerReset = guardChangesBoundAPI(); }).join();
  EXPECT_TRUE(workerReset);
  EXPECT_FALSE(guardChangesBoundAPI());
}

// Work on bound state (uploads, read-backs) belongs inside the caller's guard.
TEST_F(GLContextTest, BoundStateWorkOutsideTheGuardStops) {
  EXPECT_DEATH(kit::glReadFramebuffer(1, 1, false, kit::ImageOrientation::Up),
               "Check failed: a framebuffer read-back outside the GL context guard");
  kit::GLContextGuard gl;
  EXPECT_FALSE(kit::glReadFramebuffer(1, 1, false, kit::ImageOrientation::Up).isEmpty());
}

TEST_F(GLContextTest, BGRABytesUploadAndReadBackInRowOrder) {
  // Two rows: row 0 (top) blue-ish, row 1 red-ish, in B G R A byte order.
  const uint8_t bgra[] = {200, 10, 20, 255, 201, 11, 21, 255,   // row 0
                          5, 50, 250, 255, 6, 51, 251, 255};    // row 1
  kit::GLContextGuard gl;
  GLuint texture = 0, framebuffer = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  kit::glSetLinearClampSampling();
  kit::glLoadBoundTexture(2, 2, bgra, kit::GLPixelOrder::BGRA);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  kit::Image asStored = kit::glReadFramebuffer(2, 2);
  kit::Image flipped = kit::glReadFramebuffer(2, 2, true);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(1, &texture);

  EXPECT_EQ(asStored.pixelAt(0, 0), (kit::RGBA8{20, 10, 200, 255}));
  EXPECT_EQ(asStored.pixelAt(1, 1), (kit::RGBA8{251, 51, 6, 255}));
  EXPECT_EQ(flipped.pixelAt(0, 0), (kit::RGBA8{250, 50, 5, 255}));
  EXPECT_TRUE(kit::glReadFramebuffer(0, 5).isEmpty());
}

TEST_F(GLContextTest, HoldersDeleteTheirObjectOnceWhereverTheyGo) {
  GLuint texture = 0, framebuffer = 0, released = 0;
  {
    kit::GLTextureObject a = kit::GLTextureObject::generate();
    kit::GLFramebufferObject f = kit::GLFramebufferObject::generate();
    texture = a.get();
    framebuffer = f.get();
    {
      kit::GLContextGuard gl;
      glBindTexture(GL_TEXTURE_2D, texture);  // names become objects once bound
      glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    kit::GLTextureObject b = std::move(a);
    EXPECT_FALSE(a);
    EXPECT_EQ(b.get(), texture);
    kit::GLTextureObject c = kit::GLTextureObject::generate();
    released = c.release();
    // Destroyed on another thread: the holder takes the context itself.
    std::thread([moved = std::move(f)]() mutable { moved.reset(); }).join();
    kit::GLContextGuard gl;
    EXPECT_FALSE(glIsFramebuffer(framebuffer));
    EXPECT_TRUE(glIsTexture(texture));
  }
  kit::GLContextGuard gl;
  EXPECT_FALSE(glIsTexture(texture));
  glBindTexture(GL_TEXTURE_2D, released);
  EXPECT_TRUE(glIsTexture(released)) << "a released name is the caller's";
  glDeleteTextures(1, &released);
}

}  // namespace
