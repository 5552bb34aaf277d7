// The comic look: the photo drawn as a black-and-white comic page (ink outlines, flat
// screentone dots, hatching and solid blacks) with one of five background images laid
// over it, or none. Which background a new look gets rotates: the camera and the photo
// editor each keep a counter that the filter strip advances on every pick of the look.
//
// DATA CONTRACT between the stages (RGBA8 textures, values in 0..1 as stored; all but
// the first stage work on the upright picture):
//
//   grey     (GrayForManga) rgb = luma (Rec. 601) of the frame smoothed by a 3 x 3
//            binomial kernel, lifted by a gentle S-curve; a = 1.
//   gradient (SobelForManga) rg = Sobel gradient of the grey with taps 1.6 working
//            pixels apart, vector encoded (v = stored * 2 - 1), as the change of grey
//            across the kernel (a black-to-white step is 1; clamped to -1..1);
//            b = tone: the grey lightly blurred (the tone the page is screened from);
//            a = grey.
//   edges    (NonMaxSupress; slot 0 gradient) r = edge strength where the gradient
//            length is a maximum across the edge, 0 elsewhere (Canny's non-maximum
//            suppression with a soft noise floor); g = tone; ba = the gradient's rg as
//            stored (vector encoded).
//   trace    (MangaLineTrace; slot 0 edges) r = the edges averaged along the edge
//            tangent through the pixel (which joins broken edges and drops short
//            texture edges); gba as in edges.
//   page     (MangaFilter; slot 0 trace, slot 1 "manga.png") rgb = the comic page, grey
//            levels (paper white, ink black; anti-aliased): the tone in screens, under
//            the ink lines (the trace thresholded softly and widened by a pixel
//            across); a = 1. "manga.png" holds tiled threshold maps: r a 45 degree
//            clustered-dot screen, g diagonal hatching, b paper and ink grain.
//   backgrounds (BackGroundTexUL, BackGroundTex, BackGround2; slot 1 the background)
//            rgb = the page with the background's ink (its rgb) laid over by its alpha;
//            a = 1. A background is drawn for a 640 x 852 portrait page: `w`, `h` hold
//            the picture's size scaled to cover that page (setScaleRatioAndHeight), and
//            the background is centred on the picture at that scale.
//
// Units: a working pixel is one pixel of the picture as the preview shows it (the
// upright picture scaled so that its short side is 640), so the half-size live look
// (id 106), the full-size one (107) and an offline still all draw the same page, each at
// its own resolution. Stages take the frame size the composite forwards (`width`,
// `height` of the landscape frame); until then the texel steps loaded at init give it.
#pragma once

#include <atomic>
#include <string>

#include "app/engine/gpu/BaseImageFilter.h"
#include "app/engine/gpu/MultiFilterConnect.h"

// ---- stages --------------------------------------------------------------------------

// Grey contract; turned; eight-neighbour taps, corners first; steps 1/852, 1/640.
class GrayForManga : public BaseImageFilter {
 public:
  GrayForManga();
};

// Gradient contract; eight-neighbour taps; steps 1/852, 1/640.
class SobelForManga : public BaseImageFilter {
 public:
  SobelForManga();
};

// Edges contract (slot 0 gradient); steps 1/852, 1/640.
class NonMaxSupress : public BaseImageFilter {
 public:
  NonMaxSupress();
};

// Trace contract (slot 0 edges); steps 1/852, 1/640.
class MangaLineTrace : public BaseImageFilter {
 public:
  MangaLineTrace();
};

// Page contract; loads "manga.png" into slot 1 at init; `width` 852, `height` 640;
// steps 1/852, 1/640.
// `scale` is the composite's (output pixels are picture pixels / scale), which sizes the
// anti-aliasing of the screens.
class MangaFilter : public BaseImageFilter {
 public:
  static constexpr const char* kTextureName = "manga.png";
  explicit MangaFilter(float scale = scaleFact);
  // False when "manga.png" could not be loaded.
  bool isComplete() const { return getInputTexture(1) != 0; }

 protected:
  // The output is sampled nearest (see the backgrounds).
  void setupFilterForSize(kit::Size size) override;
};

// Common part of the three background stages: the size uniforms and the upload of a
// background image into slot 1.
class MangaBackground : public BaseImageFilter {
 public:
  // `width`, `height`, `oneInvWidth` = 1/w, `oneInvHeight` = 1/h, then the scale ratio.
  // Sizes below one pixel are ignored (nothing loaded).
  void setWidthAndHeight(int width, int height) override;
  // Loads the float uniforms `w` and `h`: the picture of an A x B landscape frame scaled
  // to cover the 640 x 852 page.
  virtual void setScaleRatioAndHeight(int width, int height);
  // The (w, h) pair setScaleRatioAndHeight loads for a frame (0, 0 for an empty frame).
  static kit::Size coverSizeForFrame(int width, int height);
  // "mangat<index>.png" or, for a variant other than 0, "mangat<index>-2.png".
  static std::string backgroundName(int index, int variant);
  // Whether slot 1 holds the background named last (false also when none was asked for).
  bool hasBackground() const { return getInputTexture(1) != 0; }

 protected:
  MangaBackground();
  // The image into slot 1 (linear, clamped to edge), then `flag` = index. False (logged)
  // when the image is missing; slot 1 then holds nothing and the stage passes the page.
  bool loadBackground(const std::string& name, int index);
};

// Background 0 or 1: loads nothing for index 0.
class BackGroundTexUL : public MangaBackground {
 public:
  BackGroundTexUL();
  void setTextureAndindex(int index, int variant);
};

// Background 2 and above.
class BackGroundTex : public MangaBackground {
 public:
  BackGroundTex();
  void setTextureAndindex(int index, int variant);
};

// The second layer of background 2 ("mangat2-2.png").
class BackGround2 : public MangaBackground {
 public:
  BackGround2();
  void setTexture(int index);
};

// ---- the composite ---------------------------------------------------------------------

class Manga : public MultiFilterConnect {
 public:
  static constexpr int kBackgroundCount = 6;  // indexes 0..5; 0 is none
  // The page stage's place in the graph; the backgrounds follow it.
  static constexpr size_t kPageStage = 4;

  // quality 0: the graph runs at half the input size (scaleFact 2), otherwise at full
  // size. flag 0 takes the background from the editor counter while the look serves the
  // editor and from the camera counter otherwise; any other flag is the background.
  Manga(int flag, int quality);
  int flag() const { return flag_; }
  // False when a texture of the graph could not be loaded.
  bool isComplete() const;

  // The camera picked the look: serve the camera and advance its counter.
  static void updateTakePhoto();
  // The editor picked the look: serve the editor and advance its counter.
  static void updateEditPhoto();
  // The camera started again: serve the camera (its counter stays).
  static void backToTakePhoto();

  static bool isEditPhoto() { return isEditPhoto_.load(); }
  static int cameraCounter() { return cameraCounter_.load(); }
  static int editorCounter() { return editorCounter_.load(); }
  // Tests: the state a new process starts with.
  static void resetCountersForTesting();

 private:
  static int advance(std::atomic<int>& counter);

  int flag_;
  // Process-wide; set from the main thread but read wherever a look is built.
  static std::atomic<bool> isEditPhoto_;
  static std::atomic<int> cameraCounter_;
  static std::atomic<int> editorCounter_;
};
