// The offline cartoon looks (filter ids 29..35 but 32): a still run through a short chain
// of cartoon stages at its own size. Three of them work in L*a*b* with bilateral
// smoothing (30 and 31 add the line drawing of CartoonDog as ink, 31 also cel levels),
// two are the edit cartoons and one the one-pass toon.
//
// The chain: the still (turned into the sensor's landscape layout first unless it is
// stored that way already, orientation Right), the stages in order, the last stage's
// output read back upright.
#pragma once

#include <memory>
#include <vector>

#include "app/engine/offline/CPUImageFilter.h"

class GlintFilter;

class CartoonWrapper : public CPUImageFilter {
 public:
  explicit CartoonWrapper(int cartoonId) : _cartoonId(cartoonId) {}
  int cartoonId() const { return _cartoonId; }
  void setCartoonId(int cartoonId) { _cartoonId = cartoonId; }

  // The cartoon of the first input; empty for id 32, an id outside 29..36, no input, or
  // an input too small to draw (width or height below 2).
  kit::Image main() override;

  // The stages after the optional rotation for an id (empty for an id without a chain),
  // and whether the last one carries the (empty) frame-and-mask overlay.
  static std::vector<std::shared_ptr<GlintFilter>> stagesForId(int cartoonId, bool* withCanvas = nullptr);

 private:
  kit::Image cartoon(const kit::Image& image);

  int _cartoonId;
};
