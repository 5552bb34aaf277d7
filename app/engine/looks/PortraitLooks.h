// The five portrait looks of the catalogue (skin smoothed by a small bilateral filter
// and graded) and the soft marker composite the catalogue builds for saving.
//
// Both composites turn the camera's landscape frame upright in their first stage; their
// later stages see the upright picture and get the turned size.
#pragma once

#include "app/engine/gpu/MultiFilterConnect.h"
#include "app/engine/looks/ColourLooks.h"

// First pass of the portrait looks: a horizontal edge-aware blur of the upright frame.
class PortraitBeautyHorizontal : public ColourLookBase {
 public:
  PortraitBeautyHorizontal();
};

// Second pass: the vertical half of the blur, the smoothed skin blended into the
// unsmoothed frame (slot 2), and the look's grade from "portraitbeauty.png" (slot 1,
// one row of curves per look).
class PortraitBeautyVertical : public ColourLookBase {
 public:
  static constexpr const char* kTextureName = "portraitbeauty.png";
  static constexpr int kLooks = 5;
  explicit PortraitBeautyVertical(int flag);
  // False (logged) when the grade image is missing.
  bool isComplete() const { return complete_; }

 private:
  bool complete_ = false;
};

// Catalogue ids 85..89 (flag 0..4): Lens (turned) -> horizontal -> vertical (flag),
// with the turned, unsmoothed frame linked into the vertical pass's slot 2.
class PortraitBeauty : public MultiFilterConnect {
 public:
  explicit PortraitBeauty(int flag);
  int flag() const { return flag_; }
  bool isComplete() const;
  // Stage 0 gets the frame's size, the upright stages after it the turned size.
  void setWidthAndHeight(int width, int height) override;

 private:
  int flag_;
};

// Catalogue id 95: turn upright -> Mark (straight) -> smoothFaceBlurX ->
// smoothFaceFinalForMark.
class MarkForSave : public MultiFilterConnect {
 public:
  MarkForSave();
  // Stage 0 gets the frame's size, the upright stages after it the turned size.
  void setWidthAndHeight(int width, int height) override;
};
