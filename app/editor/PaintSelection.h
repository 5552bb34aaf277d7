// The paint selection engine: every stroke step paints the stroke as certain seeds,
// fits colour mixtures of the selected and unselected pixels near it, cuts a graph over
// a disc around the stroke on a 1/4-size copy of the photo, and refines the changed
// boundary with a second cut over a thin band at full size. In erase mode the same
// machinery grows the unselected area instead.
//
// The engine works on the caller's RGBA image and writes the selection into its alpha
// bytes: 0 selected (the subject), 255 not selected. It keeps a reference to that image,
// which must outlive it. Not thread-safe: build and use it from one thread at a time
// (PaintSelectionQueue runs it on its own queue).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "app/editor/ColorMixture.h"
#include "app/editor/Graph.h"
#include "app/editor/PaintImage.h"

class PaintSelection {
 public:
  static constexpr int kModeAdd = 1;
  static constexpr int kModeErase = 2;

  // Keeps the image (4 bytes per pixel); mode add; nothing else is built yet.
  explicit PaintSelection(paintselect::_Image& result);
  ~PaintSelection();
  PaintSelection(const PaintSelection&) = delete;
  PaintSelection& operator=(const PaintSelection&) = delete;

  // Builds the smoothed and coarse copies, label maps, beta, graph and mixtures from the
  // image's current pixels. Once, before the first stroke.
  void initialize();
  bool isInitialized() const { return initialized_; }

  // Starts a stroke at (x, y), full-size pixel coordinates; paints nothing.
  void touchBegin(int x, int y);
  // One stroke step from the last point to (x, y). Radii are in full-size pixels.
  // Points outside the image are allowed: painting clips to it.
  void touchMove(int x, int y, double brushRadius, double regionRadius);
  // Full-size pixels [x0, x1) x [y0, y1) whose selection the last touchMove may have
  // changed (empty when it changed none).
  struct Area {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
  };
  Area lastChanged() const { return lastChanged_; }
  // Removes specks, holes and jags narrower than the diameter from the selection.
  void smoothBorder(int diameter);
  // kModeAdd or kModeErase; a change inverts both label maps. Other values are ignored.
  void setSelectionMode(int mode);
  int selectionMode() const { return mode_; }

  // The image's pixel data; alpha is the selection.
  uint8_t* getResult() { return result_.data.data(); }
  const paintselect::_Image& resultImage() const { return result_; }

  // Writes a feathered copy of src (bytes per pixel `bpp`, selection in the last byte)
  // into dst: the unselected side of every edge rises from 0 to 255 over `radius`.
  static void blurBorder(const uint8_t* src, uint8_t* dst, int width, int height, int bpp, int radius);

  // Label maps (1 not selected, 2 selected in the current mode's sense, +4 band mark).
  const std::vector<uint8_t>& coarseLabels() const { return coarseLabels_; }
  const std::vector<uint8_t>& fineLabels() const { return fineLabels_; }
  double beta() const { return beta_; }

 private:
  static constexpr int kFgComponents = 4;
  static constexpr int kBgComponents = 8;
  static constexpr int kTableSize = 765;  // distances 0..764; 765 reads the last entry
  static constexpr double kHard = 9999999;
  // The node grid's mark for a seed of the coarse cut (no node: it is the source).
  static constexpr int32_t kSeedCell = -2;

  struct Box {
    int xMin, xMax, yMin, yMax;
  };

  uint8_t targetAlpha() const { return mode_ == kModeAdd ? 0 : 255; }
  uint8_t& alphaAt(size_t fullIndex) { return result_.data[fullIndex * 4 + 3]; }
  void useCoarseLevel();
  void useFineLevel();

  // Costs at pixel p (linear index) of the current level.
  double likelihood(std::span<const _Gaussian> mixture, const double* const* tables, size_t p) const;
  double Lpf(size_t p) const;
  double Lpb(size_t p) const;
  double Ed(size_t p, int side) const;
  float Ec(size_t p, size_t q) const;

  void buildGuassTable();
  void updateGMMForForeground(int cx, int cy, int r);
  void updateGMMForBackgroudInRegion(const Box& box);
  void runMaxFlowInRegion(const Box& box);
  void extendInRegion(const Box& box);
  void extendBand(int x0, int x1, int y0, int y1);
  void reverseSelected();

  int32_t& gridCell(int x, int y) { return nodeGrid_[static_cast<size_t>(y + 1) * (coarseW_ + 2) + x + 1]; }

  paintselect::_Image& result_;
  paintselect::_Image smoothed_;
  std::vector<uint8_t> fineLabels_;
  std::vector<uint8_t> coarseLabels_;
  paintselect::_Image coarse_;
  std::vector<int32_t> nodeGrid_;
  std::vector<uint8_t> regionMask_;
  double beta_ = 0;
  std::unique_ptr<FloatGraph> graph_;
  std::vector<int32_t> backgroundPositions_;
  int pyramidFactor_ = 4;

  // The level being worked on: its label map, image and width.
  std::vector<uint8_t>* currentLabels_ = nullptr;
  const paintselect::_Image* currentImage_ = nullptr;

  std::array<_Gaussian, kBgComponents> background_{};
  std::array<_Gaussian, kFgComponents> foreground_{};
  std::array<std::array<double, kTableSize>, kFgComponents + kBgComponents> tables_{};
  std::array<const double*, kFgComponents> fgTables_{};
  std::array<const double*, kBgComponents> bgTables_{};

  int mode_ = kModeAdd;
  Area lastChanged_;
  int lastX_ = 0;
  int lastY_ = 0;

  int width_ = 0;
  int height_ = 0;
  int coarseW_ = 0;
  int coarseH_ = 0;
  bool initialized_ = false;
  MixtureRandom rng_;
  std::vector<_COLOR_VECTOR> samples_;
  std::vector<int32_t> bandNodes_;
  std::vector<uint8_t> bandColumns_;  // one row's band marks joined with its neighbours
};
